#pragma once
// Mixes the audio engine's calls into one stream of mono 16-bit samples:
// the music (looped or once) and up to kMaxEffects effects over it, each
// scaled by its volume. The sounds are the placeholder sounds made from the
// file names. The calls come from the game's thread, mix() from the sound
// device's.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/Audio.h"

namespace engine {

class AudioMixer : public AudioOutput {
  public:
    static constexpr int kMaxEffects = 16;

    explicit AudioMixer(int sampleRate);

    void preload(const std::string& file, bool music) override;
    void playMusic(const std::string& file, bool loop) override;
    void stopMusic() override;
    void pauseMusic() override;
    void resumeMusic() override;
    void setMusicVolume(float v) override;
    void playEffect(unsigned id, const std::string& file, bool loop) override;
    void stopEffect(unsigned id) override;
    void stopAllEffects() override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void setEffectsVolume(float v) override;

    // The next `frames` samples.
    void mix(std::int16_t* out, int frames);

    int sampleRate() const { return rate_; }
    // Samples mixed so far.
    std::uint64_t framesMixed() const { return mixed_.load(); }
    // Whether music or an effect would be heard now.
    bool sounding() const;

  private:
    using Samples = std::shared_ptr<const std::vector<float>>;
    struct Voice {
        unsigned id;
        Samples samples;
        std::size_t pos;
        bool loop;
    };
    Samples sound(const std::string& file, bool music);

    const int rate_;
    std::map<std::string, Samples> cache_;  // the game's thread only
    mutable std::mutex mutex_;              // everything below
    Samples music_;
    std::size_t musicPos_ = 0;
    bool musicLoop_ = false;
    bool musicPaused_ = false;
    std::vector<Voice> voices_;
    bool effectsPaused_ = false;
    float musicVolume_ = 1.0f;
    float effectsVolume_ = 1.0f;
    std::atomic<std::uint64_t> mixed_{0};
};

}  // namespace engine
