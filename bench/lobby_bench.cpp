// One frame step of the lobby's floor view with everything in it moving:
// the party back from a battle with the pet, the dwarfs, the portal glow,
// stars and candles, a guide banner fading, the chatter timer, the top bar's
// tick and the main button layer's timers.
// Target: a lobby frame step under 0.1 ms.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

#include "lobby/Intro.h"
#include "platform/core/Clock.h"
#include "platform/core/FileUtils.h"
#include "platform/core/HostBridge.h"
#include "platform/core/Log.h"
#include "platform/core/Ref.h"
#include "platform/core/Settings.h"
#include "platform/scene/Director.h"
#include "platform/visuals/Texture.h"
#include "state/GameApp.h"
#include "state/GameHelper.h"
#include "state/records/EnergyData.h"
#include "state/records/GameHelperData.h"
#include "state/records/StageData.h"
#include "state/rules/EnergyManager.h"
#include "state/rules/StageManager.h"

namespace {

// Times single 1/60 s director steps of the lobby scene with a stopwatch of its own and reports
// the mean twice: as a benchmark counter and as a line printed when the static g_figure is
// destroyed at exit. The benchmark function builds the whole world first, host, store, managers
// and scene, then warms it up, measures, and takes it down again. A negative stepUs means nothing
// was measured, and nothing is printed.
struct Figure {
    double stepUs = -1;
    ~Figure() {
        if (stepUs >= 0)
            std::printf("lobby frame step, everything animating: %.4f ms (target < 0.1 ms)\n", stepUs / 1000);
    }
} g_figure;

void BM_LobbyFrameStep(benchmark::State& state) {
    engine::LogCapture::instance().setEcho(false);
    engine::WallClock::set(1700000000);
    engine::FileUtils::instance().setResourceRoots({EF_BINARY_DIR "/resources", EF_SOURCE_DIR "/assets"});
    engine::SettingsStore::instance().openInMemory();
    engine::RecordingHost host("com/meru/emberfall1/Emberfall", "Get_Emberfall");
    engine::HostBridge::setBackend(&host);

    engine::Director* d = engine::Director::getInstance();
    d->reset();
    d->setContentScaleFactor(2.0f);
    engine::FileUtils::instance().setSearchPaths({"hd", "data"});
    GameApp::InitMangerAll();
    // The records are changed before CreateScene, so the scene is built from this state.
    GameHelper* helper = records::Helper();
    helper->pGameHelperData->INTRO_G = true;
    helper->pGameHelperData->UPGRADE_G = 2;
    helper->pGameHelperData->CHG = helper->pGameHelperData->STEvent = true;
    EnergyManager::CreateInstance()->pEnergyData->bHasP = true;
    StageManager::CreateInstance()->pStageData->nNowB = 23;
    helper->bLobbyVisited = true;
    d->runWithScene(Intro::CreateScene());
    d->step(1.0f / 60);
    Intro* lobby = nullptr;
    // The assignment inside the test leaves lobby null when no child is an Intro, which the check
    // below relies on.
    for (engine::Node* c : d->getRunningScene()->getChildren())
        if ((lobby = dynamic_cast<Intro*>(c))) break;
    if (!lobby || !lobby->pPortalItem) {
        state.SkipWithError("the floor view was not built");
        return;
    }
    lobby->FieldGuide(false, "A guide over the floor", 1000000, 0);
    // 120 steps of 1/60 s advance the scene by two seconds, outside the measurement.
    for (int i = 0; i < 120; ++i) d->step(1.0f / 60);  // the walk-out is over

    double seconds = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        d->step(1.0f / 60);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        // Clearing the captured log stays out of both the library's timing and the sum in seconds.
        state.PauseTiming();
        engine::LogCapture::instance().clear();
        state.ResumeTiming();
    }
    // A mean in microseconds: 600 steps taking 0.03 s in all give 50, printed as 0.0500 ms.
    if (state.iterations() > 0) g_figure.stepUs = seconds * 1e6 / static_cast<double>(state.iterations());
    // Takes the total, since kAvgIterations divides by the iteration count.
    state.counters["step_us"] = benchmark::Counter(seconds * 1e6, benchmark::Counter::kAvgIterations);

    d->reset();
    engine::TextureCache::instance().removeAllTextures();
    // The host is a local of this function, so the bridge must drop its pointer before the return.
    engine::HostBridge::setBackend(nullptr);
    engine::AutoreleasePool::instance().drain();
}
BENCHMARK(BM_LobbyFrameStep);

}  // namespace
