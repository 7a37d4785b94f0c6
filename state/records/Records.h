#pragma once
// Every saved record of the game (created at launch in the order Energy, Money,
// Social, Level, GameHelper, Ad, CrossPromote, Hero, HeroSkill, Invest, Stage,
// Wizard, Knight).

#include "state/records/AdData.h"
#include "state/records/CrossPromoteData.h"
#include "state/records/EnergyData.h"
#include "state/records/GameHelperData.h"
#include "state/records/HeroData.h"
#include "state/records/HeroSkillData.h"
#include "state/records/InvestData.h"
#include "state/records/KnightData.h"
#include "state/records/LevelData.h"
#include "state/records/MoneyData.h"
#include "state/records/SocialData.h"
#include "state/records/StageData.h"
#include "state/records/WizardData.h"
