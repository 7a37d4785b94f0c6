// Launch to the first lobby frame with a full profile (the real lobby's first
// entry: logo screen, top bar, overlay, timers), and the save of all
// thirteen records with every record full, on a file-backed settings store
// (every save flushes) behind the desktop host's save encoding.
// The save-all is timed in both forms: thirteen single-record commits (each
// SaveData on its own) and the game's one transaction.
// Targets: launch under 50 ms, save-all under 20 ms.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "BenchSupport.h"
#include "lobby/GameHelper.h"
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
#include "services/SocialManager.h"
#include "state/rules/EnergyManager.h"
#include "state/GameApp.h"
#include "state/records/GameHelperData.h"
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
    double launchMs = -1;
    double saveMs = -1;
    double saveEachMs = -1;
    ~Figures() {
        if (launchMs >= 0)
            std::printf("launch to the first lobby frame (full profile): %.3f ms (target < 50 ms)\n",
                        launchMs);
        if (saveEachMs >= 0)
            std::printf("save of all thirteen records, one commit each: %.3f ms\n", saveEachMs);
        if (saveMs >= 0)
            std::printf("SaveDataAll, every record full, one commit: %.3f ms (target < 20 ms)\n", saveMs);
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
        GameHelperData* helper = GameHelper::CreateInstance()->pGameHelperData;
        helper->nGameCount = 5000;
        helper->nDayCount = 400;
        helper->nMineG = 1e9;
        helper->nMaxMineG = 1e10;
        helper->strUserId = "account-0123456789abcdef";
        helper->strTempUserId = "temp-0123456789abcdef";
        helper->bIdFix = true;
        CrossPromoteData* cross = CrossPromoteManager::CreateInstance()->pCrossPromoteData;
        for (int i = 0; i < 20; ++i) {
            CrossPromoteItem* item = CrossPromoteItem::create();
            item->cross_id = "promo_" + std::to_string(i);
            item->url = "https://store.example/app/" + std::to_string(i);
            item->enable = i == 0;
            item->show_count = i;
            cross->arCrossList->addObject(item);
        }
        SocialData* social = SocialManager::CreateInstance()->pSocialData;
        social->nEmailInvite = 5;
        social->bFB_Login = true;
        GameApp::SaveDataAll();
    }
};

Profile& SharedProfile() {
    static Profile profile;
    return profile;
}

void BM_LaunchToFirstLobbyFrame(benchmark::State& state) {
    SharedProfile();
    engine::Director* d = engine::Director::getInstance();
    GameApp app;
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        d->reset();
        engine::TextureCache::instance().removeAllTextures();
        engine::SpriteFrameCache::instance().purge();
        engine::LogCapture::instance().clear();
        state.ResumeTiming();
        auto t0 = std::chrono::steady_clock::now();
        app.OnLaunch();
        d->step(1.0f / 60);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    if (state.iterations() > 0) g_figures.launchMs = seconds * 1000 / static_cast<double>(state.iterations());
    state.counters["launch_ms"] = benchmark::Counter(seconds * 1000, benchmark::Counter::kAvgIterations);
    d->reset();
}
BENCHMARK(BM_LaunchToFirstLobbyFrame)->Unit(benchmark::kMillisecond);

// The thirteen SaveData calls of SaveDataAll without its transaction.
void SaveEachRecord() {
    EnergyManager::CreateInstance()->pEnergyData->SaveData();
    MoneyManager::CreateInstance()->pMoneyData->SaveData();
    SocialManager::CreateInstance()->pSocialData->SaveData();
    LevelManager::CreateInstance()->pLevelData->SaveData();
    GameHelper::CreateInstance()->pGameHelperData->SaveData();
    AdManager::CreateInstance()->pAdData->SaveData();
    CrossPromoteManager::CreateInstance()->pCrossPromoteData->SaveData();
    HeroManager::CreateInstance()->pHeroData->SaveData();
    HeroSkillManager::CreateInstance()->pHeroSkillData->SaveData();
    InvestManager::CreateInstance()->pInvestData->SaveData();
    StageManager::CreateInstance()->pStageData->SaveData();
    WizardManager::CreateInstance()->pWizardData->SaveData();
    KnightManager::CreateInstance()->pKnightData->SaveData();
}

// Times save() on the shared profile; figure gets the mean in ms.
void TimeSaves(benchmark::State& state, void (*save)(), double& figure) {
    SharedProfile();
    GameApp::InitMangerAll();
    double seconds = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        save();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.PauseTiming();
        engine::AutoreleasePool::instance().drain();
        engine::LogCapture::instance().clear();
        // A new stamp, so every record really changes (an identical row is not rewritten).
        engine::WallClock::advance(1);
        state.ResumeTiming();
    }
    if (state.iterations() > 0) figure = seconds * 1000 / static_cast<double>(state.iterations());
    state.counters["save_ms"] = benchmark::Counter(seconds * 1000, benchmark::Counter::kAvgIterations);
}

void BM_SaveEachRecordCommitted(benchmark::State& state) { TimeSaves(state, SaveEachRecord, g_figures.saveEachMs); }
BENCHMARK(BM_SaveEachRecordCommitted)->Unit(benchmark::kMillisecond);

void BM_SaveDataAll(benchmark::State& state) { TimeSaves(state, GameApp::SaveDataAll, g_figures.saveMs); }
BENCHMARK(BM_SaveDataAll)->Unit(benchmark::kMillisecond);

}  // namespace
