// Bodies of battle-layer operations that are not built yet. Each does only
// what it can; the code that builds the real operation deletes its block here.

#include <string>
#include <vector>

#include "battle/Game.h"
#include "battle/GameLogicManager.h"
#include "platform/scene/Touch.h"

// Seam: OnBackKey, not built yet.
void Game::OnBackKey() {}

// Seam: SetScheduler, not built yet.
void Game::SetScheduler() {}

// Seam: FirstStart, not built yet.
void Game::FirstStart() {}

// Seam: GetStartGameFlag, not built yet.
bool Game::GetStartGameFlag() { return false; }

// Seam: CreateTopLayer, not built yet.
void Game::CreateTopLayer() {}

// Seam: CreateStoryLayer, not built yet.
void Game::CreateStoryLayer() {}

// Seam: CreateMainBtnLayer, not built yet.
void Game::CreateMainBtnLayer() {}

// Seam: CreateStory, not built yet.
void Game::CreateStory(const std::string&, int) {}

// Seam: CloseMainBtn, not built yet.
void Game::CloseMainBtn() {}

// Seam: ReleseBuyBusy, not built yet.
void Game::ReleseBuyBusy() {}

// Seam: ShowCommandWindow, not built yet.
void Game::ShowCommandWindow() {}

// Seam: ShowSkill, not built yet.
void Game::ShowSkill() {}

// Seam: IsZmobieHere, not built yet.
bool Game::IsZmobieHere() { return false; }

// Seam: UpdateCounter, not built yet.
void Game::UpdateCounter() {}

// Seam: MUpdateDia, not built yet.
void Game::MUpdateDia(float) {}

// Seam: GodAttack, not built yet.
void Game::GodAttack() {}

// Seam: ObjctMoveFinished, not built yet.
void Game::ObjctMoveFinished(engine::Node*) {}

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

// Seam: updateGame, not built yet.
void Game::updateGame(float) {}

// Seam: UndeadEnble, not built yet.
void Game::UndeadEnble(engine::Node*) {}

// Seam: UndeadFireDone, not built yet.
void Game::UndeadFireDone(engine::Node*) {}

// Seam: UndeadFinished, not built yet.
void Game::UndeadFinished(engine::Node*) {}

// Seam: UndeadFinished2, not built yet.
void Game::UndeadFinished2(engine::Node*) {}

// Seam: ObjctDieMoveFinished, not built yet.
void Game::ObjctDieMoveFinished(engine::Node*) {}

// Seam: RealBossFinished, not built yet.
void Game::RealBossFinished(engine::Node*) {}

// Seam: LahelMoveFinished, not built yet.
void Game::LahelMoveFinished(engine::Node*) {}

// Seam: ShotBowDone, not built yet.
void Game::ShotBowDone(engine::Node*) {}

// Seam: CreateBg, not built yet.
void Game::CreateBg() {}

// Seam: StartBg, not built yet.
void Game::StartBg(engine::Node*) {}

// Seam: StopBg, not built yet.
void Game::StopBg(engine::Node*) {}

// Seam: BossRun, not built yet.
void Game::BossRun(float) {}

// Seam: GameControll, not built yet.
void Game::GameControll(float) {}

// Seam: MakeUndead, not built yet.
void Game::MakeUndead(float) {}

// Seam: MakePrevUndead, not built yet.
void Game::MakePrevUndead(float) {}

// Seam: MakeBigUndead, not built yet.
void Game::MakeBigUndead(float) {}

// Seam: MakeBigUndeadReal, not built yet.
void Game::MakeBigUndeadReal(float) {}

// Seam: MakeBoss, not built yet.
void Game::MakeBoss() {}

// Seam: BossBattle, not built yet.
void Game::BossBattle(engine::Node*) {}

// Seam: CreateBoss, not built yet.
void Game::CreateBoss() {}

// Seam: MatchBoss, not built yet.
void Game::MatchBoss() {}

// Seam: StartPetAttack, not built yet.
void Game::StartPetAttack() {}

// Seam: PetAttack, not built yet.
void Game::PetAttack() {}

// Seam: HeroBow, not built yet.
void Game::HeroBow() {}

// Seam: HeroJump, not built yet.
void Game::HeroJump() {}

// Seam: ShotBow, not built yet.
void Game::ShotBow(engine::Node*) {}

// Seam: AfterShotBow, not built yet.
void Game::AfterShotBow(engine::Node*) {}

// Seam: MakeBShow, not built yet.
void Game::MakeBShow() {}

// Seam: ShowBossGuide, not built yet.
void Game::ShowBossGuide() {}

// Seam: MakeClearGuide, not built yet.
void Game::MakeClearGuide() {}

// Seam: MakeHero, not built yet.
void Game::MakeHero() {}

// Seam: MakeMiniManHero, not built yet.
void Game::MakeMiniManHero() {}

// Seam: MakeMiniWoManHero, not built yet.
void Game::MakeMiniWoManHero() {}

// Seam: HeroSetDefaultLocation, not built yet.
void Game::HeroSetDefaultLocation() {}

// Seam: HeroWalk, not built yet.
void Game::HeroWalk() {}

// Seam: HeroinWalk, not built yet.
void Game::HeroinWalk() {}

// Seam: HealAction, not built yet.
void Game::HealAction() {}

// Seam: God_Skill_Zombie_Stop, not built yet.
void Game::God_Skill_Zombie_Stop() {}

// Seam: God_Skill_Zombie_Release, not built yet.
void Game::God_Skill_Zombie_Release() {}

// Seam: TouchDelay, not built yet.
void Game::TouchDelay(float) {}

// Seam: StartAdventure, not built yet.
void Game::StartAdventure(float) {}

// Seam: MakeHPMP, not built yet.
void Game::MakeHPMP() {}

// Seam: UpdateHP, not built yet.
void Game::UpdateHP() {}

// Seam: UpdateMP, not built yet.
void Game::UpdateMP() {}

// Seam: ChargeMP, not built yet.
void Game::ChargeMP(float) {}

// Seam: ManaRecoverCallBack, not built yet.
void Game::ManaRecoverCallBack(engine::RefObject*) {}

// Seam: UseMP, not built yet.
void Game::UseMP(bool) {}

// Seam: ChargeHP, not built yet.
void Game::ChargeHP(int) {}

// Seam: UseHP, not built yet.
void Game::UseHP(int) {}

// Seam: HealMagicReal, not built yet.
void Game::HealMagicReal(engine::Node*) {}

// Seam: MMPCrash, not built yet.
void Game::MMPCrash(float) {}

// Seam: MKnightHPCrash, not built yet.
void Game::MKnightHPCrash(float) {}

// Seam: ShowWarningNeedMP, not built yet.
void Game::ShowWarningNeedMP() {}

// Seam: SetUseMPLabel, not built yet.
void Game::SetUseMPLabel(engine::MenuItem*) {}

// Seam: CreateBattleBtn, not built yet.
void Game::CreateBattleBtn() {}

// Seam: EnableBtn, not built yet.
void Game::EnableBtn(float) {}

// Seam: MakeCoolTimeCover, not built yet.
void Game::MakeCoolTimeCover(engine::MenuItem*, float) {}

// Seam: ShortATKCallBack, not built yet.
void Game::ShortATKCallBack(engine::RefObject*) {}

// Seam: LongATKCallBack, not built yet.
void Game::LongATKCallBack(engine::RefObject*) {}

// Seam: HealCallBack, not built yet.
void Game::HealCallBack(engine::RefObject*) {}

// Seam: AttackCallBack, not built yet.
void Game::AttackCallBack(engine::RefObject*) {}

// Seam: ShortATKDone, not built yet.
void Game::ShortATKDone(float) {}

// Seam: LongATKDone, not built yet.
void Game::LongATKDone(float) {}

// Seam: HealDone, not built yet.
void Game::HealDone(float) {}

// Seam: AttackDone, not built yet.
void Game::AttackDone(float) {}

// Seam: firstBtnGuide, not built yet.
void Game::firstBtnGuide(float) {}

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
