// The operations behind the mine panel's rows: the four purchases, the gold
// collection and the refresh of the panel's gold label.

#include <cmath>

#include "economy/EconomySound.h"
#include "economy/MineRules.h"
#include "lobby/Intro.h"
#include "lobby/TopLayer.h"
#include "platform/core/Saturate.h"
#include "platform/scene/Action.h"
#include "platform/visuals/Label.h"
#include "progression/ButtonPanel.h"
#include "progression/MainBtnLayer.h"
#include "progression/PanelSupport.h"
#include "state/Commons.h"
#include "state/GameHelper.h"
#include "state/records/EnergyData.h"
#include "state/records/GameHelperData.h"
#include "state/records/MoneyData.h"
#include "state/rules/EnergyManager.h"
#include "state/rules/MoneyManager.h"

namespace {

// Action tag of the full-mine pulse on the gold label.
constexpr int kPulseTag = 77;

TopLayer* Top() {
    return records::Helper()->pTopLayer;
}

std::string GoldText(double gold) {
    return panel::Commas(gold);
}

}  // namespace

void MainBtnLayer::UpgradeMaxMineBtn(engine::RefObject*) {
    panel::Records r = panel::Records::Get();
    if (!r.ok()) return;
    PanelPurchase buy;
    buy.currency = PanelPurchase::Currency::Coins;
    // Half of the capacity being bought: at 1000 the price is 5000 and the purchase raises the
    // capacity to 10000. It is worked out here, before apply multiplies the field.
    buy.price = r.helper->nMaxMineG * 10 * 0.5;
    buy.apply = [r] { r.helper->nMaxMineG *= 10; };
    buy.save = [r] { r.helper->SaveData(); };
    buy.rebuild = &MainBtnLayer::TouchInvestBtn;
    buy.after = [this] {
        if (Intro* lobby = panel::Lobby(this)) lobby->FieldGuide(false, panel::Text("max_gold_guide"), 4, 0);
    };
    buy.Run(this);
}

void MainBtnLayer::UpgradeMineBtn(engine::RefObject*) {
    panel::Records r = panel::Records::Get();
    if (!r.ok()) return;
    // Price and next value come from one reading of nDfG and are captured by value, so apply
    // stores exactly the step that was priced.
    const DwarfGoldStep step = DwarfGoldLadder::StepFrom(r.helper->nDfG);
    if (step.top) return;  // the panel shows no row at the top of the ladder
    PanelPurchase buy;
    buy.price = step.price;
    buy.apply = [r, step] { r.helper->nDfG = step.next; };
    buy.save = [r] { r.helper->SaveData(); };
    buy.rebuild = &MainBtnLayer::TouchInvestBtn;
    buy.Run(this);
}

void MainBtnLayer::UpgradeDworfDoubleBtn(engine::RefObject*) {
    panel::Records r = panel::Records::Get();
    if (!r.ok()) return;
    PanelPurchase buy;
    buy.price = 700;
    buy.apply = [r] { r.energy->bDDworf = true; };
    buy.save = [r] { r.energy->SaveData(); };
    buy.rebuild = &MainBtnLayer::TouchInvestBtn;
    // The mine timer restarts at the new interval.
    buy.after = [] {
        if (TopLayer* top = Top()) top->ReSetAutoMine();
    };
    buy.Run(this);
}

void MainBtnLayer::UpgradeChestBox(engine::RefObject*) {
    panel::Records r = panel::Records::Get();
    if (!r.ok()) return;
    PanelPurchase buy;
    buy.price = 500;
    buy.apply = [r] { r.energy->bChestUpgrade = true; };
    buy.save = [r] { r.energy->SaveData(); };
    buy.rebuild = &MainBtnLayer::TouchInvestBtn;
    buy.Run(this);
}

// Moves the whole mine total into the coins, then redraws what shows either number. Coins are
// credited and saved before the mine is emptied, so an interruption between the two saves does not
// lose the gold.
void MainBtnLayer::GetGold(engine::RefObject*) {
    panel::Records r = panel::Records::Get();
    if (!r.ok()) return;
    economy::PlaySound("change_flight.wav");
    // A damaged negative total pays nothing and takes nothing.
    double gold = std::isfinite(r.helper->nMineG) && r.helper->nMineG > 0 ? r.helper->nMineG : 0;
    r.money->nCoin = engine::SaturatingAdd(r.money->nCoin, gold);
    r.money->SaveData();
    r.helper->nMineG = 0;
    r.helper->SaveData();
    if (TopLayer* top = Top()) {
        top->Get_Gold_From_Mine();
        top->UpdateCoin();
    }
    ButtonPanel::Drop(this, false);
    TouchInvestBtn(nullptr);
    UpdateMineGold();
}

void MainBtnLayer::UpdateMineGold() {
    if (!pMineGoldLabel) return;
    GameHelperData* data = records::HelperData();
    if (!data) return;
    std::string text = GoldText(data->nMineG);
    // Exact comparison of doubles works for a total capped by MineAfterTick, which returns the
    // capacity itself: 990 + 20 against 1000 gives 1000, not 1010.
    if (data->nMineG == data->nMaxMineG) {
        // Every refresh of a full mine comes through here; the tag check keeps a second endless
        // pulse from being stacked on the first.
        if (!pMineGoldLabel->getActionByTag(kPulseTag)) {
            auto* pulse = engine::RepeatForever::create(engine::Sequence::create(
                {engine::TintTo::create(0.5f, 200, 0, 0), engine::TintTo::create(0.5f, 255, 255, 255)}));
            pulse->setTag(kPulseTag);
            pMineGoldLabel->runAction(pulse);
        }
        // Counted from 0, the guide comes up at 0, 1 and 2 and stops once the count is 3; the
        // layer's flag keeps later refreshes from using up the count.
        if (data->MAX_GOLD_GUIDE <= 2 && !bMaxGoldGuideShown) {
            data->MAX_GOLD_GUIDE += 1;
            bMaxGoldGuideShown = true;
            if (Intro* lobby = panel::Lobby(this)) lobby->MaxGoldGuide();
        }
    } else {
        // The pulse may be cut off halfway to red, so the colour is set back to white as well.
        pMineGoldLabel->setColor({255, 255, 255});
        pMineGoldLabel->stopAllActions();
    }
    pMineGoldLabel->setString(text);
    if (pGoldBox) {
        const engine::Size& box = pGoldBox->getContentSize();
        const engine::Size& label = pMineGoldLabel->getContentSize();
        // Placed after setString because the label's size depends on the new text: a label 40 wide
        // gets x = 82.5, one 60 wide gets 72.5.
        pMineGoldLabel->setPosition(102.5f - label.width / 2, (box.height - label.height) / 2 + 2);
    }
}
