// The runner drives the game's application object: one per process.

#include "app/AppHooks.h"

#include "state/GameApp.h"

namespace runner {

AppHooks GameAppHooks() {
    static GameApp app;
    AppHooks hooks;
    hooks.prepare = [] { GameApp::PrepareLaunch(); };
    hooks.launch = [] { app.OnLaunch(); };
    hooks.enterBackground = [] { app.OnEnterBackground(); };
    hooks.enterForeground = [] { app.OnEnterForeground(); };
    return hooks;
}

}  // namespace runner
