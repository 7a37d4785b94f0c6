#pragma once
// The busiest battle a player meets, shared by the frame and render
// benchmarks: floor 200 in the real game state with the desktop host and the
// settings store on a scratch profile on disk, stepped as the runner does.

#include "BenchSupport.h"
#include "battle/Game.h"
#include "battle/GameLogicManager.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/Values.h"
#include "platform/scene/Director.h"
#include "state/GameApp.h"
#include "state/GameHelper.h"
#include "state/records/GameHelperData.h"
#include "state/records/StageData.h"
#include "state/records/WizardData.h"
#include "state/rules/StageManager.h"
#include "state/rules/WizardManager.h"

namespace busybattle {

using benchsupport::SetStat;

constexpr float kFrame = 1.0f / 60;
constexpr int kWarmFrames = 25 * 60;  // the field fills up

class Profile : public benchsupport::ScratchProfile {
  public:
    Profile() : ScratchProfile("ef_busy_battle_") {
        engine::LogCapture::instance().setEcho(false);
        engine::WallClock::set(benchsupport::kNow);
        benchsupport::UseBuildResources();
        host_ = &CreateHost();
        host_->loadTextTable(EF_SOURCE_DIR "/assets/texts/en.json");
        Install();
        GameApp::InitMangerAll();
    }
    engine::DesktopHost& host() { return *host_; }

  private:
    engine::DesktopHost* host_ = nullptr;
};

// One frame as the runner steps it.
inline void RunnerFrame(engine::DesktopHost& host, long frame) {
    engine::Director::getInstance()->step(kFrame);
    host.update(kFrame);
    if (frame % 60 == 59) engine::WallClock::advance(1);
}

// The player's hand and a crowded floor: the enemy maker called three more
// times a second, the magic every 3 s, a portal event (the guard dog) every
// 5 s, the heroes kept standing.
inline void Play(Game* g, long frame) {
    if (!g) return;
    if (g->pLogic) {
        g->pLogic->fHP = 1.0e9f;
        g->pLogic->fMP = 100000;
    }
    if (frame % 20 == 0) g->MakeUndead(0);
    if (frame % 180 == 0) g->MakeMagic();
    if (frame % 300 == 150) g->StartPortalEvent(5, engine::Vec2(200, 330), engine::Size(60, 60));
}

// A floor-200 battle played for kWarmFrames.
inline Game* OpenFloor200(Profile& profile) {
    engine::Director* d = engine::Director::getInstance();
    d->reset();
    d->setContentScaleFactor(2.0f);  // as the game's launch sets it
    engine::Random::seed(7);
    StageManager::CreateInstance()->pStageData->nNowB = 200;
    WizardManager::CreateInstance()->pWizardData->nSelectMagic = 4;  // ice
    GameHelper* helper = records::Helper();
    helper->pGameHelperData->BATTLE_S_G = true;
    helper->pGameHelperData->bSound = false;
    SetStat(HERO_DATA_M_HP, 100000000);
    SetStat(HERO_DATA_M_DEF, 100000);
    SetStat(HERO_DATA_MP, 100000);
    engine::Scene* scene = Game::CreateScene();
    d->runWithScene(scene);
    Game* g = benchsupport::GameOf(scene);
    for (long i = 0; i < kWarmFrames; ++i) {
        Play(g, i);
        RunnerFrame(profile.host(), i);
    }
    return g;
}

}  // namespace busybattle
