#pragma once
// One way to each saved record that a rules manager holds. One rule for a
// record not loaded yet (a screen opened before the launch set-up, as tests
// and tools do): its manager is made and the record bound and loaded from the
// store (BindData(nullptr)), so a reader always gets one. The launch set-up
// (GameApp::InitMangerAll) loads every record first in the game itself.
//
// The records of the online services (Social, Ad, CrossPromote) are reached
// through ServiceAccess, the "GameHelper" record through the game helper.

class EnergyData;
class HeroData;
class HeroSkillData;
class InvestData;
class KnightData;
class LevelData;
class MoneyData;
class StageData;
class WizardData;

namespace records {

EnergyData* Energy();
MoneyData* Money();
StageData* Stage();
KnightData* Knight();
WizardData* Wizard();
HeroData* Hero();
HeroSkillData* HeroSkill();
InvestData* Invest();
LevelData* Level();

// The current floor, StageData "nNowB".
int Floor();

// KnightData "nSelectKnight" as stored, and as a knight form 1..8 (1 for any
// other value).
int KnightFormStored();
int KnightForm();

// The manager's record, bound and loaded when it has none yet: the one rule
// above, for every accessor (the services' too).
template <class Manager, class Record>
Record* Loaded(Record* Manager::*record) {
    Manager* m = Manager::CreateInstance();
    if (!(m->*record)) m->BindData(nullptr);
    return m->*record;
}

}  // namespace records
