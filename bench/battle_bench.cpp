// The busiest battle a player meets: floor 200 in the real game state, the
// enemy makers running (50 and more enemies on the field), the heroes
// killing (coins paid, damage numbers, particles), the wizard's ice magic
// cast every few seconds and a portal event every five, with the desktop
// host and the settings store on a real profile on disk. Each frame is
// stepped as the runner does (director, host, wall clock).
// Figures: the mean frame step and the worst frame of every 60 (the
// once-a-second tick falls in each window), and the disk syncs made on the
// frame thread while measuring.
// Targets: mean <= 0.05 ms, worst of 60 <= 0.2 ms, no sync on the frame thread.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "BenchSupport.h"
#include "SyncCounter.h"
#include "battle/Game.h"
#include "battle/GameLogicManager.h"
#include "lobby/GameHelper.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/Values.h"
#include "platform/scene/Director.h"
#include "state/GameApp.h"
#include "state/records/GameHelperData.h"
#include "state/records/MoneyData.h"
#include "state/records/StageData.h"
#include "state/records/WizardData.h"
#include "state/rules/MoneyManager.h"
#include "state/rules/StageManager.h"
#include "state/rules/WizardManager.h"

namespace {

using benchsupport::SetStat;

constexpr float kFrame = 1.0f / 60;
constexpr int kWarmFrames = 25 * 60;      // the field fills up
constexpr int kMeasuredFrames = 20 * 60;  // 25 s to 45 s: the boss comes at 50 s

struct Figure {
    double meanMs = -1, worstMs = 0, worstOf60Ms = 0, enemies = 0, kills = 0;
    std::uint64_t frameSyncs = 0, allSyncs = 0;
    ~Figure() {
        if (meanMs < 0) return;
        std::printf("busiest battle (floor 200, %.0f enemies on average, %.0f coins earned, host on disk): mean frame %.4f ms "
                    "(target <= 0.05 ms); worst frame of 60 %.4f ms on average, %.4f ms at most (target <= 0.2 ms); "
                    "%llu syncs on the frame thread (target 0), %llu in all\n",
                    enemies, kills, meanMs, worstOf60Ms, worstMs, static_cast<unsigned long long>(frameSyncs),
                    static_cast<unsigned long long>(allSyncs));
    }
} g_figure;

class Profile : public benchsupport::ScratchProfile {
  public:
    Profile() : ScratchProfile("ef_battle_bench_") {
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
void RunnerFrame(engine::DesktopHost& host, long frame) {
    engine::Director::getInstance()->step(kFrame);
    host.update(kFrame);
    if (frame % 60 == 59) engine::WallClock::advance(1);
}

// The player's hand and a crowded floor: the enemy maker called three more
// times a second, the magic every 3 s, a portal event (the guard dog) every
// 5 s, the heroes kept standing.
void Play(Game* g, long frame) {
    if (!g) return;
    if (g->pLogic) {
        g->pLogic->fHP = 1.0e9f;
        g->pLogic->fMP = 100000;
    }
    if (frame % 20 == 0) g->MakeUndead(0);
    if (frame % 180 == 0) g->MakeMagic();
    if (frame % 300 == 150) g->StartPortalEvent(5, engine::Vec2(200, 330), engine::Size(60, 60));
}

Game* OpenFloor200(Profile& profile) {
    engine::Director* d = engine::Director::getInstance();
    d->reset();
    engine::Random::seed(7);
    StageManager::CreateInstance()->pStageData->nNowB = 200;
    WizardManager::CreateInstance()->pWizardData->nSelectMagic = 4;  // ice
    GameHelper* helper = GameHelper::CreateInstance();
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

void BM_BusiestBattleFrame(benchmark::State& state) {
    Profile profile;
    Game* g = OpenFloor200(profile);
    if (!g) {
        state.SkipWithError("no battle layer");
        return;
    }
    MoneyData* money = MoneyManager::CreateInstance()->pMoneyData;
    std::vector<double> ms;
    ms.reserve(kMeasuredFrames);
    double enemySum = 0;
    const double coins0 = money->nCoin;
    const std::uint64_t here0 = syncs::OnThisThread(), all0 = syncs::Total();
    long frame = kWarmFrames;
    for (auto _ : state) {
        Play(g, frame);
        auto t0 = std::chrono::steady_clock::now();
        RunnerFrame(profile.host(), frame);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        if (g->arUndead) enemySum += static_cast<double>(g->arUndead->count());
        ++frame;
        engine::LogCapture::instance().clear();
    }
    g_figure.frameSyncs = syncs::OnThisThread() - here0;
    g_figure.allSyncs = syncs::Total() - all0;
    if (!ms.empty()) {
        double sum = 0, worstSum = 0;
        int windows = 0;
        for (std::size_t i = 0; i < ms.size(); ++i) sum += ms[i];
        for (std::size_t i = 0; i + 60 <= ms.size(); i += 60, ++windows)
            worstSum += *std::max_element(ms.begin() + static_cast<long>(i), ms.begin() + static_cast<long>(i + 60));
        g_figure.meanMs = sum / static_cast<double>(ms.size());
        g_figure.worstMs = *std::max_element(ms.begin(), ms.end());
        g_figure.worstOf60Ms = windows ? worstSum / windows : g_figure.worstMs;
        g_figure.enemies = enemySum / static_cast<double>(ms.size());
        g_figure.kills = money->nCoin > coins0 ? money->nCoin - coins0 : 0;
        state.counters["mean_ms"] = g_figure.meanMs;
        state.counters["worst60_ms"] = g_figure.worstOf60Ms;
        state.counters["enemies"] = g_figure.enemies;
        state.counters["frame_syncs"] = static_cast<double>(g_figure.frameSyncs);
    }
}
BENCHMARK(BM_BusiestBattleFrame)->Unit(benchmark::kMicrosecond)->Iterations(kMeasuredFrames);

}  // namespace
