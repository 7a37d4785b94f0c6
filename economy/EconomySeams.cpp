// Seam bodies of the mine, shop, rewarded-video and link operations of the
// main button layer, until the economy panels land.

#include "lobby/GameHelper.h"
#include "progression/MainBtnLayer.h"
#include "state/records/GameHelperData.h"

// TouchInvestBtn: mine panel builder; opens nothing yet.
void MainBtnLayer::TouchInvestBtn(engine::RefObject*) {}

// TouchTreasureBtn: shop panel builder; opens nothing yet.
void MainBtnLayer::TouchTreasureBtn(engine::RefObject*) {}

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


