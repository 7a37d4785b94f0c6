/*
 * Turns a name into mono samples by arithmetic alone, so the same name and sample rate give the
 * same sound. NameHash feeds both paths: Effect takes pitch, length and glide from separate parts
 * of the hash, while Music uses it for the base pitch and then as the seed that picks each note.
 */
#include "platform/core/PlaceholderSound.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace PlaceholderSound {
namespace {

constexpr double kTwoPi = 6.283185307179586;

}  // namespace

std::uint32_t NameHash(const std::string& name) {
    std::uint32_t h = 2166136261u;
    // Unsigned, so bytes above 127 hash alike whether or not plain char is signed.
    for (unsigned char c : name) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

Tone EffectTone(const std::string& name) {
    const std::uint32_t h = NameHash(name);
    Tone t;
    // 220 Hz to about 1100 Hz, on a log scale; 80 to 250 ms.
    t.hz = static_cast<float>(220.0 * std::pow(5.0, (h & 0xffff) / 65535.0));
    // The remainder is 0 to 170, hence 80 to 250 ms.
    t.ms = 80 + static_cast<int>((h >> 16) % 171);
    return t;
}

std::vector<float> Effect(const std::string& name, int sampleRate) {
    const Tone t = EffectTone(name);
    const std::size_t n = static_cast<std::size_t>(std::max(1, sampleRate) * static_cast<long>(t.ms) / 1000);
    // Half the names glide down a fifth over the tone.
    const bool glide = (NameHash(name) >> 31) != 0;
    std::vector<float> out(n);
    const double attack = 0.004 * sampleRate;
    double phase = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double x = static_cast<double>(i) / static_cast<double>(n);
        const double hz = glide ? t.hz * (1.0 - x / 3.0) : t.hz;
        // Phase is summed step by step because hz changes during a glide: 300 Hz sinks toward 200
        // Hz with no jump in the wave.
        phase += kTwoPi * hz / sampleRate;
        const double env = std::min(1.0, i / attack) * (1.0 - x) * (1.0 - x);
        out[i] = static_cast<float>(0.35 * env * std::sin(phase));
    }
    return out;
}

std::vector<float> Music(const std::string& name, int sampleRate) {
    static const int kScale[] = {0, 2, 4, 7, 9, 12, 14, 16};  // a pentatonic run over two octaves
    std::uint32_t h = NameHash(name);
    const double base = 130.8 * std::pow(2.0, (h % 12) / 12.0);                              // C3 to B3
    // At 44100 Hz a note is 13230 samples and the eight of them 105840, or 2.4 s.
    const std::size_t noteLen = static_cast<std::size_t>(std::max(1, sampleRate) * 3 / 10);  // 0.3 s
    const int notes = 8;
    std::vector<float> out(noteLen * notes);
    for (int k = 0; k < notes; ++k) {
        h = h * 1664525u + 1013904223u;
        // The top byte picks the step, since the low bits of such a generator repeat after short
        // cycles.
        const double hz = base * std::pow(2.0, kScale[(h >> 24) % 8] / 12.0);
        const double attack = 0.01 * sampleRate;
        for (std::size_t i = 0; i < noteLen; ++i) {
            const double t = static_cast<double>(i) / sampleRate;
            const double x = static_cast<double>(i) / static_cast<double>(noteLen);
            // Each note starts and ends at silence, so the loop joins cleanly.
            const double env = std::min(1.0, i / attack) * (1.0 - x);
            const double v = std::sin(kTwoPi * hz * t) + 0.3 * std::sin(2 * kTwoPi * hz * t);
            // The two sines sum to at most 1.3, so samples stay within 0.234 of zero.
            out[static_cast<std::size_t>(k) * noteLen + i] = static_cast<float>(0.18 * env * v);
        }
    }
    return out;
}

}  // namespace PlaceholderSound
}  // namespace engine
