#pragma once
// Small helpers the game's screens share: the "bSound" switch, an effect
// played only while it is on, and host texts that default to their keys.

#include <string>

#include "lobby/GameHelper.h"
#include "platform/core/Audio.h"
#include "state/Commons.h"
#include "state/records/GameHelperData.h"

namespace gameshared {

// GameHelperData "bSound"; off while there is no record.
inline bool SoundOn() {
    GameHelperData* data = GameHelper::CreateInstance()->pGameHelperData;
    return data && data->bSound;
}

// Plays the effect while "bSound" is set.
inline void PlayEffect(const std::string& file) {
    if (SoundOn()) engine::AudioEngine::instance().playEffect(file);
}

// The host text of the key, the key itself as its default.
inline std::string Text(const std::string& key) { return Commons::GetStringFromKey(key, key); }

}  // namespace gameshared
