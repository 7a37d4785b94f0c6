// The mine panel's treasure chest and the share button.

#include "progression/TreasureChest.h"

#include <climits>
#include <string>

#include "economy/MineRules.h"
#include "platform/core/Saturate.h"
#include "progression/MainBtnLayer.h"
#include "progression/PanelSupport.h"
#include "services/SocialManager.h"
#include "state/Commons.h"
#include "state/Constants.h"
#include "state/GameHelper.h"
#include "state/records/EnergyData.h"
#include "state/records/GameHelperData.h"
#include "state/records/MoneyData.h"
#include "state/records/StageData.h"
#include "state/rules/EnergyManager.h"

namespace {

// Pays out the mine panel's chest and handles the share button. OpenTreasure spends one energy,
// hands Payout the mine figures with DrawUpTo as its source of chance, and adds the result to the
// coin balance before showing it. Payout takes the draw as a function pointer, so the sum itself
// touches no record or screen. While bChestOpened is set, further openings are refused.
int DrawUpTo(int base) {
    return Commons::GetRandom(false, base);
}

}  // namespace

double TreasureChest::Payout(int nDfG, int floor, bool upgraded, int (*draw)(int base)) {
    const double base = MineYield(nDfG, floor);
    const double m = upgraded ? 5 : 1;
    // The range test must come before the cast, since converting a double outside the range of int
    // is undefined. For example, a base of 60 and a draw of 7 give 60 x 300 + 7 = 18007, or 90035
    // with the upgrade.
    const double r = base >= 1 && base <= static_cast<double>(INT_MAX) ? draw(static_cast<int>(base)) : 0;
    const double amount = base * 300 * m + r * m;
    return amount > 0 ? amount : 100000;
}

void MainBtnLayer::OpenTreasure(engine::RefObject* sender) {
    if (bChestOpened) return;
    engine::RefPtr<engine::RefObject> keep(sender);
    panel::Records r = panel::Records::Get();
    EnergyManager* energy = EnergyManager::pEnergyManagerInstance_;
    if (!r.ok() || !energy) return;
    bChestOpened = true;
    // Paid only for a point of energy actually spent.
    if (!energy->UseEnergy(1)) return;
    const double amount =
        TreasureChest::Payout(r.helper->nDfG, r.stage->nNowB, r.energy->bChestUpgrade, &DrawUpTo);
    r.money->nCoin = engine::SaturatingAdd(r.money->nCoin, amount);
    const std::string text = Commons::FormatText(panel::Text("tresure_money"), panel::Commas(amount));
    panel::RefreshCoin();
    panel::Notice(this, text);
    panel::Sound("change_flight.wav");
    bPromptChest = true;
}

void MainBtnLayer::TouchShareBtn(engine::RefObject* sender) {
    engine::RefPtr<engine::RefObject> keep(sender);
    panel::Sound("btn1.wav");
    auto* node = dynamic_cast<engine::Node*>(sender);
    const int tag = node ? node->getTag() : MainBtnLayerTag::kShareBtn;
    nClickCount += 1;
    SocialManager* social = SocialManager::CreateInstance();
    if (tag == MainBtnLayerTag::kShareCommunity) {
        social->ShowDovuv();
        return;
    }
    // The community button has already returned and the invite skips the picture. Everything else,
    // including a sender that is not a node, captures the screen before sharing.
    if (tag != MainBtnLayerTag::kShareInvite) social->ScreenCapture();
    panel::Records r = panel::Records::Get();
    const int floor = r.stage ? r.stage->nNowB : 0;
    const std::string text = Commons::FormatText(panel::Text("post_desc"), floor) + " " + SHARE_HASHTAG +
                             " #indiegame \n" + Commons::GetDownLink();
    Commons::LogEvent("SHARE_SHOWOFF", "-");
    social->ShareSNS(text);
}
