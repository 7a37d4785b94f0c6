#pragma once
// Every saved record of the game (created at launch in the order Energy, Money,
// Social, Level, GameHelper, Ad, CrossPromote, Hero, HeroSkill, Invest, Stage,
// Wizard, Knight).

#include "state/AdData.h"
#include "state/CrossPromoteData.h"
#include "state/EnergyData.h"
#include "state/GameHelperData.h"
#include "state/HeroData.h"
#include "state/HeroSkillData.h"
#include "state/InvestData.h"
#include "state/KnightData.h"
#include "state/LevelData.h"
#include "state/MoneyData.h"
#include "state/SocialData.h"
#include "state/StageData.h"
#include "state/WizardData.h"
