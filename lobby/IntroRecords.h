#pragma once
// Short ways into the records and the singletons that the lobby layer reads:
// the records of the rules managers through RecordAccess.h (loaded on first
// use), the helper's through GameShared.h (the same rule); the ad record
// nullptr while it has none.

#include "lobby/GameShared.h"
#include "services/AdManager.h"
#include "state/GameHelper.h"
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
#include "state/rules/RecordAccess.h"
#include "state/rules/StageManager.h"
#include "state/rules/WizardManager.h"

namespace lobby {

using gameshared::Helper;
using gameshared::HelperData;
using records::Energy;
using records::Knight;
using records::Money;
using records::Stage;
using records::Wizard;
inline AdData* Ad() {
    return AdManager::pAdManagerInstance_ ? AdManager::pAdManagerInstance_->pAdData : nullptr;
}

// StageData "nNowB"; 1 without a record.
inline int Floor() {
    return Stage() ? Stage()->nNowB : 1;
}
using gameshared::SoundOn;

}  // namespace lobby
