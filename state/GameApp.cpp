/*
 * Runs the game's life cycle: launch, background and foreground. Launch binds the thirteen records
 * to their managers and only then shows the lobby scene. Going to the background sends the
 * statistics, plans a reminder, saves the records and waits for the store; coming back restarts
 * drawing and sound. The managers are reached through static instance pointers, which the saving
 * code tests because they may not exist yet. The lobby factory must be registered before launch,
 * and the battle pause action before a battle can be paused from here.
 */
#include "state/GameApp.h"

#include "platform/core/Audio.h"
#include "platform/core/FileUtils.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/scene/Director.h"
#include "platform/visuals/Texture.h"
#include "services/AdManager.h"
#include "services/CrossPromoteManager.h"
#include "services/SocialManager.h"
#include "state/Commons.h"
#include "state/GameHelper.h"
#include "state/records/GameData.h"
#include "state/records/GameHelperData.h"
#include "state/records/LevelData.h"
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

constexpr float kDesignWidth = 394;
constexpr float kDesignHeight = 700;

// These marks live on GameHelper and not in its saved record, so loading the record does not set
// them and each launch has to.
void ResetHelperMarks(GameHelper& h) {
    h.bServerTimeOk = true;
    h.bReviewAllowed = true;
    h.bPopupOpen = false;
    h.bLobbyVisited = false;
    h.bInBattle = false;
    h.bReviewShowing = false;
    h.bPanelShown = false;
    h.bPausePanelOpen = false;
    h.bSignInCover = false;
    h.bServicesOpen = false;
    h.bNewDungeon = false;
    h.bVideoBoost = false;
    h.bCurseDone = false;
    h.bMiniMan = false;
    h.bMiniWoMan = false;
    h.bMiniGameEnded = false;
    h.bRankGuide = false;
    h.nRunPlayCount = 0;
    h.pMainBtnLayer = nullptr;
    // pTopLayer, pStoryLayer and nSceneId belong to the scene set-ups.
}

// Reads the static pointer instead of calling CreateInstance, so asking for the record never
// creates a helper. Callers must expect nullptr.
GameHelperData* HelperData() {
    GameHelper* h = GameHelper::pGameHelperInstance_;
    return h ? h->pGameHelperData : nullptr;
}

template <class Record>
void Save(Record* record) {
    if (record) record->SaveData();
}

// Stays null until SetLobbyScene is called; NewLobbyScene then gives nullptr, which OnLaunch would
// hand to runWithScene.
GameApp::SceneFactory gLobbyScene = nullptr;
// PrepareLaunch ran for the launch to come.
bool gLaunchPrepared = false;
GameApp::ScreenAction gBattlePause = nullptr;

// Does nothing while no pause action is registered, so both life cycle handlers can call it
// without a test.
void PauseBattle() {
    if (gBattlePause) gBattlePause();
}

}  // namespace

void GameApp::SetLobbyScene(SceneFactory factory) {
    gLobbyScene = factory;
}
engine::Scene* GameApp::NewLobbyScene() {
    return gLobbyScene ? gLobbyScene() : nullptr;
}
void GameApp::SetBattlePause(ScreenAction pause) {
    gBattlePause = pause;
}

// The order matters: resolution first, then images and records, then the scene that uses them all.
bool GameApp::OnLaunch() {
    engine::Director* director = engine::Director::getInstance();
    // The engine draws into its own window; there is no view to hand over.
    engine::Log("scale %f", static_cast<double>(director->getContentScaleFactor()));
    // 788 / 394 = 2, so an image has two pixels for each design unit.
    director->setContentScaleFactor(788.0f / kDesignWidth);
    // Label sizes are computed from the window height, so this has to come before any scene
    // creates labels.
    director->setDesignResolutionSize(kDesignWidth, kDesignHeight, engine::ResolutionPolicy::ExactFit);
    // The lobby's images are decoded on loader threads while the records load
    // (queued already when this launch was prepared).
    if (!gLaunchPrepared) PreloadLaunchImages();
    // Cleared after use: a later launch without PrepareLaunch queues its images itself.
    gLaunchPrepared = false;
    {
        // The records a fresh profile starts with are stored in one commit.
        engine::SettingsStore::Batch batch;
        // The enclosing braces end the batch before the notice and the first scene.
        InitMangerAll();
    }
    // Data that could not be read was reset: the player is told what and where the copy is.
    std::string damage = GameData::getInstance()->TakeDamageNotice();
    // Shown once the records are bound; an empty text means there is nothing to report.
    if (!damage.empty()) engine::MessageBox(damage, "Notice");
    director->setAnimationInterval(1.0 / 60);
    director->runWithScene(NewLobbyScene());
    return true;
}

// Optional head start before OnLaunch: queues the images and starts on the level table, then
// leaves the mark that keeps OnLaunch from queuing the images again.
void GameApp::PrepareLaunch() {
    PreloadLaunchImages();
    LevelData::ReadTableAhead("level");
    gLaunchPrepared = true;
}

void GameApp::PreloadLaunchImages() {
    // The search paths come first because the preload lists are looked up by bare file names.
    engine::FileUtils::instance().setSearchPaths({"hd", "data"});
    engine::TextureCache::instance().preloadList("preload-lobby.txt");
    engine::TextureCache::instance().preloadList("preload-panels.txt");
}

// Creates the managers and binds their records in the order of DATA_KEYS_LAUNCH_ORDER. Adjustments
// that need loaded data follow the binding of their record.
void GameApp::InitMangerAll() {
    EnergyManager* energy = EnergyManager::CreateInstance();
    energy->BindData(new EnergyData(DATA_KEY_ENERGY));
    energy->AdjustEnergy();

    MoneyManager::CreateInstance()->BindData(new MoneyData(DATA_KEY_MONEY));

    SocialManager* social = SocialManager::CreateInstance();
    social->BindData(new SocialData(DATA_KEY_SOCIAL));
    social->ResetRunTimeFields();
    // Must follow BindData, since without a record it returns at once and the day change would be
    // missed. It also follows ResetRunTimeFields, so a bNewDay set here cannot be cleared by that
    // call.
    DailySocialReset();

    LevelManager::CreateInstance()->BindData(new LevelData(DATA_KEY_LEVEL));

    GameHelper* helper = GameHelper::CreateInstance();
    BindRecord(helper->pGameHelperData, new GameHelperData(DATA_KEY_GAME_HELPER));
    // Keeps the number at 1 or above: a loaded 0 becomes 1, a loaded 4 stays.
    if (helper->pGameHelperData->nNowVRID < 1) helper->pGameHelperData->nNowVRID = 1;
    ResetHelperMarks(*helper);

    AdManager* ad = AdManager::CreateInstance();
    ad->ResetRunTimeFields();
    ad->BindData(new AdData(DATA_KEY_AD));
    ad->ResetRunTimeFields();

    CrossPromoteManager::CreateInstance()->BindData(new CrossPromoteData(DATA_KEY_CROSS_PROMOTE));

    HeroManager::CreateInstance()->BindData(new HeroData(DATA_KEY_HERO));

    HeroSkillManager* skill = HeroSkillManager::CreateInstance();
    skill->BindData(new HeroSkillData(DATA_KEY_HERO_SKILL));
    skill->bRecording = false;
    skill->nSkillGauge = 0;
    skill->bCommandOpen = false;
    skill->bSkillRunning = false;
    // Asked last, with the record bound and the gauge at 0, so the answer reflects this launch.
    skill->bFullSkill = skill->IsFullSkill();

    InvestManager* invest = InvestManager::CreateInstance();
    invest->fHitPoint = 0.0f;
    invest->nHealCount = 0;
    invest->BindData(new InvestData(DATA_KEY_INVEST));

    StageManager::CreateInstance()->BindData(new StageData(DATA_KEY_STAGE));
    WizardManager::CreateInstance()->BindData(new WizardData(DATA_KEY_WIZARD));
    KnightManager::CreateInstance()->BindData(new KnightData(DATA_KEY_KNIGHT));
}

// Compares the host's day number with the one in the social record and starts the daily counters
// afresh when they differ. Without a manager or record it does nothing.
void GameApp::DailySocialReset() {
    SocialManager* social = SocialManager::pSocialManagerInstance_;
    SocialData* data = social ? social->pSocialData : nullptr;
    if (!data) return;
    const int today = Commons::getDayMMdd();
    engine::Log("dayday %d %d", today, data->nNowDateMMdd);
    // Any difference counts, not just a larger number, so a drop from 1231 to 101 also starts a
    // new day.
    if (today == data->nNowDateMMdd) return;
    engine::Log("dayday %d %d", today, data->nNowDateMMdd);
    social->bNewDay = true;
    data->ResetDailyCounters();
    data->nNowDateMMdd = Commons::getDayMMdd();
    engine::Log("dayday %d %d", today, data->nNowDateMMdd);
    // Saved at once, so the cleared counters and the new day are stored together and the next
    // launch on the same day returns at the comparison.
    data->SaveData();
}

// Can run at any time, even halfway through launch: managers or records that do not exist yet are
// skipped. A new record type has to be added here as well as in InitMangerAll, or its changes are
// not saved.
void GameApp::SaveDataAll() {
    // One commit for all thirteen (made by the store's thread): a kill leaves
    // them all as before or all as after.
    engine::SettingsStore::Batch batch;
    if (auto* m = EnergyManager::pEnergyManagerInstance_) Save(m->pEnergyData);
    if (auto* m = MoneyManager::pMoneyManagerInstance_) Save(m->pMoneyData);
    if (auto* m = SocialManager::pSocialManagerInstance_) Save(m->pSocialData);
    if (auto* m = LevelManager::pLevelManagerInstance_) Save(m->pLevelData);
    Save(HelperData());
    if (auto* m = AdManager::pAdManagerInstance_) Save(m->pAdData);
    if (auto* m = CrossPromoteManager::pCrossPromoteManagerInstance_) Save(m->pCrossPromoteData);
    if (auto* m = HeroManager::pHeroManagerInstance_) Save(m->pHeroData);
    if (auto* m = HeroSkillManager::pHeroSkillManagerInstance_) Save(m->pHeroSkillData);
    if (auto* m = InvestManager::pInvestManagerInstance_) Save(m->pInvestData);
    if (auto* m = StageManager::pStageManagerInstance_) Save(m->pStageData);
    if (auto* m = WizardManager::pWizardManagerInstance_) Save(m->pWizardData);
    if (auto* m = KnightManager::pKnightManagerInstance_) Save(m->pKnightData);
}

// Counts of 1 and below, including 0, share the first name; 6 and above share the last.
const char* GameApp::DayCountBucket(int days) {
    if (days <= 1) return "DAY_COUNT1";
    switch (days) {
        case 2:
            return "DAY_COUNT2";
        case 3:
            return "DAY_COUNT3";
        case 4:
            return "DAY_COUNT4";
        case 5:
            return "DAY_COUNT5";
        default:
            return "DAY_COUNT6_";
    }
}

// Upper ends are inclusive: 10 falls in "PLAY_COUNT5_10" and 11 in "PLAY_COUNT10_20". Changing the
// order of the tests would change the result, as each relies on the smaller counts having
// returned.
const char* GameApp::PlayCountBucket(int plays) {
    if (plays <= 5) return "PLAY_COUNT0_5";
    if (plays <= 10) return "PLAY_COUNT5_10";
    if (plays <= 20) return "PLAY_COUNT10_20";
    if (plays <= 30) return "PLAY_COUNT20_30";
    if (plays <= 50) return "PLAY_COUNT30_50";
    if (plays <= 100) return "PLAY_COUNT50_100";
    if (plays <= 200) return "PLAY_COUNT100_200";
    return "PLAY_COUNT200_";
}

// Counts of 0 and 1 also land in the first bucket, despite its name; 11 and above land in the
// last.
const char* GameApp::SocialCountBucket(int shares) {
    if (shares <= 5) return "SOCIAL_COUNT2_5";
    if (shares <= 10) return "SOCIAL_COUNT5_10";
    return "SOCIAL_COUNT10_";
}

// Sends each counter twice, as an exact value and as a bucket name. A game count of 37 gives
// "PLAY_COUNT" with "37", then "PLAY_COUNT30_50" with "-".
void GameApp::GameLog() {
    GameHelperData* data = HelperData();
    if (!data) return;
    Commons::LogEvent("DAY_COUNT", Commons::IntToString(data->nDayCount));
    Commons::LogEvent(DayCountBucket(data->nDayCount), "-");
    Commons::LogEvent("PLAY_COUNT", Commons::IntToString(data->nGameCount));
    Commons::LogEvent(PlayCountBucket(data->nGameCount), "-");
    Commons::LogEvent("SOCIAL_COUNT", Commons::IntToString(data->nSocialCount));
    Commons::LogEvent(SocialCountBucket(data->nSocialCount), "-");
}

// Everything that reads or stores game state runs before the director and the sound are paused,
// and the wait for the store comes last.
void GameApp::OnEnterBackground() {
    engine::Director* director = engine::Director::getInstance();
    director->stopAnimation();

    if (auto* money = MoneyManager::pMoneyManagerInstance_; money && money->pMoneyData)
        SocialManager::CreateInstance()->RecordScore(Commons::DoubleToString(money->pMoneyData->nCoin), "G");

    GameLog();

    EnergyManager* energy = EnergyManager::pEnergyManagerInstance_;
    GameHelperData* helperData = HelperData();
    if (energy && energy->pEnergyData) {
        // The rest of the current energy wait: a delay of 600 with 450 seconds passed leaves 150,
        // so the reminder is set for 150 seconds from now.
        const int timeLeft = energy->GetDelayTime() - energy->pEnergyData->nNowTimeSec;
        // A finished wait plans nothing, and neither does a set PushNo. With no helper record the
        // reminder is allowed.
        if (timeLeft > 0 && !(helperData && helperData->PushNo))
            Commons::LocalPush(timeLeft, Commons::GetStringFromKey("tresure_push", "tresure_push"));
    }

    SaveDataAll();

    GameHelper* helper = GameHelper::CreateInstance();
    helper->InsertUserData();

    // An open services screen or sign-in cover keeps the battle from being paused; so does any
    // scene other than the battle.
    if (!helper->bServicesOpen && !helper->bSignInCover && helper->nSceneId == SCENE_BATTLE) PauseBattle();

    director->pause();
    engine::AudioEngine::instance().pauseAllEffects();
    engine::AudioEngine::instance().pauseBackgroundMusic();
    // In the background the process may be killed at any moment: every save
    // handed to the store is in the file before this returns.
    engine::SettingsStore::instance().settle();
}

// Undoes the pauses of OnEnterBackground first, so that the early returns below cannot leave the
// game frozen or silent.
void GameApp::OnEnterForeground() {
    engine::Director* director = engine::Director::getInstance();
    director->startAnimation();
    director->resume();

    GameHelper* helper = GameHelper::CreateInstance();
    helper->GetCurrentServerTime();

    engine::Log("GameApp: back in the foreground");
    engine::AudioEngine::instance().resumeAllEffects();
    engine::AudioEngine::instance().resumeBackgroundMusic();

    // The mark is used up by one return to the foreground; bPausePanelOpen is left as it was.
    if (helper->bServicesOpen) {
        helper->bServicesOpen = false;
        return;
    }
    if (helper->bSignInCover || !helper->bPausePanelOpen) return;
    // Cleared before the scene test, so the mark is dropped outside a battle too, and in a battle
    // the pause action finds it false.
    helper->bPausePanelOpen = false;
    if (helper->nSceneId == SCENE_BATTLE) PauseBattle();
}
