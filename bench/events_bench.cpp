// The busiest battle frame with a mass event running: a full tenth-floor wave
// (nine big enemies, the dark girl and small undead) under the black hole and
// the god's waves, with the wizard's comets in flight. Target: under 0.17 ms
// a frame step in a Release build.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "BenchSupport.h"
#include "battle/Game.h"
#include "battle/GameLogicManager.h"
#include "battle/UndeadItem.h"
#include "platform/core/Clock.h"
#include "platform/core/FileUtils.h"
#include "platform/core/HostBridge.h"
#include "platform/core/Log.h"
#include "platform/core/Ref.h"
#include "platform/core/Settings.h"
#include "platform/core/Values.h"
#include "platform/desktop/DesktopHost.h"
#include "platform/scene/Director.h"
#include "platform/visuals/Sprite.h"
#include "state/Commons.h"
#include "state/GameApp.h"
#include "state/records/StageData.h"
#include "state/records/WizardData.h"
#include "state/rules/StageManager.h"
#include "state/rules/WizardManager.h"

namespace {

struct Figure {
    double ms = -1;
    ~Figure() {
        if (ms >= 0)
            std::printf("battle frame with a mass event: %.4f ms per 1/60 s frame step (target < 0.17 ms)\n",
                        ms);
    }
} g_figure;

class Profile : public benchsupport::ScratchProfile {
  public:
    Profile() : ScratchProfile("ef_events_bench_") {
        engine::LogCapture::instance().setEcho(false);
        engine::WallClock::set(benchsupport::kNow);
        engine::Random::seed(7);
        benchsupport::UseBuildResources();
        CreateHost();
        Install();
        GameApp::InitMangerAll();
        StageManager::CreateInstance()->pStageData->nNowB = 10;
        WizardManager::CreateInstance()->pWizardData->nSelectMagic = 6;
    }
};

void AddEnemy(Game* g, int id, int kind, float x) {
    auto* u = new UndeadItem();
    u->nID = id;
    u->nType = kind;
    u->nMaxHP = u->nHP = 1000000000;
    u->strName = kind == UNDEAD_BLACK_GIRL ? "BlackGirl"
                 : kind >= UNDEAD_BIG      ? "Big_Undead1_1_1"
                                           : "Undead1_1_1";
    g->arUndead->addObject(u);
    u->release();
    engine::Sprite* s = Commons::CreateSprite(u->strName + "_01.png");
    s->setAnchorPoint(engine::Vec2(0, 0));
    s->setPosition(engine::Vec2(x, 328));
    g->addChild(s, 4, id + kTagUndeadBase);
}

// The battle, built once for the process: the benchmark library calls the
// body several times, and each call goes on with the same battle.
struct Battle {
    Profile profile;
    Game* g = nullptr;
    int id = 500;
    long frames = 0;

    Battle() {
        engine::Director* d = engine::Director::getInstance();
        d->reset();
        engine::Scene* scene = Game::CreateScene();
        d->runWithScene(scene);
        g = dynamic_cast<Game*>(scene->getChildren().front());
        g->unscheduleAllSelectors();
        g->bPause = false;
        g->resumeSchedulerAndActions();
        g->arUndead->removeAllObjects();
        TopUp();
        d->step(1.0f / 60);
    }

    // The full wave: nine big, the dark girl, eight small; those the events
    // take away come back at every renewal.
    void TopUp() {
        int big = 0, small = 0, girl = 0;
        for (engine::RefObject* o : g->arUndead->items())
            if (auto* u = dynamic_cast<UndeadItem*>(o)) {
                u->bActive = u->bObjectReady = true;
                (u->nType == UNDEAD_BIG ? big : u->nType == UNDEAD_BLACK_GIRL ? girl : small)++;
            }
        for (; big < 9; ++big) AddEnemy(g, id++, UNDEAD_BIG, 120 + 28.0f * static_cast<float>(big));
        if (!girl) AddEnemy(g, id++, UNDEAD_BLACK_GIRL, 330);
        for (; small < 8; ++small) AddEnemy(g, id++, 1 + small % 3, 140 + 30.0f * static_cast<float>(small));
    }

    // Keeps a mass event and the comets going.
    void Renew() {
        // The heroes stand for the whole run (a defeat would end the battle).
        g->pLogic->fHP = 1.0e9f;
        g->bUsedBlackHole = g->bUsedGod = false;
        g->MBlackHole();
        g->MGod();
        g->MakeMagic();
        TopUp();
    }
};

void BM_MassEventFrame(benchmark::State& state) {
    static Battle* battle = new Battle();  // lives until the process ends
    engine::Director* d = engine::Director::getInstance();
    Game* g = battle->g;
    double seconds = 0;
    for (auto _ : state) {
        if (battle->frames % 240 == 0) battle->Renew();
        // Past the banner: the events' figures and timers run.
        if (battle->frames % 240 == 0) d->step(1.7f);
        auto t0 = std::chrono::steady_clock::now();
        d->step(1.0f / 60);
        g->updateGame(1.0f / 60);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        ++battle->frames;
    }
    state.counters["enemies"] = static_cast<double>(g->arUndead->count());
    state.counters["objects"] = static_cast<double>(g->arAttack->count());
    state.counters["frame_ms"] = benchmark::Counter(seconds * 1000, benchmark::Counter::kAvgIterations);
    if (state.iterations() > 0) g_figure.ms = seconds * 1000 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_MassEventFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
