/*
 * The control methods change music, voices, pause flags and volumes under mutex_, and mix() reads
 * and advances them under the same mutex, one block at a time. Sounds are made and cached before
 * the lock is taken, so generating one does not hold up mix(). The sample buffers are const and
 * shared, so the cache, the music and several voices can use one buffer at different positions.
 * The cache itself has no lock, which is why preload, playMusic and playEffect must stay on one
 * thread.
 */
#include "platform/core/AudioMixer.h"

#include <algorithm>
#include <cmath>

#include "platform/core/PlaceholderSound.h"

namespace engine {
namespace {

float Volume(float v) {
    // std::clamp would let NaN through, and it would then spoil every mixed sample. Infinity also
    // becomes 0, not 1.
    return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}

}  // namespace

AudioMixer::AudioMixer(int sampleRate) : rate_(std::max(1, sampleRate)) {}

AudioMixer::Samples AudioMixer::sound(const std::string& file, bool music) {
    // The prefix keeps music and effects apart, as the same file name gives different samples for
    // each.
    const std::string key = (music ? "m:" : "e:") + file;
    auto it = cache_.find(key);
    if (it != cache_.end()) return it->second;
    Samples s = std::make_shared<const std::vector<float>>(music ? PlaceholderSound::Music(file, rate_)
                                                                 : PlaceholderSound::Effect(file, rate_));
    cache_.emplace(key, s);
    return s;
}

void AudioMixer::preload(const std::string& file, bool music) {
    sound(file, music);
}

void AudioMixer::playMusic(const std::string& file, bool loop) {
    Samples s = sound(file, true);
    std::lock_guard<std::mutex> lock(mutex_);
    music_ = std::move(s);
    musicPos_ = 0;
    musicLoop_ = loop;
    // A new track starts unpaused even when the one before it was paused.
    musicPaused_ = false;
}

void AudioMixer::stopMusic() {
    std::lock_guard<std::mutex> lock(mutex_);
    music_.reset();
    musicPaused_ = false;
}

void AudioMixer::pauseMusic() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (music_) musicPaused_ = true;
}

void AudioMixer::resumeMusic() {
    std::lock_guard<std::mutex> lock(mutex_);
    musicPaused_ = false;
}

void AudioMixer::setMusicVolume(float v) {
    std::lock_guard<std::mutex> lock(mutex_);
    musicVolume_ = Volume(v);
}

void AudioMixer::playEffect(unsigned id, const std::string& file, bool loop) {
    Samples s = sound(file, false);
    std::lock_guard<std::mutex> lock(mutex_);
    // The oldest effect gives way.
    if (voices_.size() >= kMaxEffects) voices_.erase(voices_.begin());
    // Voices stay in starting order, which is what makes begin() the oldest one when room is
    // needed.
    voices_.push_back({id, std::move(s), 0, loop});
}

void AudioMixer::stopEffect(unsigned id) {
    std::lock_guard<std::mutex> lock(mutex_);
    // An effect that has ended or given way matches nothing, so a late stop is harmless.
    voices_.erase(std::remove_if(voices_.begin(), voices_.end(), [id](const Voice& v) { return v.id == id; }),
                  voices_.end());
}

void AudioMixer::stopAllEffects() {
    std::lock_guard<std::mutex> lock(mutex_);
    voices_.clear();
}

void AudioMixer::pauseAllEffects() {
    std::lock_guard<std::mutex> lock(mutex_);
    // This holds for all effects at once: one started during the pause is stored but silent, and
    // begins from its first sample on resume.
    effectsPaused_ = true;
}

void AudioMixer::resumeAllEffects() {
    std::lock_guard<std::mutex> lock(mutex_);
    effectsPaused_ = false;
}

void AudioMixer::setEffectsVolume(float v) {
    std::lock_guard<std::mutex> lock(mutex_);
    effectsVolume_ = Volume(v);
}

bool AudioMixer::sounding() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // A sound at volume 0 does not count here, although mix() still moves it forward.
    return (music_ && !musicPaused_ && musicVolume_ > 0) ||
           (!voices_.empty() && !effectsPaused_ && effectsVolume_ > 0);
}

void AudioMixer::mix(std::int16_t* out, int frames) {
    if (frames <= 0) return;
    // Sums are kept as floats so that they may pass 1.0 on the way and are clamped once, at the
    // end.
    std::vector<float> acc(static_cast<std::size_t>(frames), 0.0f);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Adds one sound from *pos on; false when it ended.
        auto add = [&](const std::vector<float>& s, std::size_t& pos, bool loop, float volume) {
            for (std::size_t i = 0; i < acc.size(); ++i) {
                if (pos >= s.size()) {
                    // The empty test matters for loops: without it pos would go back to 0 and s[0]
                    // would be read from an empty buffer. Otherwise a loop wraps inside the block:
                    // 5 frames of a 3-sample loop take samples 0, 1, 2, 0, 1.
                    if (!loop || s.empty()) return false;
                    pos = 0;
                }
                acc[i] += s[pos++] * volume;
            }
            // A one-shot sound that finishes exactly at the end of the block is reported as ended
            // now, not one block later.
            return loop || pos < s.size();
        };
        // While paused, add is not called, so the music keeps its position and is not dropped.
        if (music_ && !musicPaused_ && !add(*music_, musicPos_, musicLoop_, musicVolume_)) music_.reset();
        if (!effectsPaused_) {
            // The predicate does the mixing itself; remove_if applies it exactly once to each
            // voice, so none is added twice.
            voices_.erase(
                std::remove_if(voices_.begin(), voices_.end(),
                               [&](Voice& v) { return !add(*v.samples, v.pos, v.loop, effectsVolume_); }),
                voices_.end());
        }
    }
    // Two sounds at 0.7 sum to 1.4 and come out as 32767. The scale is symmetric, so the lowest
    // value is -32767.
    for (int i = 0; i < frames; ++i)
        out[i] = static_cast<std::int16_t>(
            std::lround(std::clamp(acc[static_cast<std::size_t>(i)], -1.0f, 1.0f) * 32767));
    mixed_ += static_cast<std::uint64_t>(frames);
}

}  // namespace engine
