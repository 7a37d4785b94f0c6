// Seam bodies of the mine, shop, rewarded-video and link operations of the
// main button layer, until the economy panels land.

#include "lobby/GameHelper.h"
#include "progression/MainBtnLayer.h"
#include "state/records/GameHelperData.h"

// TouchInvestBtn: mine panel builder; opens nothing yet.
void MainBtnLayer::TouchInvestBtn(engine::RefObject*) {}

// TouchTreasureBtn: shop panel builder; opens nothing yet.
void MainBtnLayer::TouchTreasureBtn(engine::RefObject*) {}

// TouchNudgeStore: store-nudge "shop" button; does nothing yet.
void MainBtnLayer::TouchNudgeStore(engine::RefObject*) {}

// GoBramblot: promotion link; does nothing yet.
void MainBtnLayer::GoBramblot(engine::RefObject*) {}

// GetGold: mine gold collection; does nothing yet.
void MainBtnLayer::GetGold(engine::RefObject*) {}

// UpgradeMaxMineBtn: mine capacity purchase; does nothing yet.
void MainBtnLayer::UpgradeMaxMineBtn(engine::RefObject*) {}

// UpgradeMineBtn: dwarf-gold step purchase; does nothing yet.
void MainBtnLayer::UpgradeMineBtn(engine::RefObject*) {}

// UpgradeDworfDoubleBtn: golden dwarves purchase; does nothing yet.
void MainBtnLayer::UpgradeDworfDoubleBtn(engine::RefObject*) {}

// UpgradeChestBox: five-fold chest purchase; does nothing yet.
void MainBtnLayer::UpgradeChestBox(engine::RefObject*) {}

// UpdateMineGold: mine panel gold label refresh; does nothing yet.
void MainBtnLayer::UpdateMineGold() {}

// GetEventDay7: seven-day gift; does nothing yet.
void MainBtnLayer::GetEventDay7(engine::RefObject*) {}

// TouchShareBtn2: lobby share without a screenshot; does nothing yet.
void MainBtnLayer::TouchShareBtn2(engine::RefObject*) {}

// ShowRewardVideo: rewarded video start; does nothing yet.
void MainBtnLayer::ShowRewardVideo(engine::RefObject*) {}

// UpdateTimerForReward: counts the second; the shop's label is not built yet.
void MainBtnLayer::UpdateTimerForReward() {
    GameHelper* helper = GameHelper::CreateInstance();
    GameHelperData* data = helper->pGameHelperData;
    if (!data || !data->bRewardStart) return;
    if (VideoRewardItem* item = helper->GetNowRewardVideoItem(data->nNowVRID)) item->nPastTime += 1;
}
