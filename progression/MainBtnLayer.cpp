// MainBtnLayer: making, set-up and clean-up.

#include "progression/MainBtnLayer.h"

#include "platform/core/Audio.h"
#include "platform/core/Log.h"
#include "platform/visuals/Animation.h"
#include "platform/visuals/Resources.h"
#include "platform/visuals/Sprite.h"
#include "platform/visuals/Texture.h"
#include "services/ServiceAccess.h"
#include "services/ServiceText.h"
#include "state/Commons.h"
#include "state/GameHelper.h"
#include "state/records/GameHelperData.h"
#include "state/records/MoneyData.h"

// The pointer is cleared only if it still names this layer. If another layer has been stored there
// by then, that registration survives.
MainBtnLayer::~MainBtnLayer() {
    if (GameHelper* helper = GameHelper::pGameHelperInstance_; helper && helper->pMainBtnLayer == this)
        helper->pMainBtnLayer = nullptr;
}

MainBtnLayer* MainBtnLayer::create() {
    auto* layer = new MainBtnLayer();
    layer->init();
    return engine::autoreleased(layer);
}

// Fields are cleared before CreateMainBtnDeck() runs, since clearing them afterwards would wipe
// whatever the deck build had stored in them. A false return from the engine part leaves the
// fields as they were and builds no deck.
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

void MainBtnLayer::onExit() {
    ExitLayer();
}

void MainBtnLayer::ExitLayer() {
    // Removing the children can free the labels, menus and buttons. The raw pointers below own
    // nothing, so each is nulled to keep later code from touching a dead node.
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
    // Purged only after the children are gone, because images they still used would not count as
    // unused.
    engine::PurgeUnusedCaches();
    engine::Layer::onExit();
}
