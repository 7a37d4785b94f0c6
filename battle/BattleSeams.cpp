// Bodies of battle-layer operations that are not built yet. Each does only
// what it can; the code that builds the real operation deletes its block here.

#include <string>
#include <vector>

#include "battle/Game.h"
#include "battle/GameLogicManager.h"
#include "lobby/GameHelper.h"
#include "platform/visuals/Animation.h"
#include "state/records/WizardData.h"
#include "state/rules/WizardManager.h"
#include "platform/scene/Touch.h"

