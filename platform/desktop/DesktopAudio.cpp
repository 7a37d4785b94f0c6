/*
 * Plays the mixer's output through an SDL audio device in builds with SDL2; other builds report an
 * error and return null. Once the device is unpaused, SDL calls back for each buffer and the mixer
 * fills it, so the mixer object must outlive the open device.
 */
#include "platform/desktop/DesktopAudio.h"

#include "platform/desktop/DesktopWindow.h"

#ifdef EF_HAVE_SDL2
#include <SDL.h>

#include "platform/desktop/SdlApi.h"
#endif

#include <cstdlib>
#include <filesystem>

namespace engine {

#ifdef EF_HAVE_SDL2
namespace {

constexpr int kRate = 44100;

class SdlAudio : public AudioMixer {
  public:
    SdlAudio() : AudioMixer(kRate) {}
    ~SdlAudio() override {
        // Each step is undone only if it was done, so this also cleans up after an open() that
        // failed halfway.
        if (device_) SDL_CloseAudioDevice(device_);  // waits for the callback
        if (initialised_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    bool open(std::string* error) {
        // Without a sound card only a sound server can play (ALSA would
        // print its failure to stderr).
        RouteSdlLog();
        const char* asked = std::getenv("SDL_AUDIODRIVER");
        std::error_code ec;
        // A driver named in the environment wins. With the error_code overload a failed lookup
        // does not throw and counts as absent. The hint must be set before the subsystem starts,
        // when SDL picks its driver.
        if ((!asked || !*asked) && !std::filesystem::exists("/dev/snd", ec))
            SDL_SetHint(SDL_HINT_AUDIODRIVER, "pipewire,pulseaudio");
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return fail(error);
        initialised_ = true;
        SDL_AudioSpec want{}, have{};
        want.freq = kRate;
        want.format = AUDIO_S16SYS;
        want.channels = 1;
        // 1024 frames at 44100 Hz is about 23 ms of sound per callback.
        want.samples = 1024;
        want.callback = &SdlAudio::Fill;
        want.userdata = this;
        // No changes allowed: SDL converts to what the device plays.
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (device_ == 0) return fail(error);
        // SDL opens devices paused; the callback starts running from here.
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }

  private:
    static void Fill(void* self, Uint8* stream, int len) {
        // SDL gives the length in bytes and a mono 16-bit sample takes two, so 2048 bytes ask for
        // 1024 samples.
        static_cast<SdlAudio*>(self)->mix(reinterpret_cast<std::int16_t*>(stream), len / 2);
    }
    static bool fail(std::string* error) {
        if (error) *error = SDL_GetError();
        return false;
    }

    SDL_AudioDeviceID device_ = 0;
    bool initialised_ = false;
};

}  // namespace

std::unique_ptr<AudioMixer> OpenDesktopAudio(std::string* error) {
    auto a = std::make_unique<SdlAudio>();
    // The error text was copied before the early return destroys the mixer.
    if (!a->open(error)) return nullptr;
    return a;
}

std::string DesktopAudioDriver() {
    const char* d = SDL_GetCurrentAudioDriver();
    // SDL returns null while no audio driver is initialised.
    return d ? d : "";
}

#else

std::unique_ptr<AudioMixer> OpenDesktopAudio(std::string* error) {
    if (error) *error = "this build has no SDL2 audio";
    return nullptr;
}

std::string DesktopAudioDriver() {
    return "";
}

#endif

}  // namespace engine
