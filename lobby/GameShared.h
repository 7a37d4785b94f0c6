#pragma once
// Small helpers the game's screens share: the "bSound" switch, an effect (and the button
// click) played only while it is on, and host texts that default to their
// keys.

#include <string>
#include <vector>

#include "platform/core/Audio.h"
#include "platform/scene/Action.h"
#include "platform/visuals/Animation.h"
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
// The effect at full effects volume (the volume is set to 1.0 first),
// whatever "bSound" says: only the few that play regardless use it.
inline void PlayEffectFullAlways(const std::string& file) {
    engine::AudioEngine::instance().setEffectsVolume(1.0f);
    engine::AudioEngine::instance().playEffect(file);
}
// The same while "bSound" is set.
inline void PlayEffectFull(const std::string& file) {
    if (SoundOn()) PlayEffectFullAlways(file);
}

// "F<form>_man_walk_<n>.png": walk frame n of the selected knight form.
inline std::string KnightWalkFrame(int n) {
    return "F" + std::to_string(records::KnightForm()) + "_man_walk_" + std::to_string(n) + ".png";
}

// An endless frame loop of the files at delay seconds a frame.
inline engine::Action* FramesForever(const std::vector<std::string>& files, float delay) {
    return engine::RepeatForever::create(
        engine::Animate::create(engine::Animation::createWithFileNames(files, delay)));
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
