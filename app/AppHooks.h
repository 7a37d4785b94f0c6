#pragma once
// The application object as the runner drives it: launch, going to the
// background (everything saved) and coming back.

#include <functional>

namespace runner {

struct AppHooks {
    std::function<void()> launch;
    std::function<void()> enterBackground;
    std::function<void()> enterForeground;
};

// The game's hooks (see AppHooks.cpp).
AppHooks GameAppHooks();

}  // namespace runner
