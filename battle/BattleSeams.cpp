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

// Seam: MakeMPotal, not built yet.
void Game::MakeMPotal(const engine::Vec2&, const engine::Size&) {}

// Seam: DoingMPotal, not built yet.
void Game::DoingMPotal(engine::RefObject*) {}

// Seam: MakeMagic, not built yet.
void Game::MakeMagic() {}

// Seam: ChangeGameSpeed, not built yet.
void Game::ChangeGameSpeed() {}

// Seam: MCurseMP, not built yet.
void Game::MCurseMP() {}

// Seam: MCurseHP, not built yet.
void Game::MCurseHP() {}

// Seam: MGetDia, not built yet.
void Game::MGetDia() {}

// Seam: IsUFO_Mode, not built yet.
bool Game::IsUFO_Mode() { return false; }

// Seam: ChangeEnemySize, not built yet.
void Game::ChangeEnemySize(float) {}

// Seam: CreateMiniManBattleBtn, not built yet.
void Game::CreateMiniManBattleBtn() {}

// Seam: CreateMiniWoManBattleBtn, not built yet.
void Game::CreateMiniWoManBattleBtn() {}

// Seam: CreateSucessCounter, not built yet.
void Game::CreateSucessCounter() {}

// Seam: SetSchedulerM, not built yet.
void Game::SetSchedulerM() {}

// Seam: SetSchedulerW, not built yet.
void Game::SetSchedulerW() {}

// Seam: MakeUndeadM, not built yet.
void Game::MakeUndeadM(float) {}

// Seam: MakeUndeadW, not built yet.
void Game::MakeUndeadW(float) {}

// Seam: Start_mini_game_flag, not built yet.
void Game::Start_mini_game_flag(float) {}

// Seam: GameHelper::KnightAniShortAtk, the knight's frame table is not built yet.
void GameHelper::KnightAniShortAtk(engine::Animation*) {}

// Seam: GameHelper::WizardAniHeal, the two heal frames of the selected form.
void GameHelper::WizardAniHeal(engine::Animation* animation) {
    if (!animation) return;
    WizardManager* wizards = WizardManager::pWizardManagerInstance_;
    const int form = wizards && wizards->pWizardData ? wizards->pWizardData->nSelectMagic : 1;
    const std::string base = "F" + std::to_string(form) + "_woman_heal_";
    animation->addSpriteFrameWithFileName(base + "1.png");
    animation->addSpriteFrameWithFileName(base + "2.png");
}
