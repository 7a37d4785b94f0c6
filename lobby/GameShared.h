#pragma once
// Small helpers the game's screens share: the "bSound" switch, an effect (and the button
// click) played only while it is on, and host texts that default to their
// keys.

#include <string>

#include "platform/core/Audio.h"
#include "state/Commons.h"
#include "state/GameHelper.h"
#include "state/records/GameHelperData.h"
#include "state/rules/RecordAccess.h"

namespace gameshared {

// GameHelperData "bSound".
inline bool SoundOn() {
    return records::HelperData()->bSound;
}

// Plays the effect while "bSound" is set.
inline void PlayEffect(const std::string& file) {
    if (SoundOn()) engine::AudioEngine::instance().playEffect(file);
}
// The same at full effects volume (the volume is set to 1.0 first).
inline void PlayEffectFull(const std::string& file) {
    if (!SoundOn()) return;
    engine::AudioEngine::instance().setEffectsVolume(1.0f);
    engine::AudioEngine::instance().playEffect(file);
}

// "F<form>_man_walk_<n>.png": walk frame n of the selected knight form.
inline std::string KnightWalkFrame(int n) {
    return "F" + std::to_string(records::KnightForm()) + "_man_walk_" + std::to_string(n) + ".png";
}

// The button click.
inline void Click() {
    PlayEffect("btn1.wav");
}

// The host text of the key, the key itself as its default.
inline std::string Text(const std::string& key) {
    return Commons::GetStringFromKey(key, key);
}

}  // namespace gameshared
