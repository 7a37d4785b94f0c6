// The busiest battle a player meets: floor 200 in the real game state, the
// enemy makers running (50 and more enemies on the field), the heroes
// killing (coins paid, damage numbers, particles), the wizard's ice magic
// cast every few seconds and a portal event every five, with the desktop
// host and the settings store on a real profile on disk. Each frame is
// stepped as the runner does (director, host, wall clock).
// Figures, in thread CPU time (what the frame thread itself spends, whatever
// else the machine runs): the mean frame step and the worst frame of every 60
// (the once-a-second tick falls in each window), and the disk syncs made on
// the frame thread while measuring.
// Targets: mean <= 0.05 ms, worst of 60 <= 0.2 ms, no sync on the frame thread.

#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "BenchSupport.h"
#include "BusyBattle.h"
#include "SyncCounter.h"
#include "battle/Game.h"
#include "battle/GameLogicManager.h"
#include "lobby/Intro.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/Values.h"
#include "platform/scene/Director.h"
#include "platform/visuals/Sprite.h"
#include "platform/visuals/Texture.h"
#include "state/GameApp.h"
#include "state/GameHelper.h"
#include "state/records/GameHelperData.h"
#include "state/records/MoneyData.h"
#include "state/records/StageData.h"
#include "state/records/WizardData.h"
#include "state/rules/MoneyManager.h"
#include "state/rules/StageManager.h"
#include "state/rules/WizardManager.h"

namespace {

using busybattle::kFrame;
using busybattle::kWarmFrames;
using busybattle::Play;
using busybattle::RunnerFrame;

constexpr int kMeasuredFrames = 20 * 60;  // 25 s to 45 s: the boss comes at 50 s

double ThreadMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1.0e6;
}

struct Figure {
    double meanMs = -1, worstMs = 0, worstOf60Ms = 0, enemies = 0, kills = 0;
    std::uint64_t frameSyncs = 0, allSyncs = 0;
    ~Figure() {
        if (meanMs < 0) return;
        std::printf(
            "busiest battle (floor 200, %.0f enemies on average, %.0f coins earned, host on disk), thread "
            "CPU: "
            "mean frame %.4f ms "
            "(target <= 0.05 ms); worst frame of 60 %.4f ms on average, %.4f ms at most (target <= 0.2 ms); "
            "%llu syncs on the frame thread (target 0), %llu in all\n",
            enemies, kills, meanMs, worstOf60Ms, worstMs, static_cast<unsigned long long>(frameSyncs),
            static_cast<unsigned long long>(allSyncs));
    }
} g_figure;

void BM_BusiestBattleFrame(benchmark::State& state) {
    busybattle::Profile profile;
    Game* g = busybattle::OpenFloor200(profile);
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
        const double t0 = ThreadMs();
        RunnerFrame(profile.host(), frame);
        ms.push_back(ThreadMs() - t0);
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
            worstSum +=
                *std::max_element(ms.begin() + static_cast<long>(i), ms.begin() + static_cast<long>(i + 60));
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

// The way into a battle after a relaunch: the lobby's floor view, the portal
// tapped, the party's walk and the switch, with nothing decoded before.
// Figures, in thread CPU time: the first battle frame of the process (cold:
// nothing of the battle ever built before) and the slowest first frame of all
// the entries, and the longest frame from the tap to one second into the
// battle. Target: <= 4 ms.
struct FirstFrameFigure {
    double coldMs = -1, firstMs = 0, worstMs = 0;
    ~FirstFrameFigure() {
        if (coldMs >= 0)
            std::printf(
                "first battle frame after a relaunch, thread CPU: %.3f ms cold (the process's first), %.3f "
                "ms "
                "at most over the entries; longest frame from the portal tap to 1 s into the battle: %.3f ms "
                "(target <= 4 ms)\n",
                coldMs, firstMs, worstMs);
    }
} g_firstFrame;

void BM_FirstBattleFrame(benchmark::State& state) {
    busybattle::Profile profile;
    engine::Director* d = engine::Director::getInstance();
    double cold = -1, first = 0, worst = 0;
    for (auto _ : state) {
        state.PauseTiming();
        d->reset();
        d->setContentScaleFactor(2.0f);
        engine::TextureCache::instance().removeAllTextures();
        engine::SpriteFrameCache::instance().purge();
        StageManager::CreateInstance()->pStageData->nNowB = 23;
        GameHelper* helper = records::Helper();
        helper->pGameHelperData->INTRO_G = true;
        helper->bLobbyVisited = true;
        d->runWithScene(Intro::CreateScene());
        for (int i = 0; i < 120; ++i) d->step(kFrame);
        Intro* intro = nullptr;
        for (engine::Node* c : d->getRunningScene()->getChildren())
            if ((intro = dynamic_cast<Intro*>(c))) break;
        state.ResumeTiming();
        if (!intro) {
            state.SkipWithError("no lobby");
            return;
        }
        const double t0 = ThreadMs();
        intro->GoRealGameStart();  // the portal tap's frame
        double longest = ThreadMs() - t0;
        engine::Scene* lobby = d->getRunningScene();
        bool inBattle = false;
        int battleFrames = 0;
        for (int i = 0; i < 10 * 60 && battleFrames < 60; ++i) {
            // The walk lasts 2.5 s of real time for a player: the loaders
            // are done long before it ends (frames here come much faster).
            engine::TextureCache::instance().waitForPreloads();
            const double f0 = ThreadMs();
            d->step(kFrame);
            const double ms = ThreadMs() - f0;
            longest = std::max(longest, ms);
            if (!inBattle && d->getRunningScene() != lobby) {
                inBattle = true;
                if (cold < 0) cold = ms;
                first = std::max(first, ms);
            }
            if (inBattle) ++battleFrames;
        }
        worst = std::max(worst, longest);
    }
    g_firstFrame.coldMs = cold;
    g_firstFrame.firstMs = first;
    g_firstFrame.worstMs = worst;
    state.counters["cold_first_ms"] = cold;
    state.counters["first_ms"] = first;
    state.counters["worst_ms"] = worst;
    d->reset();
}
BENCHMARK(BM_FirstBattleFrame)->Unit(benchmark::kMillisecond)->Iterations(5);
// After the first entry: the process is cold for that one.
BENCHMARK(BM_BusiestBattleFrame)->Unit(benchmark::kMicrosecond)->Iterations(kMeasuredFrames);

}  // namespace
