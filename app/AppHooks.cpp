// LAUNCH SEAM. The application object does not exist yet, so these hooks
// stand in for it: launch sets up the screen as the game will and runs an
// empty scene; background and foreground stop and restart the frame loop and
// the audio and flush the settings store. When the application object lands,
// this file alone changes, to:
//   launch          -> GameApp::OnLaunch()
//   enterBackground -> GameApp::OnEnterBackground()
//   enterForeground -> GameApp::OnEnterForeground()

#include "app/AppHooks.h"

#include "platform/core/Audio.h"
#include "platform/core/FileUtils.h"
#include "platform/core/Settings.h"
#include "platform/scene/Director.h"
#include "platform/scene/Layer.h"

namespace runner {

AppHooks GameAppHooks() {
    using engine::Director;
    AppHooks hooks;
    hooks.launch = [] {
        Director* d = Director::getInstance();
        d->setContentScaleFactor(2.0f);
        engine::FileUtils::instance().setSearchPaths({"hd", "data"});
        d->setDesignResolutionSize(394, 700, engine::ResolutionPolicy::ExactFit);
        d->setAnimationInterval(1.0 / 60);
        d->runWithScene(engine::Scene::create());
    };
    hooks.enterBackground = [] {
        Director::getInstance()->stopAnimation();
        engine::AudioEngine::instance().pauseBackgroundMusic();
        engine::AudioEngine::instance().pauseAllEffects();
        engine::SettingsStore::instance().flush();
    };
    hooks.enterForeground = [] {
        Director::getInstance()->startAnimation();
        engine::AudioEngine::instance().resumeBackgroundMusic();
        engine::AudioEngine::instance().resumeAllEffects();
    };
    return hooks;
}

}  // namespace runner
