// The busiest battle frame: a tenth floor at its last big-enemy wave with
// every enemy of the stage on the field (regular waves, the nine big waves),
// the heroes fighting and the backdrop scrolling. Target: under 0.17 ms per
// frame step in a Release build (1% of a 60 fps frame).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

#include "BenchSupport.h"
#include "battle/Game.h"
#include "battle/GameLogicManager.h"
#include "lobby/GameHelper.h"
#include "platform/core/Clock.h"
#include "platform/core/FileUtils.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/core/Values.h"
#include "platform/scene/Director.h"
#include "state/GameApp.h"
#include "state/records/GameHelperData.h"
#include "state/records/HeroData.h"
#include "state/rules/HeroManager.h"
#include "state/rules/StageManager.h"

namespace {

using benchsupport::SetStat;

constexpr float kFrame = 1.0f / 60;
constexpr int kMeasuredFrames = 120;  // 47 s to 49 s: the boss comes at 50 s

struct Figure {
    double ms = -1;
    double enemies = 0;
    ~Figure() {
        if (ms >= 0)
            std::printf("busiest battle frame (floor 10, last wave, %.0f enemies): %.4f ms per frame step "
                        "(target < 0.17 ms)\n",
                        enemies, ms);
    }
} g_figure;

// A new floor-10 battle stepped to just after its ninth big wave (47 s).
Game* OpenLastWave() {
    engine::Director* d = engine::Director::getInstance();
    d->reset();
    engine::Random::seed(7);
    StageManager::CreateInstance()->pStageData->nNowB = 10;
    GameHelper* helper = GameHelper::CreateInstance();
    helper->pGameHelperData->BATTLE_S_G = true;
    helper->pGameHelperData->bSound = false;
    // The heroes stand the whole stage; the knight's blow never kills, so
    // every enemy made stays in play until its walk ends.
    SetStat(HERO_DATA_M_HP, 100000000);
    SetStat(HERO_DATA_M_DEF, 100000);
    SetStat(HERO_DATA_M_ATK, 0);
    engine::Scene* scene = Game::CreateScene();
    d->runWithScene(scene);
    for (int i = 0; i < 47 * 60 + 10; ++i) d->step(kFrame);
    return benchsupport::GameOf(scene);
}

void BM_BusiestBattleFrame(benchmark::State& state) {
    benchsupport::InMemoryGame();

    engine::Director* d = engine::Director::getInstance();
    double seconds = 0;
    double enemySum = 0;
    long frames = 0;
    int left = 0;
    Game* game = nullptr;
    for (auto _ : state) {
        if (left == 0) {
            state.PauseTiming();
            game = OpenLastWave();
            left = kMeasuredFrames;
            state.ResumeTiming();
        }
        auto t0 = std::chrono::steady_clock::now();
        d->step(kFrame);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (game && game->arUndead) enemySum += static_cast<double>(game->arUndead->count());
        ++frames;
        --left;
    }
    if (frames > 0) {
        g_figure.ms = seconds * 1000 / static_cast<double>(frames);
        g_figure.enemies = enemySum / static_cast<double>(frames);
        state.counters["frame_ms"] = g_figure.ms;
        state.counters["enemies"] = g_figure.enemies;
    }
    d->reset();
}
BENCHMARK(BM_BusiestBattleFrame)->Unit(benchmark::kMicrosecond)->Iterations(4 * kMeasuredFrames);

}  // namespace
