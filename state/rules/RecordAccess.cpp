/*
 * Gives access to the managers' records by passing a member pointer to Loaded, which takes the
 * manager type from it and binds a record on first use. The managers keep ownership, so a returned
 * pointer must not be deleted, nor kept across a BindData that replaces the record.
 */
#include "state/rules/RecordAccess.h"

#include "state/records/Records.h"
#include "state/rules/EnergyManager.h"
#include "state/rules/HeroManager.h"
#include "state/rules/HeroSkillManager.h"
#include "state/rules/InvestManager.h"
#include "state/rules/KnightManager.h"
#include "state/rules/LevelManager.h"
#include "state/rules/MoneyManager.h"
#include "state/rules/StageManager.h"
#include "state/rules/WizardManager.h"

namespace records {

EnergyData* Energy() {
    return Loaded(&EnergyManager::pEnergyData);
}
MoneyData* Money() {
    return Loaded(&MoneyManager::pMoneyData);
}
StageData* Stage() {
    return Loaded(&StageManager::pStageData);
}
KnightData* Knight() {
    return Loaded(&KnightManager::pKnightData);
}
WizardData* Wizard() {
    return Loaded(&WizardManager::pWizardData);
}
HeroData* Hero() {
    return Loaded(&HeroManager::pHeroData);
}
HeroSkillData* HeroSkill() {
    return Loaded(&HeroSkillManager::pHeroSkillData);
}
InvestData* Invest() {
    return Loaded(&InvestManager::pInvestData);
}
LevelData* Level() {
    return Loaded(&LevelManager::pLevelData);
}

// Needs no null check, because Stage binds a record before returning.
int Floor() {
    return Stage()->nNowB;
}

int KnightFormStored() {
    return Knight()->nSelectKnight;
}

// A stored 0 or 9 reads as 1; the record itself is not corrected.
int KnightForm() {
    const int form = KnightFormStored();
    return form >= 1 && form <= 8 ? form : 1;
}

}  // namespace records
