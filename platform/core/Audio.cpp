#include "platform/core/Audio.h"

namespace engine {

AudioEngine& AudioEngine::instance() {
    static AudioEngine a;
    return a;
}

void AudioEngine::record(const std::string& call) {
    calls_.push_back(call);
    if (calls_.size() > 20000) calls_.erase(calls_.begin(), calls_.begin() + 10000);
}

void AudioEngine::preloadBackgroundMusic(const std::string& f) { record("preloadBackgroundMusic " + f); }
void AudioEngine::playBackgroundMusic(const std::string& f, bool loop) {
    music_ = f;
    musicPlaying_ = true;
    musicPaused_ = false;
    record("playBackgroundMusic " + f + (loop ? " loop" : ""));
}
void AudioEngine::stopBackgroundMusic(bool releaseData) {
    musicPlaying_ = false;
    musicPaused_ = false;
    record(releaseData ? "stopBackgroundMusic release" : "stopBackgroundMusic");
}
void AudioEngine::pauseBackgroundMusic() {
    if (musicPlaying_) musicPaused_ = true;
    record("pauseBackgroundMusic");
}
void AudioEngine::resumeBackgroundMusic() {
    musicPaused_ = false;
    record("resumeBackgroundMusic");
}
void AudioEngine::setBackgroundMusicVolume(float v) {
    musicVolume_ = v;
    record("setBackgroundMusicVolume " + std::to_string(v));
}
unsigned AudioEngine::playEffect(const std::string& f, bool loop) {
    record("playEffect " + f + (loop ? " loop" : ""));
    return nextEffectId_++;
}
void AudioEngine::stopEffect(unsigned id) { record("stopEffect " + std::to_string(id)); }
void AudioEngine::stopAllEffects() { record("stopAllEffects"); }
void AudioEngine::pauseAllEffects() { record("pauseAllEffects"); }
void AudioEngine::resumeAllEffects() { record("resumeAllEffects"); }
void AudioEngine::setEffectsVolume(float v) {
    effectsVolume_ = v;
    record("setEffectsVolume " + std::to_string(v));
}
void AudioEngine::preloadEffect(const std::string& f) { record("preloadEffect " + f); }
void AudioEngine::unloadEffect(const std::string& f) { record("unloadEffect " + f); }

}  // namespace engine
