// Small handlers of the shop: the seven-day gift, the store nudge of the
// other panels, and three operations that no button reaches (the free gems,
// the hard-core notice and the jewel purchase).

#include "economy/EconomySound.h"
#include "lobby/Intro.h"
#include "lobby/StoryLayer.h"
#include "lobby/TopLayer.h"
#include "platform/core/Saturate.h"
#include "platform/visuals/Menu.h"
#include "progression/ButtonPanel.h"
#include "progression/MainBtnLayer.h"
#include "progression/PanelBattle.h"
#include "services/ServiceAccess.h"
#include "services/SocialManager.h"
#include "state/Commons.h"
#include "state/GameHelper.h"
#include "state/records/EnergyData.h"
#include "state/records/GameHelperData.h"
#include "state/records/MoneyData.h"
#include "state/records/SocialData.h"
#include "state/rules/EnergyManager.h"
#include "state/rules/MoneyManager.h"
#include "state/rules/RecordAccess.h"

namespace {

using records::Money;

// Without a top layer only the redraw is skipped; the callers have already changed and saved the
// balance.
void RefreshCash() {
    if (TopLayer* top = records::Helper()->pTopLayer) top->UpdateCash();
}

// The running scene's one-button notice.
void SceneNotice(MainBtnLayer* layer, const std::string& text) {
    if (auto* lobby = dynamic_cast<Intro*>(layer->getParent()))
        lobby->ShowPopup(text);
    else
        panel::battle::ShowPopup(layer, text);
}

int AddGems(int have, int gems) {
    // Saturating, so a balance near the int limit stops there instead of wrapping around.
    return engine::SaturatingAdd(have, gems);
}

}  // namespace

void MainBtnLayer::GetEventDay7(engine::RefObject*) {
    GameHelper* helper = records::Helper();
    if (helper->bPopupOpen) return;
    economy::PlaySound("change_flight.wav");
    if (bBuyBusy) return;
    // Claimed before anything is paid, so a repeated tap stops at the check above; the failure
    // path has to release it again.
    bBuyBusy = true;
    MoneyData* money = Money();
    GameHelperData* data = records::HelperData();
    if (!money || !data) {
        bBuyBusy = false;
        return;
    }
    money->nCash = AddGems(money->nCash, 300);
    money->SaveData();
    data->b7E = true;
    data->SaveData();
    RefreshCash();
    ButtonPanel::Drop(this, false);
    TouchTreasureBtn(nullptr);
    // The notice follows the reopened shop and needs an Intro parent; elsewhere the gems are paid
    // without one.
    if (auto* lobby = dynamic_cast<Intro*>(getParent()))
        lobby->ShowPopup(Commons::GetStringFromKey("iap_sucess", "iap_sucess"));
}

// Leaves the current panel for the shop: clears the panel flags, drops the panel, resumes the
// scene and opens the shop through TouchTreasureBtn. A null sender skips the resume, so such a
// call does not itself restart a paused scene.
void MainBtnLayer::TouchNudgeStore(engine::RefObject* sender) {
    if (bBuyBusy) return;
    GameHelper* helper = records::Helper();
    bMinePanelOpen = false;
    ButtonPanel::Drop(this, true);
    bChestOpened = false;
    helper->bPanelShown = false;
    if (sender) {
        if (helper->nSceneId == SCENE_LOBBY) {
            if (auto* lobby = dynamic_cast<Intro*>(getParent())) {
                lobby->GameResumeAll();
                lobby->ClearMemory();
            }
        } else {
            panel::battle::ResumeAll(this);
        }
    }
    TouchTreasureBtn(nullptr);
}

void MainBtnLayer::GetFreeDia(engine::RefObject*) {
    if (bBuyBusy) return;
    economy::PlaySound("btn1.wav");
    SocialData* social = records::Social();
    MoneyData* money = Money();
    // The counter doubles as the paid mark: up to 19 the gift may be collected, from 20 on it may
    // not. ShowRewardVideo adds 1 to the same counter, so counted from 0, twenty video starts
    // close the gift as well.
    if (!social || !money || social->nEmailInvite > 19) return;
    social->nEmailInvite = 20;
    // The mark is saved before the gems: the gift is paid once.
    social->SaveData();
    money->nCash = AddGems(money->nCash, 7);
    money->SaveData();
    RefreshCash();
    economy::PlaySound("change_flight.wav");
    ButtonPanel::Drop(this, false);
    TouchTreasureBtn(nullptr);
}

// Despite the name no setting changes here: the lobby gets a notice and a reopened shop, any other
// parent just a notice.
void MainBtnLayer::ToggleHardCore(engine::RefObject*) {
    if (bBuyBusy) return;
    economy::PlaySound("btn1.wav");
    if (auto* lobby = dynamic_cast<Intro*>(getParent())) {
        lobby->ShowPopup(Commons::GetStringFromKey("set_hardcore", "set_hardcore"));
        ButtonPanel::Drop(this, false);
        TouchTreasureBtn(nullptr);
    } else {
        panel::battle::ShowPopup(this, Commons::GetStringFromKey("no_change_mode", "no_change_mode"));
    }
}

// Buys a jewel mark with coins. The sender's tag picks the price, Charge takes the payment, and
// only then are the mark, the records and the shop updated. Unlike the purchases that go through
// Run, the steps after payment are written out here, so this method must do its own saving,
// reopening and release of bBuyBusy.
void MainBtnLayer::TouchJweryBtn(engine::RefObject* sender) {
    if (bBuyBusy) return;
    economy::PlaySound("btn1.wav");
    MoneyData* money = Money();
    EnergyData* energy = EnergyManager::CreateInstance()->pEnergyData;
    if (!money || !energy) return;
    auto* node = dynamic_cast<engine::Node*>(sender);
    int tag = node ? node->getTag() : 0;
    PanelPurchase jewel;
    jewel.currency = PanelPurchase::Currency::Coins;
    // Tags 2, 3 and 4 cost 900 million, 9 billion and 900 billion coins; anything else costs 90
    // million.
    jewel.price = tag == 2 ? 9e8 : tag == 3 ? 9e9 : tag == 4 ? 9e11 : 9e7;
    jewel.postCoins = true;
    // Here the coins must exceed the price: a balance equal to it is short.
    jewel.gate = [this, money, price = jewel.price] {
        if (money->nCoin > price) return true;
        SceneNotice(this, Commons::GetStringFromKey("need_coin_title", "need_coin_title"));
        return false;
    };
    if (!jewel.Charge(this)) return;
    SceneNotice(this, Commons::GetStringFromKey("set_hardcore", "set_hardcore"));
    // The ending story is for tag 4 alone: through the story layer in the lobby, through the
    // battle helpers elsewhere, where the counter is updated first.
    if (tag == 4) {
        SocialManager::CreateInstance()->AchievementsClear("26");
        if (dynamic_cast<Intro*>(getParent())) {
            if (StoryLayer* story = records::Helper()->pStoryLayer) story->CreateStory("end", 1);
        } else {
            panel::battle::UpdateCounter(this);
            panel::battle::CreateStory(this, "end", 1);
        }
    }
    if (tag == 1)
        energy->bRich1 = true;
    else if (tag == 2)
        energy->bRich2 = true;
    else
        energy->bRich3 = true;
    // Paid coins are saved with the mark they bought (the item first, money last).
    energy->SaveData();
    money->SaveData();
    ButtonPanel::Drop(this, false);
    TouchTreasureBtn(nullptr);
    // The purchase ends here: the layer is not left busy for good.
    bBuyBusy = false;
}
