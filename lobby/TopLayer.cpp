#include "lobby/TopLayer.h"

#include "services/SocialManager.h"
#include "state/Commons.h"
#include "state/rules/MoneyManager.h"

TopLayer* TopLayer::create() {
    TopLayer* layer = engine::autoreleased(new TopLayer());
    return layer->InitLayer() ? layer : nullptr;
}

// The bar's counters, energy bar and timers are not built yet.
bool TopLayer::InitLayer() {
    return true;
}

// No coin counter to re-format yet.
void TopLayer::UpdateCoin() {}

void TopLayer::UpdateCash() {
    MoneyManager* money = MoneyManager::pMoneyManagerInstance_;
    if (!money || !money->pMoneyData) return;
    SocialManager::CreateInstance()->RecordScore(Commons::IntToString(money->pMoneyData->nCash), "C");
    // No gem counter to re-draw yet.
}
