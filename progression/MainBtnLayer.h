#pragma once
// The main button layer that both scenes create: the lobby's deck of buttons
// and its panels (mine, shop, upgrades, shops, mini-games).
//
// Only the members that the online services and the rewarded-video cycle use
// are declared so far; the deck, its panels and their handlers come with the
// hero-progression and economy panels.

#include "platform/scene/Layer.h"

namespace engine {
class LabelTTF;
class Menu;
class Sprite;
}  // namespace engine

class MainBtnLayer : public engine::Layer {
  public:
    static MainBtnLayer* create();

    // Rewarded video watched to the end: the current step's gems are paid,
    // the ladder moves on and the shop is shown again.
    void RefreshRewardVideo();
    // Rewarded video closed without the reward: the layer is free again.
    void CloseRewardVideo();
    // One second of the reward-video countdown (the top bar's tick).
    void UpdateTimerForReward();

    bool bPanelOpen = false;      // a button panel is open (child tag 10)
    bool bBuyBusy = false;        // a purchase, grant, video start or story is under way
    int nClickCount = 0;          // raised by every panel opening
    bool bMinePanelOpen = false;
    bool bChestOpened = false;
    bool bMaxGoldGuideShown = false;
    bool bJweryGuideShown = false;
    bool bShopOpen = false;       // the shop panel is open
    bool bRewardLabelOn = false;  // the shop's countdown label exists
    engine::LabelTTF* pRewardTimeLabel = nullptr;
    engine::Node* pGoldBox = nullptr;
    engine::LabelTTF* pMineGoldLabel = nullptr;
    engine::Menu* pChestMenu = nullptr;
    engine::Node* pChestCover = nullptr;
    engine::LabelTTF* pRefillLabel = nullptr;
    engine::Node* pSoundBtn = nullptr;  // never set

    const char* kindName() const override { return "MainBtnLayer"; }

  protected:
    MainBtnLayer() = default;
};
