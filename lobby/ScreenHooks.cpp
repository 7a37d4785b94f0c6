#include "lobby/ScreenHooks.h"

#include <string>

#include "lobby/Intro.h"
#include "lobby/StoryLayer.h"
#include "lobby/TopLayer.h"
#include "platform/scene/Director.h"
#include "progression/MainBtnLayer.h"
#include "services/AdManager.h"
#include "services/ServiceAccess.h"
#include "state/GameApp.h"
#include "state/GameHelper.h"
#include "state/rules/HeroManager.h"

namespace {

GameHelper* Helper() {
    return GameHelper::pGameHelperInstance_;
}

// The battle's story overlay shows the battle's pause panel.
void PauseBattle() {
    if (GameHelper* h = Helper(); h && h->pStoryLayer) h->pStoryLayer->GoPause(PAUSE_MODE_BATTLE);
}

// The heroes' mana doubles while the run's video boost is on.
bool VideoBoostOn() {
    GameHelper* h = Helper();
    return h && h->bVideoBoost;
}

// The end of a rewarded video reaches the main button layer of the running
// scene: the grant for an earned video, the close otherwise.
void VideoEnded(bool earned) {
    GameHelper* h = Helper();
    MainBtnLayer* layer = h ? h->pMainBtnLayer : nullptr;
    if (!layer) return;
    if (earned) {
        layer->RefreshRewardVideo();
    } else {
        layer->CloseRewardVideo();
    }
}

// The running scene's top bar redraws its gem counter.
void RefreshGems() {
    if (GameHelper* h = Helper(); h && h->pTopLayer) h->pTopLayer->UpdateCash();
}

// The lobby's popup shows a notice while a lobby is running.
bool LobbyNotice(const std::string& text) {
    if (engine::Scene* scene = engine::Director::getInstance()->getRunningScene()) {
        for (engine::Node* child : scene->getChildren()) {
            if (auto* lobby = dynamic_cast<Intro*>(child)) {
                lobby->ShowPopup(text);
                return true;
            }
        }
    }
    return false;
}

}  // namespace

namespace lobby {

// Every program that links the screens has them registered before main: this
// file is linked in whole (the game's library target, CMakeLists.txt).
[[maybe_unused]] const bool kScreenHooksRegistered = (RegisterScreenHooks(), true);

void RegisterScreenHooks() {
    GameApp::SetLobbyScene(&Intro::CreateScene);
    GameApp::SetBattlePause(&PauseBattle);
    HeroManager::SetVideoBoostQuery(&VideoBoostOn);
    AdManager::SetVideoEndListener(&VideoEnded);
    ServiceAccess::SetGemCounterRefresh(&RefreshGems);
    ServiceAccess::SetLobbyNotice(&LobbyNotice);
}

}  // namespace lobby
