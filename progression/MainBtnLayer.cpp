// MainBtnLayer: set-up and clean-up, and the rewarded-video grant and close.
//
// The shop panel itself (closing it and opening it again after a grant) is
// not built yet; the grant does the rest: the payment, the ladder step, the
// gem counter, the notice and the marks.

#include "progression/MainBtnLayer.h"

#include "lobby/GameHelper.h"
#include "platform/core/Audio.h"
#include "platform/core/Log.h"
#include "platform/visuals/Animation.h"
#include "platform/visuals/Sprite.h"
#include "platform/visuals/Texture.h"
#include "services/ServiceAccess.h"
#include "services/ServiceText.h"
#include "state/Commons.h"
#include "state/records/GameHelperData.h"
#include "state/records/MoneyData.h"

namespace {

VideoRewardItem* StepById(GameHelperData* data, int id) {
    if (!data || !data->arVideoRewardList) return nullptr;
    const auto& items = data->arVideoRewardList->items();
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        auto* item = dynamic_cast<VideoRewardItem*>(*it);
        if (item && item->nVReward_id == id) return item;
    }
    return nullptr;
}

}  // namespace

MainBtnLayer* MainBtnLayer::create() {
    auto* layer = new MainBtnLayer();
    layer->init();
    return engine::autoreleased(layer);
}

bool MainBtnLayer::InitLayer() {
    if (!engine::Layer::init()) return false;
    bPanelOpen = false;
    bJweryGuideShown = false;
    bMinePanelOpen = false;
    bMaxGoldGuideShown = false;
    bShopOpen = false;
    bRewardLabelOn = false;
    pRewardTimeLabel = nullptr;
    pGoldBox = nullptr;
    pMineGoldLabel = nullptr;
    pDeckGoldLabel = nullptr;
    pSpeedNormalBtn = nullptr;
    pSpeedDoubleBtn = nullptr;
    pTopMenu = nullptr;
    CreateMainBtnDeck();
    return true;
}

void MainBtnLayer::onExit() { ExitLayer(); }

void MainBtnLayer::ExitLayer() {
    removeAllChildren();
    pChestMenu = nullptr;
    pChestCover = nullptr;
    pRefillLabel = nullptr;
    pMineGoldLabel = nullptr;
    pDeckGoldLabel = nullptr;
    pGoldBox = nullptr;
    pRewardTimeLabel = nullptr;
    pTopMenu = nullptr;
    pSpeedNormalBtn = nullptr;
    pSpeedDoubleBtn = nullptr;
    pWeaponBtn = pSkillBtn = pMineBtn = pShopBtn = nullptr;
    pWizardBtn = pKnightBtn = pMiniGameBtn = nullptr;
    unregisterWithTouchDispatcher();
    engine::TextureCache::instance().removeUnusedTextures();
    engine::SpriteFrameCache::instance().removeUnusedSpriteFrames();
    engine::SpriteFrameCache::instance().purge();
    engine::AnimationCache::instance().purge();
    engine::Layer::onExit();
}

void MainBtnLayer::RefreshRewardVideo() {
    bBuyBusy = false;
    GameHelperData* data = ServiceAccess::HelperData();
    MoneyData* money = ServiceAccess::Money();
    if (!data || !money) return;
    if (data->nNowVRID < 1) data->nNowVRID = 1;
    VideoRewardItem* step = StepById(data, data->nNowVRID);
    if (!step) return;
    int gems = static_cast<int>(step->nVal);
    money->nCash += gems;
    if (ServiceAccess::SoundOn()) engine::AudioEngine::instance().playEffect("area_pass.mp3");
    ServiceAccess::RefreshGemCounter();

    int count = data->arVideoRewardList ? static_cast<int>(data->arVideoRewardList->count()) : 0;
    int next = data->nNowVRID + 1 > count ? 1 : data->nNowVRID + 1;
    if (VideoRewardItem* nextStep = StepById(data, next)) nextStep->nPastTime = 0;
    data->nNowVRID = next;
    data->bRewardStart = true;

    engine::MessageBox(Commons::FormatText(ServiceText::HostText("get_metaps", "get_metaps"), gems),
                       ServiceText::HostText("notice", "notice"));
    // The shop panel is closed and opened again here once it exists.
    bPanelOpen = false;
    ServiceAccess::Helper()->bPopupOpen = false;
}

void MainBtnLayer::CloseRewardVideo() {
    bBuyBusy = false;
    bPanelOpen = false;
    ServiceAccess::Helper()->bPopupOpen = false;
}
