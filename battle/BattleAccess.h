#pragma once
// The managers and rules the battle reads; the records themselves through
// their accessors (records::, made and loaded on first use, so that a battle
// opened before the launch set-up still finds one).

#include <string>

#include "lobby/GameShared.h"
#include "state/GameHelper.h"
#include "state/records/EnergyData.h"
#include "state/records/GameHelperData.h"
#include "state/records/MoneyData.h"
#include "state/records/StageData.h"
#include "state/rules/EnergyManager.h"
#include "state/rules/HeroManager.h"
#include "state/rules/MoneyManager.h"
#include "state/rules/RecordAccess.h"
#include "state/rules/StageManager.h"

namespace battle {

inline StageManager* Stages() {
    records::Stage();
    return StageManager::CreateInstance();
}
inline HeroManager* Heroes() {
    records::Hero();
    return HeroManager::CreateInstance();
}
inline int HeroStat(HERO_DATA_TYPE type) {
    return Heroes()->GetHeroData(type);
}

// The floor's last digit, 10 for a floor ending in 0.
inline int LastDigit(int floor) {
    return floor % 10 == 0 ? 10 : floor % 10;
}
using gameshared::SoundOn;
inline bool FastMode() {
    return records::Energy()->bIsDouble;
}

}  // namespace battle
