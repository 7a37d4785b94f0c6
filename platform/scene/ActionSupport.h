// Helpers shared by the action families' files.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/scene/Action.h"
#include "platform/scene/Node.h"

namespace engine {
namespace action_detail {

inline double Slack(double duration) {
    return 1e-6 * std::max(1.0, duration);
}

// v rounded half away from zero, clamped to 0..255.
inline std::uint8_t ToByte(double v) {
    if (v >= 0 && v < 256) {
        // The fraction of a value this small is exact.
        const long whole = static_cast<long>(v);
        return static_cast<std::uint8_t>(std::min(255L, whole + (v - static_cast<double>(whole) >= 0.5)));
    }
    return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

inline float Lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

template <class T>
inline T* Retained(T* a) {
    if (a) a->retain();
    return a;
}

// The target left the running scene or was paused from inside a callback:
// the rest waits until it runs again.
inline bool Held(const Node* n) {
    return !n->isRunning() || n->isPausedNode();
}

inline std::vector<FiniteTimeAction*> RetainAll(const std::vector<FiniteTimeAction*>& in) {
    std::vector<FiniteTimeAction*> out;
    for (FiniteTimeAction* a : in)
        if (a) out.push_back(Retained(a));
    return out;
}

}  // namespace action_detail
}  // namespace engine
