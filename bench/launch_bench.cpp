// Launch of the real runner: the `emberfall` process from exec to the end of
// its first frame (the script's first command after one frame writes to
// stdout), on an existing profile and on a fresh one, with the syncs it made
// by then (counted by the preload library in the process).
// Save-all: the save of all thirteen records with every record full, on a
// file-backed settings store behind the desktop host's save encoding: the
// caller's thread CPU (the frame thread's cost), then the wall time until
// the store's thread has committed it, that thread's CPU and the syncs;
// also as thirteen single-record saves (each SaveData on its own).
// Targets: launch on an existing profile <= 10 ms, on a fresh one <= 20 ms;
// save-all 1 sync and <= 0.1 ms CPU.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "SyncCounter.h"
#include "platform/core/Clock.h"
#include "platform/core/FileUtils.h"
#include "platform/core/HostBridge.h"
#include "platform/core/Log.h"
#include "platform/core/Ref.h"
#include "platform/core/Settings.h"
#include "platform/desktop/DesktopHost.h"
#include "platform/scene/Director.h"
#include "platform/visuals/Sprite.h"
#include "platform/visuals/Texture.h"
#include "services/AdManager.h"
#include "services/CrossPromoteManager.h"
#include "services/ServiceAccess.h"
#include "services/SocialManager.h"
#include "state/GameApp.h"
#include "state/GameHelper.h"
#include "state/records/GameHelperData.h"
#include "state/rules/EnergyManager.h"
#include "state/rules/HeroManager.h"
#include "state/rules/HeroSkillManager.h"
#include "state/rules/InvestManager.h"
#include "state/rules/KnightManager.h"
#include "state/rules/LevelManager.h"
#include "state/rules/MoneyManager.h"
#include "state/rules/StageManager.h"
#include "state/rules/WizardManager.h"

namespace {

struct Figures {
    double launchMs[2] = {-1, -1};
    double launchMedianMs[2] = {-1, -1}, launchMinMs[2] = {-1, -1};
    double launchLoad[2] = {0, 0};  // the machine's load average over the last minute, at the end
    double launchSyncs[2] = {0, 0};
    double saveMs = -1, saveCpuMs = -1, saveSyncs = 0, saveCommitCpuMs = -1, saveCallerMs = -1;
    double saveEachMs = -1, saveEachSyncs = 0;
    double memoryCpuMs = -1;
    ~Figures() {
        const char* kind[2] = {"existing profile", "fresh profile"};
        const char* target[2] = {"10 ms", "20 ms"};
        for (int i = 0; i < 2; ++i)
            if (launchMs[i] >= 0)
                std::printf(
                    "launch, %s, exec to the end of the first frame: %.3f ms (median %.3f, fastest %.3f; "
                    "load %.1f), %.0f syncs (target <= %s)\n",
                    kind[i], launchMs[i], launchMedianMs[i], launchMinMs[i], launchLoad[i], launchSyncs[i],
                    target[i]);
        if (saveEachMs >= 0)
            std::printf("thirteen single-record saves, until committed: %.3f ms, %.1f syncs\n", saveEachMs,
                        saveEachSyncs);
        if (saveMs >= 0)
            std::printf(
                "SaveDataAll, every record full: %.3f ms CPU on the caller's thread, %.1f syncs (target 1 "
                "sync, <= 0.1 ms CPU); returns after %.3f ms, committed after %.3f ms, %.3f ms CPU on the "
                "store's thread\n",
                saveCpuMs, saveSyncs, saveCallerMs, saveMs, saveCommitCpuMs);
        if (memoryCpuMs >= 0)
            std::printf("SaveDataAll on an in-memory store (no file, no sync): %.3f ms CPU\n", memoryCpuMs);
    }
} g_figures;

// A profile folder with the desktop host and a settings file, kept for the run.
class Profile : public benchsupport::ScratchProfile {
  public:
    Profile() : ScratchProfile("ef_launch_bench_") {
        engine::LogCapture::instance().setEcho(false);
        engine::WallClock::set(benchsupport::kNow);
        engine::FileUtils::instance().setResourceRoots({EF_BINARY_DIR "/resources", EF_SOURCE_DIR "/assets"});
        CreateHost().loadTextTable(EF_SOURCE_DIR "/assets/texts/en.json");
        Install();
        Fill();
        engine::AutoreleasePool::instance().drain();
    }

  private:
    // Every record well into the game, then stored.
    static void Fill() {
        GameApp::InitMangerAll();
        MoneyData* money = MoneyManager::CreateInstance()->pMoneyData;
        money->nCoin = 987654321012.0;
        money->nCash = 123456;
        money->nKey = 99;
        StageManager::CreateInstance()->pStageData->nNowB = 1600;
        EnergyData* energy = EnergyManager::CreateInstance()->pEnergyData;
        energy->bHasDouble = energy->bHasMana = energy->bFL = energy->bHasP = energy->bDDworf = true;
        energy->nNowTimeSec = 4000;
        for (engine::RefObject* o : HeroManager::CreateInstance()->GetHeroDataList()->items()) {
            auto* item = static_cast<HeroItem*>(o);
            item->Level = 180;
            item->Data = item->base + item->step * 180 * 30;
        }
        HeroSkillData* skill = HeroSkillManager::CreateInstance()->pHeroSkillData;
        skill->nNowSkill = 10;
        skill->nSkill1 = 3;
        skill->nSkill2 = 7;
        skill->nSkill3 = 9;
        for (engine::RefObject* o : KnightManager::CreateInstance()->pKnightData->arKnightList->items())
            static_cast<KnightItem*>(o)->is_open = true;
        for (engine::RefObject* o : WizardManager::CreateInstance()->pWizardData->arMagicList->items())
            static_cast<WizardItem*>(o)->is_open = true;
        GameHelperData* helper = records::HelperData();
        helper->nGameCount = 5000;
        helper->nDayCount = 400;
        helper->nMineG = 1e9;
        helper->nMaxMineG = 1e10;
        helper->strUserId = "account-0123456789abcdef";
        helper->strTempUserId = "temp-0123456789abcdef";
        helper->bIdFix = true;
        CrossPromoteData* cross = records::CrossPromote();
        for (int i = 0; i < 20; ++i) {
            CrossPromoteItem* item = CrossPromoteItem::create();
            item->cross_id = "promo_" + std::to_string(i);
            item->url = "https://store.example/app/" + std::to_string(i);
            item->enable = i == 0;
            item->show_count = i;
            cross->arCrossList->addObject(item);
        }
        SocialData* social = records::Social();
        social->nEmailInvite = 5;
        social->bFB_Login = true;
        GameApp::SaveDataAll();
    }
};

Profile& SharedProfile() {
    static Profile profile;
    return profile;
}

// A folder of its own under the temporary folder, removed at the end.
struct TempDir {
    std::string path;
    explicit TempDir(const std::string& name)
        : path((std::filesystem::temp_directory_path() / (name + std::to_string(::getpid()))).string()) {
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
};

// Runs emberfall on the profile with the script; returns the milliseconds
// from exec to the first byte it writes to stdout (-1 on failure) and sets
// *syncs to the syncs made by then. Waits for the process to end.
double RunEmberfall(const std::string& profile, const std::string& script, const std::string& counterFile,
                    std::uint64_t* syncs) {
    int out[2];
    if (::pipe(out) != 0) return -1;
    {
        std::ofstream zero(counterFile, std::ios::binary | std::ios::trunc);
        std::uint64_t z = 0;
        zero.write(reinterpret_cast<const char*>(&z), sizeof z);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> args = {EF_EMBERFALL, "--headless", "--quiet",    "--profile", profile, "--seed",
                                     "1",          "--time",     "1767225600", "--script",  script};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = {std::string("LD_PRELOAD=") + EF_SYNC_PRELOAD,
                                    "EF_SYNC_COUNT_FILE=" + counterFile, "HOME=" + profile,
                                    "PATH=/usr/bin:/bin"};
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    auto t0 = std::chrono::steady_clock::now();
    int rc = posix_spawn(&pid, EF_EMBERFALL, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    double ms = -1;
    if (rc == 0) {
        char c;
        if (::read(out[0], &c, 1) == 1) {
            ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            std::ifstream counter(counterFile, std::ios::binary);
            std::uint64_t n = 0;
            counter.read(reinterpret_cast<char*>(&n), sizeof n);
            *syncs = n;
        }
        char buf[4096];
        while (::read(out[0], buf, sizeof buf) > 0) {
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ms = -1;
    }
    ::close(out[0]);
    return ms;
}

// Argument 0: an existing profile (made by one earlier run into the lobby);
// 1: a fresh profile every time.
void BM_LaunchProcess(benchmark::State& state) {
    const bool fresh = state.range(0) == 1;
    TempDir dir("ef_launch_process_");
    const std::string profile = dir.path + "/profile", counter = dir.path + "/syncs";
    const std::string first = dir.path + "/first.script", setup = dir.path + "/setup.script";
    // The frames after the output keep the process away from its exit's saves
    // while the syncs made by the output are read.
    std::ofstream(first) << "wait 0.0167\ndump host\nwait 0.5\n";
    std::ofstream(setup) << "wait 5\ndump host\n";
    std::uint64_t syncs = 0;
    if (!fresh && RunEmberfall(profile, setup, counter, &syncs) < 0) {
        state.SkipWithError("emberfall did not run");
        return;
    }
    double ms = 0, syncSum = 0;
    std::vector<double> each;
    for (auto _ : state) {
        state.PauseTiming();
        if (fresh) std::filesystem::remove_all(profile);
        state.ResumeTiming();
        double one = RunEmberfall(profile, first, counter, &syncs);
        if (one < 0) {
            state.SkipWithError("emberfall failed");
            return;
        }
        ms += one;
        each.push_back(one);
        syncSum += static_cast<double>(syncs);
    }
    const double n = static_cast<double>(state.iterations());
    if (n > 0) {
        std::sort(each.begin(), each.end());
        g_figures.launchMedianMs[fresh] = each[each.size() / 2];
        g_figures.launchMinMs[fresh] = each.front();
        double load[1] = {0};
        if (::getloadavg(load, 1) == 1) g_figures.launchLoad[fresh] = load[0];
        g_figures.launchMs[fresh] = ms / n;
        g_figures.launchSyncs[fresh] = syncSum / n;
        state.counters["launch_ms"] = ms / n;
        state.counters["syncs"] = syncSum / n;
    }
}
BENCHMARK(BM_LaunchProcess)->Arg(0)->Arg(1)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();

// The thirteen SaveData calls of SaveDataAll without its Batch (each handed
// to the store on its own).
void SaveEachRecord() {
    EnergyManager::CreateInstance()->pEnergyData->SaveData();
    MoneyManager::CreateInstance()->pMoneyData->SaveData();
    records::Social()->SaveData();
    LevelManager::CreateInstance()->pLevelData->SaveData();
    records::HelperData()->SaveData();
    records::Ad()->SaveData();
    records::CrossPromote()->SaveData();
    HeroManager::CreateInstance()->pHeroData->SaveData();
    HeroSkillManager::CreateInstance()->pHeroSkillData->SaveData();
    InvestManager::CreateInstance()->pInvestData->SaveData();
    StageManager::CreateInstance()->pStageData->SaveData();
    WizardManager::CreateInstance()->pWizardData->SaveData();
    KnightManager::CreateInstance()->pKnightData->SaveData();
}

double ThreadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

double ProcessCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// Times save() on the shared profile, each one settled (committed) before the
// next; *ms (until committed), *cpuMs (the caller's thread), *commitCpuMs
// (the other threads: the store's), *callerMs (until save() returns) and
// *syncs get the means.
void TimeSaves(benchmark::State& state, void (*save)(), double* ms, double* cpuMs, double* syncCount,
               double* commitCpuMs = nullptr, double* callerMs = nullptr) {
    SharedProfile();
    GameApp::InitMangerAll();
    engine::SettingsStore::instance().settle();
    double seconds = 0, cpu = 0, others = 0, callerSeconds = 0;
    std::uint64_t synced = 0;
    for (auto _ : state) {
        const std::uint64_t s0 = syncs::Total();
        const double p0 = ProcessCpuMs();
        const double c0 = ThreadCpuMs();
        auto t0 = std::chrono::steady_clock::now();
        save();
        const double mine = ThreadCpuMs() - c0;
        callerSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        engine::SettingsStore::instance().settle();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        cpu += mine;
        others += ProcessCpuMs() - p0 - (ThreadCpuMs() - c0);
        synced += syncs::Total() - s0;
        state.PauseTiming();
        engine::AutoreleasePool::instance().drain();
        engine::LogCapture::instance().clear();
        // A new stamp, so every record really changes (an identical row is not rewritten).
        engine::WallClock::advance(1);
        state.ResumeTiming();
    }
    const double n = static_cast<double>(state.iterations());
    if (n > 0) {
        *ms = seconds * 1000 / n;
        if (cpuMs) *cpuMs = cpu / n;
        if (commitCpuMs) *commitCpuMs = others / n;
        if (callerMs) *callerMs = callerSeconds * 1000 / n;
        *syncCount = static_cast<double>(synced) / n;
    }
    state.counters["save_ms"] = benchmark::Counter(seconds * 1000, benchmark::Counter::kAvgIterations);
    state.counters["syncs"] =
        benchmark::Counter(static_cast<double>(synced), benchmark::Counter::kAvgIterations);
    state.counters["caller_cpu_ms"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
}

void BM_SaveEachRecordCommitted(benchmark::State& state) {
    TimeSaves(state, SaveEachRecord, &g_figures.saveEachMs, nullptr, &g_figures.saveEachSyncs);
}
BENCHMARK(BM_SaveEachRecordCommitted)->Unit(benchmark::kMillisecond);

void BM_SaveDataAll(benchmark::State& state) {
    TimeSaves(state, GameApp::SaveDataAll, &g_figures.saveMs, &g_figures.saveCpuMs, &g_figures.saveSyncs,
              &g_figures.saveCommitCpuMs, &g_figures.saveCallerMs);
}
BENCHMARK(BM_SaveDataAll)->Unit(benchmark::kMillisecond);

// The same on an in-memory store: the records' side of a save-all (texts,
// encoding, the store's statements, all on the caller's thread) without the
// file and its sync.
void BM_SaveDataAllInMemoryStore(benchmark::State& state) {
    SharedProfile();
    engine::SettingsStore::instance().openInMemory();
    GameApp::SaveDataAll();  // every record into the fresh store once
    double ms = 0, syncCount = 0;
    TimeSaves(state, GameApp::SaveDataAll, &ms, &g_figures.memoryCpuMs, &syncCount);
}
BENCHMARK(BM_SaveDataAllInMemoryStore)->Unit(benchmark::kMillisecond);

}  // namespace
