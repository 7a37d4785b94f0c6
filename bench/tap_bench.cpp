// What one tap costs the frame thread: the tap's handling and the frame after
// it, in thread CPU time, on the real game state with the desktop host and the
// settings store on disk, the screen's images preloaded as in play (the
// loaders are done: a player's frames come 1/60 s apart).
// Figures: opening the pause panel in a battle (target <= 2 ms), opening a
// lobby panel (the mine) and the share button (target <= 4 ms each: a tap over
// 4 ms is one the monkey counts). Each is opened and closed again and again;
// the worst and the mean are printed.

#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "BusyBattle.h"
#include "lobby/Intro.h"
#include "platform/desktop/SceneProbe.h"
#include "platform/scene/Director.h"
#include "platform/scene/Touch.h"
#include "platform/visuals/RenderTexture.h"
#include "platform/visuals/Texture.h"

namespace {

using busybattle::kFrame;

double ThreadMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1.0e6;
}

struct Figure {
    const char* what;
    double target;
    std::vector<double> ms;
    ~Figure() {
        if (ms.empty()) return;
        double sum = 0;
        for (double m : ms) sum += m;
        std::printf(
            "%s, tap to the next frame in thread CPU: worst %.3f ms, mean %.3f ms over %zu taps (target <= "
            "%.0f ms)\n",
            what, *std::max_element(ms.begin(), ms.end()), sum / static_cast<double>(ms.size()), ms.size(),
            target);
    }
};
Figure g_pause{"opening the pause panel in a battle", 2, {}};
Figure g_panel{"opening the mine panel in the lobby", 4, {}};
Figure g_share{"the share button in the lobby", 4, {}};

// The frames a player sees between taps: the loaders and the file worker
// have had their time.
void Frames(busybattle::Profile& profile, int n, long& frame) {
    for (int i = 0; i < n; ++i) {
        engine::TextureCache::instance().waitForPreloads();
        engine::RenderTexture::WaitForBackgroundSaves();
        busybattle::RunnerFrame(profile.host(), frame++);
    }
}

// Tap on the topmost visible node showing the image, then one frame; the
// thread CPU of both, or a negative figure when nothing shows it.
double TapCost(busybattle::Profile& profile, const std::string& image, long& frame) {
    engine::Director* d = engine::Director::getInstance();
    engine::Node* n = engine::SceneProbe::FindImage(d->getRunningScene(), image);
    if (!n) return -1;
    const engine::Vec2 at = engine::SceneProbe::WorldCentre(n);
    engine::TextureCache::instance().waitForPreloads();
    const double t0 = ThreadMs();
    d->getTouchDispatcher()->tap(at);
    busybattle::RunnerFrame(profile.host(), frame++);
    return ThreadMs() - t0;
}

Intro* OpenLobby(busybattle::Profile& profile, long& frame) {
    engine::Director* d = engine::Director::getInstance();
    d->reset();
    d->setContentScaleFactor(2.0f);
    StageManager::CreateInstance()->pStageData->nNowB = 23;
    GameHelper* helper = records::Helper();
    helper->pGameHelperData->INTRO_G = true;
    helper->pGameHelperData->BATTLE_S_G = true;
    helper->pGameHelperData->bSound = false;
    helper->bLobbyVisited = true;
    d->runWithScene(Intro::CreateScene());
    Frames(profile, 5 * 60, frame);
    for (engine::Node* c : d->getRunningScene()->getChildren())
        if (auto* intro = dynamic_cast<Intro*>(c)) return intro;
    return nullptr;
}

void BM_PausePanelTap(benchmark::State& state) {
    busybattle::Profile profile;
    Game* g = busybattle::OpenFloor200(profile);
    if (!g) {
        state.SkipWithError("no battle layer");
        return;
    }
    long frame = busybattle::kWarmFrames;
    for (auto _ : state) {
        const double ms = TapCost(profile, "Pause_Bt.png", frame);
        if (ms < 0) {
            state.SkipWithError("no pause button");
            return;
        }
        g_pause.ms.push_back(ms);
        state.SetIterationTime(ms / 1000);
        // The panel's resume button, then the battle a while.
        state.PauseTiming();
        Frames(profile, 30, frame);
        g->GameResume(nullptr);
        Frames(profile, 60, frame);
        state.ResumeTiming();
    }
    engine::Director::getInstance()->reset();
}
BENCHMARK(BM_PausePanelTap)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_LobbyTap(benchmark::State& state, const char* image, Figure* figure) {
    busybattle::Profile profile;
    long frame = 0;
    if (!OpenLobby(profile, frame)) {
        state.SkipWithError("no lobby");
        return;
    }
    for (auto _ : state) {
        const double ms = TapCost(profile, image, frame);
        if (ms < 0) {
            state.SkipWithError("no button");
            return;
        }
        figure->ms.push_back(ms);
        state.SetIterationTime(ms / 1000);
        state.PauseTiming();
        Frames(profile, 60, frame);
        // Closed as a player does (the back key), then the lobby a while.
        engine::Director::getInstance()->dispatchBackKey();
        Frames(profile, 90, frame);
        state.ResumeTiming();
    }
    engine::Director::getInstance()->reset();
}
BENCHMARK_CAPTURE(BM_LobbyTap, mine_panel, "main_btn_l.png", &g_panel)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK_CAPTURE(BM_LobbyTap, share, "Share.png", &g_share)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

}  // namespace
