#pragma once
// Short ways into the records and the singletons that the lobby layer reads;
// each answers nullptr while its manager has no record yet.

#include "lobby/GameHelper.h"
#include "lobby/GameShared.h"
#include "services/AdManager.h"
#include "state/records/AdData.h"
#include "state/records/EnergyData.h"
#include "state/records/GameHelperData.h"
#include "state/records/KnightData.h"
#include "state/records/MoneyData.h"
#include "state/records/StageData.h"
#include "state/records/WizardData.h"
#include "state/rules/EnergyManager.h"
#include "state/rules/KnightManager.h"
#include "state/rules/MoneyManager.h"
#include "state/rules/StageManager.h"
#include "state/rules/WizardManager.h"

namespace lobby {

inline GameHelper* Helper() { return GameHelper::CreateInstance(); }
inline GameHelperData* HelperData() { return Helper()->pGameHelperData; }
inline StageData* Stage() {
    return StageManager::pStageManagerInstance_ ? StageManager::pStageManagerInstance_->pStageData : nullptr;
}
inline EnergyData* Energy() {
    return EnergyManager::pEnergyManagerInstance_ ? EnergyManager::pEnergyManagerInstance_->pEnergyData : nullptr;
}
inline MoneyData* Money() {
    return MoneyManager::pMoneyManagerInstance_ ? MoneyManager::pMoneyManagerInstance_->pMoneyData : nullptr;
}
inline KnightData* Knight() {
    return KnightManager::pKnightManagerInstance_ ? KnightManager::pKnightManagerInstance_->pKnightData : nullptr;
}
inline WizardData* Wizard() {
    return WizardManager::pWizardManagerInstance_ ? WizardManager::pWizardManagerInstance_->pWizardData : nullptr;
}
inline AdData* Ad() {
    return AdManager::pAdManagerInstance_ ? AdManager::pAdManagerInstance_->pAdData : nullptr;
}

// StageData "nNowB"; 1 without a record.
inline int Floor() { return Stage() ? Stage()->nNowB : 1; }
using gameshared::SoundOn;

}  // namespace lobby
