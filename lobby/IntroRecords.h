#pragma once
// The records and singletons the lobby layer reads, each through its one
// accessor (records::, made and loaded on first use).

#include "lobby/GameShared.h"
#include "services/AdManager.h"
#include "services/ServiceAccess.h"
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

using gameshared::SoundOn;

}  // namespace lobby
