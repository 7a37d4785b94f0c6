// The application object: launch, the manager set-up with its daily reset
// and run-time marks, the save of all records, analytics counts, and going
// to the background and back.

#include <gtest/gtest.h>

#include "GameStateFixture.h"
#include "lobby/Intro.h"
#include "lobby/StoryLayer.h"
#include "lobby/TopLayer.h"
#include "platform/core/Clock.h"
#include "platform/core/FileUtils.h"
#include "platform/scene/Layer.h"
#include "progression/MainBtnLayer.h"
#include "services/ServiceAccess.h"
#include "services/SocialManager.h"
#include "state/GameApp.h"
#include "state/GameHelper.h"
#include "state/records/GameHelperData.h"
#include "state/rules/EnergyManager.h"
#include "state/rules/HeroSkillManager.h"
#include "state/rules/InvestManager.h"
#include "state/rules/MoneyManager.h"

namespace {

// The tests here drive GameApp's launch, set-up, save and lifecycle calls against a fake host, a
// wall clock they can set and captured logs. They then look at two places: the live records behind
// the manager singletons, and the stored text, decoded again for each check. Helper flags and
// layer pointers outlive a single test, so they are put into a known state before each test or
// case. These keys also serve as the expected load and save order, so their sequence matters and
// not just their presence.
const char* const kAllKeys[] = {"Energy", "Money",        "Social", "Level",     "GameHelper",
                                "Ad",     "CrossPromote", "Hero",   "HeroSkill", "Invest",
                                "Stage",  "Wizard",       "Knight"};

}  // namespace

// Shared start state for the application tests. It fixes the host's date, clears the layer
// pointers in the shared helper and keeps a battle overlay alive for the tests that need one.
class GameAppTest : public GameStateFixture {
  protected:
    void SetUp() override {
        GameStateFixture::SetUp();
        // The daily reset compares this date with the stored one, so a fixed 1225 keeps its
        // outcome the same on whatever day the tests run.
        host().setAnswer("getDayMMdd", "1225");
        // These calls are registered with an empty optional, so the host knows them but hands back
        // no value. A test that needs a text, such as the notification test, sets its own answer.
        for (const char* m : {"LogEvent", "localpush", "RecordScore", "getStringFromKey"})
            host().setAnswer(m, std::nullopt);
        GameHelper* h = records::Helper();
        h->pStoryLayer = nullptr;
        h->pTopLayer = nullptr;
        h->nSceneId = SCENE_LOBBY;
    }
    // The helper outlives the test, so its layer pointers are cleared before story_ gives up its
    // reference. In the other order the helper would briefly hold a pointer to a released layer.
    void TearDown() override {
        GameHelper* h = records::Helper();
        h->pStoryLayer = nullptr;
        h->pTopLayer = nullptr;
        story_.reset();
        GameStateFixture::TearDown();
    }

    GameHelper* Helper() { return records::Helper(); }
    // Dereferences pGameHelperData without a check, so it must be bound first. The tests run
    // InitMangerAll or OnLaunch before they call this.
    GameHelperData& HelperData() { return *Helper()->pGameHelperData; }

    // A battle with its overlay.
    StoryLayer* InBattle() {
        story_ = StoryLayer::create();
        // With -1 as the start value, a test can tell a panel that was never opened from one
        // opened with PAUSE_MODE_BATTLE.
        story_->nPauseMode = -1;  // no panel opened yet
        Helper()->pStoryLayer = story_.get();
        Helper()->nSceneId = SCENE_BATTLE;
        return story_.get();
    }

    // Reads the time stamp out of the stored record, not the live one. Tests move the wall clock
    // and then compare this value, which tells whether a record was written again or still holds
    // its earlier text.
    static double StoredStamp(const char* key) {
        return Commons::GetDoubleFromDictionary("TIME_FLAG", StoredDict(key));
    }

    engine::RefPtr<StoryLayer> story_;
};

TEST_F(GameAppTest, FirstLaunchSetsUpTheScreenStoresEveryRecordAndRunsTheLobby) {
    // A wrong path is put in first, so the later check proves that the launch replaces the search
    // list and does not append to it.
    engine::FileUtils::instance().setSearchPaths({"other"});
    GameApp app;
    EXPECT_TRUE(app.OnLaunch());

    engine::Director* d = engine::Director::getInstance();
    EXPECT_FLOAT_EQ(d->getContentScaleFactor(), 2.0f);
    EXPECT_EQ(engine::FileUtils::instance().searchPaths(), (std::vector<std::string>{"hd", "data"}));
    EXPECT_FLOAT_EQ(d->getWinSize().width, 394);
    EXPECT_FLOAT_EQ(d->getWinSize().height, 700);
    EXPECT_EQ(d->getResolutionPolicy(), engine::ResolutionPolicy::ExactFit);
    EXPECT_DOUBLE_EQ(d->getAnimationInterval(), 1.0 / 60);
    ASSERT_NE(d->getRunningScene(), nullptr);
    ASSERT_EQ(d->getRunningScene()->getChildren().size(), 1u);
    EXPECT_NE(dynamic_cast<Intro*>(d->getRunningScene()->getChildren()[0]), nullptr);
    EXPECT_EQ(Helper()->nSceneId, SCENE_LOBBY);
    EXPECT_TRUE(LogHas("scale 1.000000"));

    for (const char* key : kAllKeys) EXPECT_TRUE(Has(key)) << key;
    EXPECT_EQ(HelperData().nNowVRID, 1);
    EXPECT_EQ(HelperData().nDayCount, 1) << "the first lobby counts the day";
    EXPECT_FALSE(HeroSkillManager::CreateInstance()->bFullSkill);
    // The text of the first message box goes into the failure message, so an unexpected load error
    // can be read straight from the test output.
    EXPECT_TRUE(Boxes().empty()) << (Boxes().empty() ? "" : Boxes()[0].text);
}

// Every mark starts at the opposite of its expected value, so a mark that the set-up forgets shows
// up as a failure. The scene id, the top layer and the typed command are given recognisable values
// because they must survive.
TEST_F(GameAppTest, ManagerSetUpResetsTheRunTimeMarks) {
    GameHelper* h = Helper();
    engine::RefPtr<TopLayer> top = TopLayer::create();
    TopLayer* topBar = top.get();
    h->pTopLayer = topBar;
    h->nSceneId = SCENE_BATTLE;
    // These two are the exceptions: the set-up turns them on, while the marks in the list below
    // are turned off.
    h->bServerTimeOk = h->bReviewAllowed = false;
    // The list holds addresses, so the loop changes the helper's own members. The check after the
    // set-up repeats the same members by value; a new mark has to go into both lists to be
    // covered.
    for (bool* mark :
         {&h->bPopupOpen, &h->bLobbyVisited, &h->bInBattle, &h->bReviewShowing, &h->bPanelShown,
          &h->bPausePanelOpen, &h->bSignInCover, &h->bServicesOpen, &h->bNewDungeon, &h->bVideoBoost,
          &h->bCurseDone, &h->bMiniMan, &h->bMiniWoMan, &h->bMiniGameEnded, &h->bRankGuide})
        *mark = true;
    h->nRunPlayCount = 7;
    // The local reference keeps the layer alive for the whole test, so the null pointer expected
    // later comes from the set-up and not from the layer's destruction.
    engine::RefPtr<MainBtnLayer> buttons = MainBtnLayer::create();
    h->pMainBtnLayer = buttons.get();
    HeroSkillManager* skill = HeroSkillManager::CreateInstance();
    skill->bRecording = skill->bCommandOpen = skill->bSkillRunning = true;
    skill->nSkillGauge = 9;
    skill->nCommand = 13;
    InvestManager::CreateInstance()->nHealCount = 4;

    GameApp::InitMangerAll();

    EXPECT_TRUE(h->bServerTimeOk);
    EXPECT_TRUE(h->bReviewAllowed);
    for (bool mark : {h->bPopupOpen, h->bLobbyVisited, h->bInBattle, h->bReviewShowing, h->bPanelShown,
                      h->bPausePanelOpen, h->bSignInCover, h->bServicesOpen, h->bNewDungeon, h->bVideoBoost,
                      h->bCurseDone, h->bMiniMan, h->bMiniWoMan, h->bMiniGameEnded, h->bRankGuide})
        EXPECT_FALSE(mark);
    EXPECT_EQ(h->nRunPlayCount, 0);
    EXPECT_EQ(h->pMainBtnLayer, nullptr);
    EXPECT_EQ(h->pTopLayer, topBar) << "the scene set-ups own it";
    EXPECT_EQ(h->nSceneId, SCENE_BATTLE);
    EXPECT_FALSE(skill->bRecording || skill->bCommandOpen || skill->bSkillRunning);
    EXPECT_EQ(skill->nSkillGauge, 0);
    EXPECT_EQ(skill->nCommand, 13) << "the command is left as it is";
    EXPECT_EQ(InvestManager::CreateInstance()->nHealCount, 0);
}

// Each case overwrites one stored record and runs the whole set-up again, and the records left by
// earlier cases stay in the store. The checks are functions because each one looks at a different
// manager. A reward id of 0 or a missing one becomes 1, while 5 is kept, and the skill queue
// counts as full only when none of its three slots holds -1.
TEST_F(GameAppTest, StoredRecordsDecideTheLaunchValues) {
    struct Case {
        const char* label;
        const char* key;
        const char* json;
        std::function<void()> check;
    };
    const std::vector<Case> cases = {
        {"reward id 0", "GameHelper", R"({"nNowVRID":0})", [&] { EXPECT_EQ(HelperData().nNowVRID, 1); }},
        {"reward id missing", "GameHelper", R"({"nGameCount":3})",
         [&] { EXPECT_EQ(HelperData().nNowVRID, 1); }},
        {"reward id kept", "GameHelper", R"({"nNowVRID":5})", [&] { EXPECT_EQ(HelperData().nNowVRID, 5); }},
        {"skill queue full", "HeroSkill", R"({"nSkill1":4,"nSkill2":7,"nSkill3":2})",
         [] { EXPECT_TRUE(HeroSkillManager::CreateInstance()->bFullSkill); }},
        {"skill queue with a gap", "HeroSkill", R"({"nSkill1":4,"nSkill2":-1,"nSkill3":2})",
         [] { EXPECT_FALSE(HeroSkillManager::CreateInstance()->bFullSkill); }},
        {"chest clock caught up, nothing saved", "Energy",
         R"({"nEnergyMAX":1,"nNowEnergy":0,"nDelayTime":10800,"nNowTimeSec":0,"nLastPrevTime":1699996400,)"
         R"("nLastPrevTimeSec":1000,"TIME_FLAG":1699996400})",
         [] {
             // The expected 4600 is the saved nLastPrevTimeSec of 1000 plus 3600 seconds passed
             // since nLastPrevTime. Counting from the stored nNowTimeSec of 0 would give 3600
             // instead. The next check shows that the caught-up value lives in memory only, as the
             // stored text still says 0.
             EXPECT_EQ(EnergyManager::CreateInstance()->pEnergyData->nNowTimeSec, 4600);
             EXPECT_EQ(Commons::GetIntFromDictionary("nNowTimeSec", StoredDict("Energy")), 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        PutStoredText(c.key, c.json);
        GameApp::InitMangerAll();
        c.check();
    }
}

// The reset depends on whether today's date differs from the stored one, not on which is later.
// Without an answer from the host today counts as 0, so a stored 0 means no change, while a stored
// 1224 triggers a reset and leaves 0 as the new day.
TEST_F(GameAppTest, DailyResetOfTheShareCounters) {
    struct Case {
        const char* label;
        const char* storedDay;
        bool hostReachable;
        bool reset;
        int dayAfter;
    };
    const char* kCounters[] = {"nTwitterInvite",  "nTwitterPost",  "nEmailInvite", "nEmailPost",
                               "nFacebookInvite", "nFacebookPost", "nKaKaoInvite", "nKaKaoPost"};
    for (const Case& c :
         {Case{"same day", "1225", true, false, 1225}, Case{"new day", "1224", true, true, 1225},
          Case{"no host date, stored 0", "0", false, false, 0},
          Case{"no host date, stored day", "1224", false, true, 0}}) {
        SCOPED_TRACE(c.label);
        // The stamp 5 cannot come from a save at the test's clock time. If it is still there after
        // the set-up, the record was not written; if it has become kNow, it was.
        std::string json = std::string(R"({"TIME_FLAG":5,"nNowDateMMdd":)") + c.storedDay;
        for (const char* k : kCounters) json += std::string(",\"") + k + "\":4";
        PutStoredText("Social", json + "}");
        if (!c.hostReachable) host().removeAnswer("getDayMMdd");
        engine::LogCapture::instance().clear();

        GameApp::InitMangerAll();

        SocialData* social = records::Social();
        EXPECT_EQ(social->nNowDateMMdd, c.dayAfter);
        // On an unchanged day these values are the very text put in above, since nothing is saved.
        // On a new day they prove that the zeros reached the store, and the check after the loop
        // looks at one counter in memory as well.
        for (const char* k : kCounters)
            EXPECT_EQ(Commons::GetIntFromDictionary(k, StoredDict("Social")), c.reset ? 0 : 4) << k;
        EXPECT_EQ(social->nEmailInvite, c.reset ? 0 : 4);
        EXPECT_EQ(SocialManager::CreateInstance()->bNewDay, c.reset);
        EXPECT_DOUBLE_EQ(StoredStamp("Social"), c.reset ? double(kNow) : 5.0) << "saved only on a new day";
        const int today = c.hostReachable ? 1225 : 0;
        std::vector<std::string> want = {"dayday " + std::to_string(today) + " " + c.storedDay};
        // A reset logs the comparison three times: twice with the old day and once after the day
        // has been taken over. For a stored 1224 that is "dayday 1225 1224" twice, then "dayday
        // 1225 1225". An unchanged day logs one line.
        if (c.reset) {
            want.push_back(want[0]);
            want.push_back("dayday " + std::to_string(today) + " " + std::to_string(c.dayAfter));
        }
        std::vector<std::string> got;
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test and lines that merely contain the word are left out.
        for (const auto& l : LogLines())
            if (l.rfind("dayday", 0) == 0) got.push_back(l);
        EXPECT_EQ(got, want);
        // A case without a host date has removed this answer, so it is put back before the next
        // case runs.
        host().setAnswer("getDayMMdd", "1225");
    }
}

// For each of the three counts GameLog sends two events, first the number itself and then the name
// of its range with "-" as the value. The whole list is compared, so order and number of events
// are fixed too.
TEST_F(GameAppTest, GameLogSendsEachCountWithItsBucket) {
    struct Case {
        int days, plays, shares;
        const char *dayBucket, *playBucket, *shareBucket;
    };
    // The upper end of a range belongs to it: 5 plays fall into PLAY_COUNT0_5 and 6 into
    // PLAY_COUNT5_10, just as 10 shares are still SOCIAL_COUNT5_10 and 11 are SOCIAL_COUNT10_.
    // Values below the first range land in it, so day -1 gives DAY_COUNT1 and -3 shares give
    // SOCIAL_COUNT2_5. From day 6 on the name stays DAY_COUNT6_.
    const std::vector<Case> cases = {
        {1, 5, 0, "DAY_COUNT1", "PLAY_COUNT0_5", "SOCIAL_COUNT2_5"},
        {0, 6, 5, "DAY_COUNT1", "PLAY_COUNT5_10", "SOCIAL_COUNT2_5"},
        {2, 10, 6, "DAY_COUNT2", "PLAY_COUNT5_10", "SOCIAL_COUNT5_10"},
        {3, 11, 10, "DAY_COUNT3", "PLAY_COUNT10_20", "SOCIAL_COUNT5_10"},
        {4, 21, 11, "DAY_COUNT4", "PLAY_COUNT20_30", "SOCIAL_COUNT10_"},
        {5, 31, 11, "DAY_COUNT5", "PLAY_COUNT30_50", "SOCIAL_COUNT10_"},
        {6, 51, 11, "DAY_COUNT6_", "PLAY_COUNT50_100", "SOCIAL_COUNT10_"},
        {100, 200, 11, "DAY_COUNT6_", "PLAY_COUNT100_200", "SOCIAL_COUNT10_"},
        {-1, 201, -3, "DAY_COUNT1", "PLAY_COUNT200_", "SOCIAL_COUNT2_5"},
    };
    GameApp::InitMangerAll();
    for (const Case& c : cases) {
        HelperData().nDayCount = c.days;
        HelperData().nGameCount = c.plays;
        HelperData().nSocialCount = c.shares;
        host().clearCalls();
        GameApp::GameLog();
        EXPECT_EQ(CallsTo({"LogEvent"}),
                  (std::vector<std::string>{"LogEvent DAY_COUNT " + std::to_string(c.days),
                                            std::string("LogEvent ") + c.dayBucket + " -",
                                            "LogEvent PLAY_COUNT " + std::to_string(c.plays),
                                            std::string("LogEvent ") + c.playBucket + " -",
                                            "LogEvent SOCIAL_COUNT " + std::to_string(c.shares),
                                            std::string("LogEvent ") + c.shareBucket + " -"}));
    }
}

// Saving, the score, the notification and the sound pause happen in every case, the lobby
// included. The pause panel opens only when a battle is running, its overlay exists and neither
// the services screen nor the sign-in cover is up; each of the other cases breaks one of these
// conditions.
TEST_F(GameAppTest, BackgroundSavesEverythingAndPausesABattle) {
    struct Case {
        const char* label;
        bool battle, overlay, servicesOpen, signInCover;
        bool pausePanel;
    };
    for (const Case& c :
         {Case{"lobby", false, true, false, false, false}, Case{"battle", true, true, false, false, true},
          Case{"battle without overlay", true, false, false, false, false},
          Case{"game-services screen", true, true, true, false, false},
          Case{"sign-in cover", true, true, false, true, false}}) {
        SCOPED_TRACE(c.label);
        GameApp app;
        app.OnLaunch();
        // The battle is set up after the launch, which itself puts the scene id to the lobby. The
        // cases then take parts of it away, and the local pointer still allows nPauseMode to be
        // read when the helper no longer knows the overlay.
        StoryLayer* story = InBattle();
        if (!c.battle) Helper()->nSceneId = SCENE_LOBBY;
        if (!c.overlay) Helper()->pStoryLayer = nullptr;
        Helper()->bServicesOpen = c.servicesOpen;
        Helper()->bSignInCover = c.signInCover;
        // The fraction shows how the score is sent: 1234.6 arrives as 1235, so it is rounded and
        // not cut off.
        MoneyManager::CreateInstance()->pMoneyData->nCoin = 1234.6;
        // The launch has already stored records at an earlier time. Moving the clock by 100
        // seconds makes the stamps below prove a save on entering the background.
        engine::WallClock::set(kNow + 100);
        host().clearCalls();
        engine::AudioEngine::instance().clearCalls();

        app.OnEnterBackground();

        engine::Director* d = engine::Director::getInstance();
        EXPECT_FALSE(d->isAnimating());
        EXPECT_TRUE(d->isPaused());
        EXPECT_EQ(Helper()->bPausePanelOpen, c.pausePanel);
        EXPECT_EQ(story->nPauseMode, c.pausePanel ? PAUSE_MODE_BATTLE : -1);
        for (const char* key : kAllKeys) EXPECT_DOUBLE_EQ(StoredStamp(key), double(kNow + 100)) << key;
        const std::vector<std::string> calls = CallsTo({"RecordScore", "localpush"});
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[0], "RecordScore 1235 G");
        // Only the start of the call is compared, since no notification text is set for this test.
        EXPECT_EQ(calls[1].rfind("localpush 10800 ", 0), 0u) << calls[1];
        EXPECT_EQ(CallsTo({"LogEvent"}).size(), 6u);
        const auto& audio = engine::AudioEngine::instance().calls();
        // Other sounds may come before the pause, so only the last two calls are checked, effects
        // before music. The size is asserted first because the next line counts back from the end.
        ASSERT_GE(audio.size(), 2u);
        EXPECT_EQ(audio[audio.size() - 2], "pauseAllEffects");
        EXPECT_EQ(audio.back(), "pauseBackgroundMusic");
        // The next case launches again, so the overlay is taken out of the helper, released, and
        // the director put back to its initial state, in that order.
        Helper()->pStoryLayer = nullptr;
        story_.reset();
        d->reset();
    }
}

// The delay is what remains of the chest time: 10800 - 800 gives 10000 seconds. At 10800 nothing
// remains and at 11000 the result would be -200, so no notification is sent. A stored delay of 0
// is taken as 10800, which again gives 10000.
TEST_F(GameAppTest, BackgroundNotificationForTheTimeLeft) {
    struct Case {
        const char* label;
        int counter, delay;
        bool pushNo;
        int pushSeconds;  // 0: none
    };
    for (const Case& c :
         {Case{"time left", 800, 10800, false, 10000}, Case{"run out", 10800, 10800, false, 0},
          Case{"beyond the delay", 11000, 10800, false, 0}, Case{"notifications off", 800, 10800, true, 0},
          Case{"default delay", 800, 0, false, 10000}}) {
        SCOPED_TRACE(c.label);
        GameApp app;
        app.OnLaunch();
        EnergyData* e = EnergyManager::CreateInstance()->pEnergyData;
        // The values go into the live record after the launch, so loading and catching up cannot
        // change them before the background call uses them.
        e->nNowTimeSec = c.counter;
        e->nDelayTime = c.delay;
        HelperData().PushNo = c.pushNo;
        host().setAnswer("getStringFromKey", "Your chest is full");
        host().clearCalls();
        app.OnEnterBackground();
        const auto pushes = CallsTo({"localpush"});
        if (c.pushSeconds == 0) {
            EXPECT_TRUE(pushes.empty());
        } else {
            EXPECT_EQ(pushes, (std::vector<std::string>{"localpush " + std::to_string(c.pushSeconds) +
                                                        " Your chest is full"}));
        }
        engine::Director::getInstance()->reset();
    }
}

// The panel comes back only for a battle with its overlay whose pause mark is set. In the lobby or
// without an overlay the mark is dropped. Coming back from the services screen clears that
// screen's own mark and leaves the pause mark set, and the sign-in cover also leaves it set, so in
// both cases the panel stays closed for now.
TEST_F(GameAppTest, ForegroundReopensTheBattlePausePanel) {
    struct Case {
        const char* label;
        bool battle, overlay, pauseOpen, servicesOpen, signInCover;
        bool reopened, markAfter, servicesAfter;
    };
    for (const Case& c :
         {Case{"battle paused", true, true, true, false, false, true, true, false},
          Case{"battle not paused", true, true, false, false, false, false, false, false},
          Case{"battle without overlay", true, false, true, false, false, false, false, false},
          Case{"lobby with panel open", false, true, true, false, false, false, false, false},
          Case{"back from game services", true, true, true, true, false, false, true, false},
          Case{"sign-in cover", true, true, true, false, true, false, true, false}}) {
        SCOPED_TRACE(c.label);
        GameApp app;
        app.OnLaunch();
        StoryLayer* story = InBattle();
        if (!c.battle) Helper()->nSceneId = SCENE_LOBBY;
        if (!c.overlay) Helper()->pStoryLayer = nullptr;
        // The marks are written after the launch, so nothing the launch does can alter them before
        // the call under test.
        Helper()->bPausePanelOpen = c.pauseOpen;
        Helper()->bServicesOpen = c.servicesOpen;
        Helper()->bSignInCover = c.signInCover;
        engine::Director* d = engine::Director::getInstance();
        // This is the state that entering the background leaves in the director. It is set by hand
        // because the real call would also open the pause panel and change the marks under test.
        d->stopAnimation();
        d->pause();
        engine::AudioEngine::instance().clearCalls();

        app.OnEnterForeground();

        EXPECT_TRUE(d->isAnimating());
        EXPECT_EQ(d->isPaused(), c.reopened) << "a reopened pause panel pauses the director";
        EXPECT_EQ(story->nPauseMode, c.reopened ? PAUSE_MODE_BATTLE : -1);
        EXPECT_EQ(Helper()->bPausePanelOpen, c.markAfter);
        EXPECT_EQ(Helper()->bServicesOpen, c.servicesAfter);
        EXPECT_EQ(engine::AudioEngine::instance().calls(),
                  (std::vector<std::string>{"resumeAllEffects", "resumeBackgroundMusic"}));
        Helper()->pStoryLayer = nullptr;
        story_.reset();
        d->reset();
    }
}

// The records are created, loaded and saved in their fixed order.
TEST_F(GameAppTest, RecordsLoadAndSaveInTheirFixedOrder) {
    // The record a JSON text belongs to, by a member only that record has.
    auto recordOf = [](const std::string& json) -> std::string {
        // The name is searched together with its quotes, so a longer member name that merely
        // contains it does not match. A text without a known member yields "?", which keeps its
        // place in the list and makes the comparison fail visibly.
        static const std::pair<const char*, const char*> kMarks[] = {
            {"Energy", "nEnergyMAX"},        {"Money", "nCoin"},         {"Social", "nNowDateMMdd"},
            {"Level", "nNowLevel"},          {"GameHelper", "nNowVRID"}, {"Ad", "nAdCnt"},
            {"CrossPromote", "arCrossList"}, {"Hero", "nSelectedHero"},  {"HeroSkill", "nNowSkill"},
            {"Invest", "nNowInvest"},        {"Stage", "nNowB"},         {"Wizard", "nSelectMagic"},
            {"Knight", "nSelectKnight"}};
        for (const auto& m : kMarks)
            if (json.find(std::string("\"") + m.second + "\"") != std::string::npos) return m.first;
        return "?";
    };
    // Lists the records in the order the host saw them. Encode_data receives plain JSON, while
    // Decode_data receives the encoded text, which has to be decoded here before its record can be
    // recognised.
    auto records = [&](const char* method, bool decode) {
        std::vector<std::string> out;
        for (const auto& c : host().calls()) {
            if (c.name != method || c.args.empty()) continue;
            out.push_back(recordOf(decode ? testsupport::FakeHost::Decode(c.args[0]) : c.args[0]));
        }
        return out;
    };
    const std::vector<std::string> order(std::begin(kAllKeys), std::end(kAllKeys));

    host().clearCalls();
    GameApp::InitMangerAll();  // first launch: each record is stored as it is created
    std::vector<std::string> firstSaves = order;
    // Index 3 is directly behind the first "Social" at index 2, giving Energy, Money, Social,
    // Social, Level. The daily reset therefore runs before the level record is created.
    firstSaves.insert(firstSaves.begin() + 3, "Social");  // the daily reset saves it again
    EXPECT_EQ(records("Encode_data", false), firstSaves);

    host().clearCalls();
    GameApp::InitMangerAll();
    EXPECT_EQ(records("Decode_data", true), order) << "each record read and decoded once";
    EXPECT_TRUE(records("Encode_data", false).empty()) << "same day: nothing is saved";

    host().clearCalls();
    GameApp::SaveDataAll();
    EXPECT_EQ(records("Encode_data", false), order);
}

TEST_F(GameAppTest, SaveDataAllWritesEveryRecordInOrder) {
    GameApp::InitMangerAll();
    // The set-up has just stored every record, so the clock moves on by 60 seconds to tell the new
    // save from that one.
    engine::WallClock::set(kNow + 60);
    MoneyManager::CreateInstance()->pMoneyData->nCash = 77;
    GameApp::SaveDataAll();
    for (const char* key : kAllKeys) EXPECT_DOUBLE_EQ(StoredStamp(key), double(kNow + 60)) << key;
    EXPECT_EQ(Commons::GetIntFromDictionary("nCash", StoredDict("Money")), 77);
    EnergyData* e = EnergyManager::CreateInstance()->pEnergyData;
    // Saving the energy record also notes the time in nLastPrevTime, from which the next start
    // works out how many seconds have passed.
    EXPECT_DOUBLE_EQ(e->nLastPrevTime, double(kNow + 60));
}
