#pragma once
// The desktop's sound device (SDL2 audio): the audio engine's calls mixed by
// an AudioMixer and played at 44.1 kHz, mono. Built without SDL2, or where no
// device opens, OpenDesktopAudio() gives nullptr and *error.

#include <memory>
#include <string>

#include "platform/core/AudioMixer.h"

namespace engine {

std::unique_ptr<AudioMixer> OpenDesktopAudio(std::string* error = nullptr);
// The SDL audio driver in use ("pulseaudio", "alsa", "disk", ...), or "".
std::string DesktopAudioDriver();

}  // namespace engine
