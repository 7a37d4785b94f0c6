/*
 * Hands the economy panels' sound calls straight to the gameshared helpers, adding no check or
 * state of its own here.
 */
#include "economy/EconomySound.h"

#include "lobby/GameShared.h"
#include "platform/core/Audio.h"
#include "state/GameHelper.h"
#include "state/records/GameHelperData.h"

namespace economy {

bool SoundOn() {
    return gameshared::SoundOn();
}

void PlaySound(const char* file) {
    gameshared::PlayEffectFull(file);
}

void PlaySoundAlways(const char* file) {
    gameshared::PlayEffectFullAlways(file);
}

}  // namespace economy
