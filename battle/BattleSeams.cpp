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

// Seam: OnBackKey, not built yet.
void Game::OnBackKey() {}

// Seam: GameClear, not built yet.
void Game::GameClear() {}

// Seam: GoBackMain, not built yet.
void Game::GoBackMain(engine::Node*) {}

// Seam: GoBack, not built yet.
void Game::GoBack(float) {}

// Seam: MakeKey, not built yet.
void Game::MakeKey(const engine::Vec2&) {}

// Seam: UndeadRealBossFinished, not built yet.
void Game::UndeadRealBossFinished(engine::Node*) {}

// Seam: BackBack, not built yet.
void Game::BackBack(bool) {}

// Seam: GoBackFail, not built yet.
void Game::GoBackFail(float) {}

// Seam: GameOver_Delay_For_Screen, not built yet.
void Game::GameOver_Delay_For_Screen(float) {}

// Seam: GameOverMake, not built yet.
void Game::GameOverMake() {}

// Seam: MakeGameOver, not built yet.
void Game::MakeGameOver() {}

// Seam: GoGameOver, not built yet.
void Game::GoGameOver(float) {}

// Seam: LastUndeadTalk, not built yet.
void Game::LastUndeadTalk(engine::Node*) {}

// Seam: FieldGuideClose, not built yet.
void Game::FieldGuideClose(engine::RefObject*) {}

// Seam: CreateGameOver, not built yet.
void Game::CreateGameOver() {}

// Seam: ShowPercent, not built yet.
void Game::ShowPercent() {}

// Seam: ScreenCapture, not built yet.
void Game::ScreenCapture() {}

// Seam: CreatePostBtn, not built yet.
void Game::CreatePostBtn(float) {}

// Seam: PostingCallback, not built yet.
void Game::PostingCallback(engine::RefObject*) {}

// Seam: PercentClose, not built yet.
void Game::PercentClose(engine::RefObject*) {}

// Seam: BestEffect, not built yet.
void Game::BestEffect() {}

// Seam: GameOverShowAd, not built yet.
void Game::GameOverShowAd() {}

// Seam: EnableMasic, not built yet.
void Game::EnableMasic() {}

// Seam: ShowBigTalk, not built yet.
void Game::ShowBigTalk(const std::string&, int) {}

// Seam: CloseBigTalk, not built yet.
void Game::CloseBigTalk(engine::RefObject*) {}

// Seam: ShowSmallTalk, not built yet.
void Game::ShowSmallTalk(engine::Node*, const std::string&, int, float) {}

// Seam: ShowMiddleTalk, not built yet.
void Game::ShowMiddleTalk(engine::Node*, const std::string&, int, float) {}

// Seam: BattleStory1, not built yet.
void Game::BattleStory1(float) {}

// Seam: BattleStoryCheck, not built yet.
void Game::BattleStoryCheck(float) {}

// Seam: BattleStory2, not built yet.
void Game::BattleStory2() {}

// Seam: BattleStory3, not built yet.
void Game::BattleStory3(float) {}

// Seam: BattleEndStory1, not built yet.
void Game::BattleEndStory1(float) {}

// Seam: BattleEndStoryCheck, not built yet.
void Game::BattleEndStoryCheck(float) {}

// Seam: BattleEndStory2, not built yet.
void Game::BattleEndStory2(float) {}

// Seam: DisapearBoss, not built yet.
void Game::DisapearBoss() {}

// Seam: NormalWomanTalk, not built yet.
void Game::NormalWomanTalk(float) {}

// Seam: NormalManTalk, not built yet.
void Game::NormalManTalk(float) {}

// Seam: TalkNormal, not built yet.
void Game::TalkNormal() {}

// Seam: ShowTalk, not built yet.
void Game::ShowTalk(const std::string&) {}

// Seam: CloseTalk, not built yet.
void Game::CloseTalk() {}

// Seam: GamePauseAll, not built yet.
void Game::GamePauseAll() {}

// Seam: GameResumeAll, not built yet.
void Game::GameResumeAll() {}

// Seam: OpenPause, not built yet.
void Game::OpenPause() {}

// Seam: GamePause, not built yet.
void Game::GamePause() {}

// Seam: FieldGuide, not built yet.
void Game::FieldGuide(bool, bool, const std::string&, int) {}

// Seam: ShowPopup, not built yet.
void Game::ShowPopup(const std::string&) {}

// Seam: PopupClose, not built yet.
void Game::PopupClose(engine::RefObject*) {}

// Seam: AndroidGamePopup, not built yet.
void Game::AndroidGamePopup() {}

// Seam: AndroidGameClose, not built yet.
void Game::AndroidGameClose(engine::RefObject*) {}

// Seam: GoAchieve, not built yet.
void Game::GoAchieve(engine::RefObject*) {}

// Seam: GoRank, not built yet.
void Game::GoRank(engine::RefObject*) {}

// Seam: GoGoogleLogInOut, not built yet.
void Game::GoGoogleLogInOut(engine::RefObject*) {}

// Seam: AndroidGameClosePopup, not built yet.
void Game::AndroidGameClosePopup() {}

// Seam: GoFinishClose, not built yet.
void Game::GoFinishClose(engine::RefObject*) {}

// Seam: AndroidGameClose2, not built yet.
void Game::AndroidGameClose2(engine::RefObject*) {}

// Seam: GoClosePopup, not built yet.
void Game::GoClosePopup(engine::RefObject*) {}

// Seam: GameResume, not built yet.
void Game::GameResume(engine::RefObject*) {}

// Seam: PauseCheck, not built yet.
void Game::PauseCheck(float) {}

// Seam: GoMain, not built yet.
void Game::GoMain(engine::RefObject*) {}

// Seam: GoReview, not built yet.
void Game::GoReview(engine::RefObject*) {}

// Seam: DoneReview, not built yet.
void Game::DoneReview(engine::RefObject*) {}

// Seam: ShowHealGuide, not built yet.
void Game::ShowHealGuide() {}

// Seam: GoBackRealMain, not built yet.
void Game::GoBackRealMain() {}

// Seam: KeyGuide, not built yet.
void Game::KeyGuide() {}

// Seam: KeyGuideReal, not built yet.
void Game::KeyGuideReal() {}

// Seam: ClearMemory, not built yet.
void Game::ClearMemory() {}

