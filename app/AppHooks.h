#pragma once
// The application object as the runner drives it: launch, going to the
// background (everything saved) and coming back.

#include <functional>

namespace runner {

struct AppHooks {
    // First thing in a start, once the resource roots are set (before the
    // profile is locked and the settings store opens): work that can start
    // early (decoding the first screen's images) and that a refused start
    // may leave unused.
    std::function<void()> prepare;
    std::function<void()> launch;
    std::function<void()> enterBackground;
    std::function<void()> enterForeground;
};

// The game's hooks (see AppHooks.cpp).
AppHooks GameAppHooks();

}  // namespace runner
