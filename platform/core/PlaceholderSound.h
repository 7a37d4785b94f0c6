#pragma once
// Placeholder sounds, made from a sound's file name as the placeholder art is
// made from an image's: an effect is one short tone (pitch and length from a
// hash of the name), a music track a short figure of notes that loops without
// a click. Mono samples in [-1, 1].

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
namespace PlaceholderSound {

// FNV-1a of the name.
std::uint32_t NameHash(const std::string& name);

struct Tone {
    float hz = 0;
    int ms = 0;  // 80 to 250
};
Tone EffectTone(const std::string& name);

std::vector<float> Effect(const std::string& name, int sampleRate);
// One pass of the figure; played again from its start it loops.
std::vector<float> Music(const std::string& name, int sampleRate);

}  // namespace PlaceholderSound
}  // namespace engine
