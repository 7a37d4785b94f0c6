/*
 * Each request updates the state and the log held here before it reaches output_, if one is set.
 * Queries are answered from that state and never from the output, so they give the same result
 * with or without a sound device. playEffect hands out the id that stopEffect later takes.
 */
#include "platform/core/Audio.h"

namespace engine {

AudioEngine& AudioEngine::instance() {
    static AudioEngine a;
    return a;
}

void AudioEngine::record(const std::string& call) {
    calls_.push_back(call);
    // Trims in blocks: the 20001st entry drops the oldest 10000 and leaves 10001, so the costly
    // shift of the vector happens once in 10000 calls.
    if (calls_.size() > 20000) calls_.erase(calls_.begin(), calls_.begin() + 10000);
}

void AudioEngine::setOutput(std::unique_ptr<AudioOutput> output) {
    output_ = std::move(output);
    if (output_) {
        // Volumes set while there was no output would otherwise be lost. Music already marked as
        // playing is not started again on the new output.
        output_->setMusicVolume(musicVolume_);
        output_->setEffectsVolume(effectsVolume_);
    }
}

void AudioEngine::preloadBackgroundMusic(const std::string& f) {
    record("preloadBackgroundMusic " + f);
    if (output_) output_->preload(f, true);
}
void AudioEngine::playBackgroundMusic(const std::string& f, bool loop) {
    music_ = f;
    musicPlaying_ = true;
    musicPaused_ = false;
    record("playBackgroundMusic " + f + (loop ? " loop" : ""));
    if (output_) output_->playMusic(f, loop);
}
void AudioEngine::stopBackgroundMusic(bool releaseData) {
    musicPlaying_ = false;
    musicPaused_ = false;
    // releaseData shows up in the log alone, since stopMusic takes no such argument.
    record(releaseData ? "stopBackgroundMusic release" : "stopBackgroundMusic");
    if (output_) output_->stopMusic();
}
void AudioEngine::pauseBackgroundMusic() {
    // With no music playing the flag stays off, though the call is still logged and passed on.
    if (musicPlaying_) musicPaused_ = true;
    record("pauseBackgroundMusic");
    if (output_) output_->pauseMusic();
}
void AudioEngine::resumeBackgroundMusic() {
    musicPaused_ = false;
    record("resumeBackgroundMusic");
    if (output_) output_->resumeMusic();
}
void AudioEngine::setBackgroundMusicVolume(float v) {
    musicVolume_ = v;
    record("setBackgroundMusicVolume " + std::to_string(v));
    if (output_) output_->setMusicVolume(v);
}
unsigned AudioEngine::playEffect(const std::string& f, bool loop) {
    record("playEffect " + f + (loop ? " loop" : ""));
    // The id is taken even without an output, so callers get a usable number either way. Ids start
    // at 1.
    unsigned id = nextEffectId_++;
    if (output_) output_->playEffect(id, f, loop);
    return id;
}
void AudioEngine::stopEffect(unsigned id) {
    record("stopEffect " + std::to_string(id));
    if (output_) output_->stopEffect(id);
}
void AudioEngine::stopAllEffects() {
    record("stopAllEffects");
    if (output_) output_->stopAllEffects();
}
void AudioEngine::pauseAllEffects() {
    record("pauseAllEffects");
    if (output_) output_->pauseAllEffects();
}
void AudioEngine::resumeAllEffects() {
    record("resumeAllEffects");
    if (output_) output_->resumeAllEffects();
}
void AudioEngine::setEffectsVolume(float v) {
    effectsVolume_ = v;
    record("setEffectsVolume " + std::to_string(v));
    if (output_) output_->setEffectsVolume(v);
}
void AudioEngine::preloadEffect(const std::string& f) {
    record("preloadEffect " + f);
    if (output_) output_->preload(f, false);
}
void AudioEngine::unloadEffect(const std::string& f) {
    // AudioOutput has no unload call, so this leaves just a log line.
    record("unloadEffect " + f);
}

}  // namespace engine
