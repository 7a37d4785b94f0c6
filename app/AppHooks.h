#pragma once
// The application object as the runner drives it: launch, going to the
// background (everything saved) and coming back.

#include <functional>

namespace runner {

struct AppHooks {
    // Before the settings store opens, once the resource roots are set: work
    // that can start early (decoding the first screen's images).
    std::function<void()> prepare;
    std::function<void()> launch;
    std::function<void()> enterBackground;
    std::function<void()> enterForeground;
};

// The game's hooks (see AppHooks.cpp).
AppHooks GameAppHooks();

}  // namespace runner
