// The social and ad bridges against the recording host: every wrapper's call
// and default, the ad-free gate, the rewarded-video poll, the screenshot.

#include <filesystem>
#include <functional>
#include <thread>

#include "ServicesFixture.h"
#include "platform/scene/Layer.h"
#include "platform/visuals/RenderTexture.h"
#include "progression/MainBtnLayer.h"
#include "services/ServiceAccess.h"
#include "services/ServiceSettings.h"

namespace servicestest {
namespace {

using Call = std::function<void()>;

// One wrapper call and what the host must see of it. The name serves both as the trace label and
// as the key for setAnswer and callsTo, so it has to match the host method's spelling exactly. The
// args are compared as text, numbers included: ShowBannerAd(3, 4) is expected as "3" and "4".
struct VoidRow {
    const char* name;
    Call call;
    std::vector<std::string> args;
};

// Runs each row twice, first with the host method present, then with it removed. A new wrapper
// needs only a new row, as long as its call can be repeated.
TEST_F(ServicesTest, EveryVoidWrapperCallsItsHostMethodOrNothing) {
    SocialManager* s = Social();
    AdManager* a = Ads();
    // ShowVideoReward takes no argument here, yet the host gets "0": the wrapper adds the current
    // step itself. VideoPollTest sets nNowVRID to 1 and expects "1" from the same call.
    const std::vector<VoidRow> rows = {
        {"GooglePlusLogIn", [s] { s->GooglePlusLogIn(); }, {}},
        {"GooglePlusLogOut", [s] { s->GooglePlusLogOut(); }, {}},
        {"ShowAchievements", [s] { s->ShowAchievements(); }, {}},
        {"ShowLeaderboard", [s] { s->ShowLeaderboard(); }, {}},
        {"showQuests", [s] { s->showQuests(); }, {}},
        {"ShowDovuv", [s] { s->ShowDovuv(); }, {}},
        {"SubmitEvent", [s] { s->SubmitEvent("heal"); }, {"heal"}},
        {"AchievementsClear", [s] { s->AchievementsClear("22"); }, {"22"}},
        {"RecordScore", [s] { s->RecordScore("1234", "G"); }, {"1234", "G"}},
        {"goKakao", [s] { s->goKakao("hi"); }, {"hi"}},
        {"LoadDataForCloud", [s] { s->LoadDataForCloud(); }, {}},
        {"InitVideoAd",
         [a] {
             // Cleared inside the lambda and not once before the loop, because the lambda runs
             // twice and both runs must start from a bridge that is not yet set up.
             a->bVideoAdInited = false;
             a->InitVideoAd();
         },
         {}},
        {"InitFullAd", [a] { a->InitFullAd(); }, {}},
        {"ShowBannerAd", [a] { a->ShowBannerAd(3, 4); }, {"3", "4"}},
        {"HideBannerAd", [a] { a->HideBannerAd(1, 0); }, {"1", "0"}},
        {"ShowVideoReward", [a] { a->ShowVideoReward(); }, {"0"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        host().clearCalls();
        // A nullopt answer means that the method exists but returns nothing. That differs from
        // removeAnswer below, after which the method does not exist at all.
        host().setAnswer(row.name, std::nullopt);
        row.call();
        auto calls = host().callsTo(row.name);
        // Asserted, not expected, because the next line indexes calls[0]. A failure here ends the
        // whole test, so the later rows do not run.
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].args, row.args);

        // Without the method nothing is called and nothing breaks.
        host().removeAnswer(row.name);
        // The call from the first half is still recorded. Without this clear the emptiness check
        // would find it and fail.
        host().clearCalls();
        row.call();
        EXPECT_TRUE(host().callsTo(row.name).empty());
    }
}

// Both log-in queries count only the exact text "1" as yes. Answers such as "true" or "2" are a
// no, and so is a missing method.
TEST_F(ServicesTest, SignInAnswersAreTrueOnlyForTheIntegerOne) {
    struct Row {
        // Here nullopt leads to removeAnswer. It is not passed on to setAnswer, where it would
        // mean a method that exists without a result.
        std::optional<std::string> answer;  // nullopt: method missing
        bool expected;
    };
    const std::vector<Row> rows = {
        {"1", true}, {"0", false}, {"true", false}, {"2", false}, {"", false}, {std::nullopt, false},
    };
    for (const char* method : {"isSignInPlus", "isLoginCallDone"}) {
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(method) + " answer " + row.answer.value_or("(missing)"));
            if (row.answer)
                host().setAnswer(method, *row.answer);
            else
                host().removeAnswer(method);
            bool got = std::string(method) == "isSignInPlus" ? Social()->isSignInPlus()
                                                             : Social()->isLoginCallDone();
            EXPECT_EQ(got, row.expected);
        }
    }
}

// Energy()->bIapDouble is the gate. While it is set, the gated wrappers must not reach the host,
// but HideAd still must, so that a banner already on screen can be taken down.
TEST_F(ServicesTest, AdFreeFlagGatesEveryAdButHideAndSetUp) {
    host().setAnswer("GetPreferredLanguage", "en");
    // A list of pairs and not a map, since ShowFullAd appears twice: ShowFullAd(2, 0) and FullAd
    // are separate wrappers that end in the same host method. ShowAd likewise arrives at the host
    // as ShowBannerAd.
    const std::vector<std::pair<const char*, Call>> gated = {
        {"ShowBannerAd", [] { Ads()->ShowAd(); }},   {"ShowFullAd", [] { Ads()->ShowFullAd(2, 0); }},
        {"ShowFullAd", [] { Ads()->FullAd(); }},     {"ReadyFullAd", [] { Ads()->ReadyFullAd(); }},
        {"ShowHousAd", [] { Ads()->ShowHousAd(); }}, {"ViDeoAd", [] { Ads()->ViDeoAd(3); }},
    };
    for (bool adFree : {true, false}) {
        Energy()->bIapDouble = adFree;
        for (const auto& [name, call] : gated) {
            SCOPED_TRACE(std::string(name) + (adFree ? " ad-free" : " with ads"));
            // The method is present in both modes, so zero calls in the ad-free pass can come only
            // from the gate and not from a method the host lacks.
            host().setAnswer(name, std::nullopt);
            host().clearCalls();
            call();
            EXPECT_EQ(host().callsTo(name).size(), adFree ? 0u : 1u);
        }
        host().setAnswer("HideBannerAd", std::nullopt);
        host().clearCalls();
        Ads()->HideAd();
        // One HideAd gives two host calls, for banner 1 and then banner 2. The comparison covers
        // the order too, and is the same with and without ads.
        EXPECT_EQ(ArgsOf("HideBannerAd"), (std::vector<std::vector<std::string>>{{"1", "0"}, {"2", "0"}}));
    }

    // With ads, the banner arguments follow the language.
    Energy()->bIapDouble = false;
    // Shows up as the second banner argument for Korean. The value 7 differs from the 0 used for
    // other languages, so a mix-up of the two cases is noticed.
    records::Ad()->nKorAd = 7;
    host().setAnswer("ShowBannerAd", std::nullopt);
    // The language is not matched by its first two letters alone: "ko" and "ko-KR" get {"0", "7"},
    // while "kor" also begins with "ko" but gets {"1", "0"} like English.
    for (const auto& [language, args] : std::vector<std::pair<std::string, std::vector<std::string>>>{
             {"ko-KR", {"0", "7"}}, {"ko", {"0", "7"}}, {"en", {"1", "0"}}, {"kor", {"1", "0"}}}) {
        SCOPED_TRACE(language);
        host().setAnswer("GetPreferredLanguage", language);
        host().clearCalls();
        Ads()->ShowAd();
        EXPECT_EQ(ArgsOf("ShowBannerAd"), (std::vector<std::vector<std::string>>{args}));
    }
}

TEST_F(ServicesTest, InitAdRunsOncePerSetUpAndStoresTheInstallCheck) {
    // InitAd reads the package id to look up from this setting, so it has to be stored before the
    // first call.
    engine::SettingsStore::instance().setStringForKey(ServiceSettings::kPromoPackageIdKey,
                                                      "com.example.other");
    host().setAnswer("InitAd", std::nullopt);
    host().setAnswer("isPackageExisted", "1");
    Ads()->InitAd();
    Ads()->InitAd();
    // Two calls to InitAd, one host call: the second is stopped by the manager's own once-only
    // guard. The "1" answered for isPackageExisted is kept and read back through
    // install_zipline().
    EXPECT_EQ(host().callsTo("InitAd").size(), 1u);
    EXPECT_EQ(ArgsOf("isPackageExisted").front(), std::vector<std::string>{"com.example.other"});
    EXPECT_TRUE(Ads()->install_zipline());

    // A cloud restore sets the manager up again: the host is asked again.
    GameApp::InitMangerAll();
    // The recorded calls are not cleared in between, so the expected total of 2 is the one from
    // before plus one after the new set-up.
    Ads()->InitAd();
    EXPECT_EQ(host().callsTo("InitAd").size(), 2u);
}

// The chosen counts rule out simple patterns: 8 and 10 are both even but differ, and 4 is refused
// although 8 and 12, also multiples of four, are accepted.
TEST_F(ServicesTest, VideoAdTurnsFollowThePlayCount) {
    records::Ad()->nVideo = 1;
    for (const auto& [count, expected] : std::vector<std::pair<int, bool>>{
             {0, true}, {5, true}, {8, true}, {12, true}, {4, false}, {6, false}, {10, false}}) {
        HelperData()->nGameCount = count;
        EXPECT_EQ(Ads()->IsVideoAdEnabel(), expected) << count;
    }
    // The count 5 was accepted above with nVideo at 1. Repeating it with nVideo at 0 shows that
    // this switch overrides the play count.
    records::Ad()->nVideo = 0;
    HelperData()->nGameCount = 5;
    EXPECT_FALSE(Ads()->IsVideoAdEnabel());
}

// The poll of a running rewarded video, with a live main button layer.
class VideoPollTest : public ServicesTest {
  protected:
    // The base set-up goes first because the layer and the Helper access below rely on the
    // fixture. The test then holds its own reference to the layer, so the plain pointer stored in
    // Helper stays valid until TearDown.
    void SetUp() override {
        ServicesTest::SetUp();
        layer_ = MainBtnLayer::create();
        layer_->retain();
        Helper()->pMainBtnLayer = layer_;
        host().setAnswer("ShowVideoReward", std::nullopt);
    }
    // Undoes SetUp in reverse. Helper lets go of its pointer before the layer is released, so it
    // is never left pointing at a destroyed layer, and the base fixture goes last.
    void TearDown() override {
        Helper()->pMainBtnLayer = nullptr;
        layer_->release();
        ServicesTest::TearDown();
    }
    // Sets the two host answers that a poll reads. The finished answer decides whether anything
    // happens at all; the earned answer matters only after that. With earned "1" and finished "0"
    // the poll must still wait.
    void Answer(const char* earned, const char* finished) {
        host().setAnswer("GetVideoRewardCallBackStatus", earned);
        host().setAnswer("FinishRewardVideo", finished);
    }
    MainBtnLayer* layer_ = nullptr;
};

// Each row starts at step 1. An earned video pays 2 gems and moves on to step 2; one closed early
// pays nothing and stays at 1. With the portal boost an earned video also leaves gems and step
// alone, as the video was watched for the boost.
TEST_F(VideoPollTest, FinishedVideoGrantsTheStepOrClosesTheAttempt) {
    struct Row {
        const char* name;
        const char* earned;
        bool boost;
        int gems;      // paid
        int nextStep;  // "nNowVRID" afterwards
    };
    const std::vector<Row> rows = {
        {"earned", "1", false, 2, 2},
        {"closed early", "0", false, 0, 1},
        {"portal boost", "1", true, 0, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        HelperData()->nNowVRID = 1;
        // Gems are compared as a difference, since the amount paid in one row is still there in
        // the next.
        int before = Money().nCash;
        Helper()->bVideoBoost = row.boost;
        // The popup and busy flags start raised, so that finding them down after the finished poll
        // proves that the poll lowered them.
        Helper()->bPopupOpen = true;
        layer_->bBuyBusy = true;
        layer_->bPanelOpen = true;
        records::Ad()->bEqualReq = true;
        host().clearCalls();
        Ads()->ShowVideoReward();
        EXPECT_EQ(ArgsOf("ShowVideoReward").front(), std::vector<std::string>{"1"});

        // Not finished yet: nothing changes, the poll asks again.
        Answer(row.earned, "0");
        Ads()->CheckVideoReward();
        EXPECT_TRUE(Ads()->bVideoRunning);
        EXPECT_TRUE(layer_->bBuyBusy);

        // The earned answer is the same as before; only finished has changed. Whatever happens now
        // is therefore caused by the finish.
        Answer(row.earned, "1");
        Ads()->CheckVideoReward();
        EXPECT_FALSE(Ads()->bVideoRunning);
        EXPECT_FALSE(Helper()->bPopupOpen);
        EXPECT_EQ(Money().nCash - before, row.gems);
        EXPECT_EQ(HelperData()->nNowVRID, row.nextStep);
        if (!row.boost) {
            EXPECT_FALSE(layer_->bBuyBusy);
        }

        // Nothing runs any more.
        host().clearCalls();
        // With bVideoRunning down, the poll must return before it asks the host. Otherwise the
        // finished answer, still "1", could pay the same video again.
        Ads()->CheckVideoReward();
        EXPECT_TRUE(host().callsTo("FinishRewardVideo").empty());
    }
}

// Step 8 is the end of the row: it pays 10 gems and the next step is 1, not 9. The wrap also
// raises bRewardStart and sets the first item's nPastTime back to 0.
TEST_F(VideoPollTest, LastStepGoesBackToTheFirstWithItsCountReset) {
    HelperData()->nNowVRID = 8;
    int before = Money().nCash;
    Ads()->ShowVideoReward();
    Answer("1", "1");
    Ads()->CheckVideoReward();
    EXPECT_EQ(Money().nCash - before, 10);
    EXPECT_EQ(HelperData()->nNowVRID, 1);
    EXPECT_TRUE(HelperData()->bRewardStart);
    // Step numbers begin at 1 but list positions at 0, so step 1 is found at index 0. A wrong type
    // or a missing item gives a null pointer, which the assert catches before it is used.
    auto* first = dynamic_cast<VideoRewardItem*>(HelperData()->arVideoRewardList->objectAtIndex(0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->nPastTime, 0);
    ASSERT_FALSE(Boxes().empty());
}

TEST_F(ServicesTest, ScreenshotPathIsKeptOnlyForAWrittenFile) {
    testsupport::TempDir dir;
    engine::FileUtils::instance().setWritablePath(dir.path() + "/w/");
    host().setAnswer("ShareSNS", std::nullopt);

    // No capture yet: the share hands over the empty path.
    Social()->ShareSNS("look");
    EXPECT_EQ(ArgsOf("ShareSNS").back(), (std::vector<std::string>{"look", ""}));

    // Without a running scene nothing is written and the path stays empty.
    Social()->ScreenCapture();
    EXPECT_EQ(Social()->strScreenShotPath, "");

    engine::Scene* scene = engine::Scene::create();
    engine::Director::getInstance()->runWithScene(scene);
    // The file is written on the file worker; its path is kept on the frame after.
    auto written = [] {
        // The order matters: the worker has to be done before the step, because the path is taken
        // over on the frame thread and a step made too early may find no finished file.
        engine::RenderTexture::WaitForBackgroundSaves();
        engine::Director::getInstance()->step(1.0f / 60);
    };
    Social()->ScreenCapture();
    written();
    std::string path = dir.path() + "/w/ScreenShot.jpg";
    EXPECT_EQ(Social()->strScreenShotPath, path);
    EXPECT_TRUE(std::filesystem::exists(path));

    // Every later share of the run hands over the same path.
    Social()->ShareSNS("again");
    EXPECT_EQ(ArgsOf("ShareSNS").back(), (std::vector<std::string>{"again", path}));

    // A folder that cannot be written keeps the old path.
    std::filesystem::remove_all(dir.path() + "/w");
    // A plain file takes the place of the folder, so nothing can be created below it. Unlike a
    // change of permissions, this also fails for a user with full rights.
    dir.write("blocked", "x");
    engine::FileUtils::instance().setWritablePath(dir.path() + "/blocked/");
    // Cleared first so that the outcome is visible. Had the earlier path stayed, a failed capture
    // that kept it would look much like a successful one.
    Social()->strScreenShotPath.clear();
    Social()->ScreenCapture();
    written();
    EXPECT_EQ(Social()->strScreenShotPath, "");
}

TEST_F(ServicesTest, TheScreenshotIsWrittenOffTheFrameThreadAndTheShareWaitsForIt) {
    testsupport::TempDir dir;
    engine::FileUtils::instance().setWritablePath(dir.path() + "/");
    host().setAnswer("ShareSNS", std::nullopt);
    engine::Director::getInstance()->runWithScene(engine::Scene::create());
    const std::string path = dir.path() + "/ScreenShot.jpg";

    // A share right after the capture: handed over once the file is there,
    // with its path; the frame thread neither encodes nor writes it.
    engine::RenderTexture* rt = engine::RenderTexture::create(8, 8);
    // Saves a texture directly, without the bridge, because only the PendingSave handle tells
    // which thread did the writing. The bridge's own capture is tested after it.
    engine::RenderTexture::PendingSave save =
        rt->saveToFileInBackground("Direct.jpg", engine::ImageFormat::JPEG);
    EXPECT_TRUE(save.wait());
    EXPECT_NE(save.writer(), std::this_thread::get_id());
    EXPECT_TRUE(std::filesystem::exists(dir.path() + "/Direct.jpg"));

    Social()->ScreenCapture();
    // Both shares are requested while the capture is still pending, so they have to be held back
    // and later handed over in the order they were made.
    Social()->ShareSNS("first");
    Social()->ShareSNS("second");
    // The file is complete after this line, yet no share has gone out. That separates the two
    // conditions: a written file alone is not enough, a frame step must follow.
    engine::RenderTexture::WaitForBackgroundSaves();
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_TRUE(ArgsOf("ShareSNS").empty()) << "the share waits for a frame step";
    engine::Director::getInstance()->step(1.0f / 60);
    const auto shares = ArgsOf("ShareSNS");
    EXPECT_EQ(shares, (std::vector<std::vector<std::string>>{{"first", path}, {"second", path}}));
    // A second step with nothing new to share shows that the waiting shares were removed when they
    // were handed over.
    engine::Director::getInstance()->step(1.0f / 60);
    EXPECT_EQ(ArgsOf("ShareSNS").size(), 2u) << "handed over once";
}

TEST_F(ServicesTest, InvitesHandTheirTextToTheBridgeCountAndLog) {
    using Handler = void (GameHelper::*)(engine::RefObject*);
    struct Row {
        const char* event;
        Handler handler;
        bool closingBreak;
        const char* hostMethod;  // what the bridge calls with the text, or nothing
        bool busyShown;
    };
    // Facebook has to stay last. It leaves a next scene waiting in the director, and since the
    // loop never steps the director, a row after it would fail the check that no next scene is
    // set.
    const std::vector<Row> rows = {
        {"TWITTER_INVITE", &GameHelper::TwitterInvite, false, nullptr, true},
        {"KAKAOTALK_INVITE", &GameHelper::KakaoTalkInvite, false, nullptr, true},
        {"KAKAOSTORY_INVITE", &GameHelper::KakaoStoryInvite, false, "ShareSNS", false},
        {"EMAIL_INVITE", &GameHelper::EmailInvite, true, nullptr, false},
        {"FACEBOOK_INVITE", &GameHelper::FaceBookInvite, true, nullptr, true},
    };
    // The host records a call only for a method it has, so the methods checked below must all be
    // present, also where the expected number of calls is zero.
    for (const char* m : {"LogEvent", "ShareSNS", "showLoading", "hideLoading"})
        host().setAnswer(m, std::nullopt);
    // The same "T" comes back for any key, so the expected text shows just how the pieces are
    // joined: "T", a space and a line break, "T", then the link.
    host().setAnswer("getStringFromKey", "T");
    const std::string link = Commons::GetDownLink();
    engine::Director::getInstance()->runWithScene(engine::Scene::create());
    for (const auto& row : rows) {
        SCOPED_TRACE(row.event);
        host().clearCalls();
        int count = HelperData()->nSocialCount;
        // Lowered for each row, so that every handler has to raise it by itself and cannot profit
        // from the one before.
        Ads()->bFullAdAfterShop = false;
        (Helper()->*row.handler)(nullptr);
        EXPECT_EQ(HelperData()->nSocialCount, count + 1);
        EXPECT_TRUE(Ads()->bFullAdAfterShop);
        // Facebook (last) opens a fresh lobby, which logs its own event first.
        bool fresh = row.handler == &GameHelper::FaceBookInvite;
        // The full list of events is compared, so an additional or misplaced event fails as well
        // as a missing one.
        std::vector<std::vector<std::string>> events;
        if (fresh) events.push_back({"INTRO_SCENE", "-"});
        events.push_back({row.event, "-"});
        EXPECT_EQ(ArgsOf("LogEvent"), events);
        EXPECT_EQ(host().callsTo("showLoading").size(), row.busyShown ? 1u : 0u);
        // Facebook (last) without a log-in hides the indicator again and opens a fresh lobby.
        bool facebook = row.handler == &GameHelper::FaceBookInvite;
        EXPECT_EQ(host().callsTo("hideLoading").size(), facebook ? 1u : 0u);
        EXPECT_EQ(engine::Director::getInstance()->getNextScene() != nullptr, facebook);
        // The pending action is 1 for the row whose text goes straight to the host, and 2 for
        // those that make no such call.
        EXPECT_EQ(Social()->nPendingAction, row.hostMethod ? 1 : 2);
        if (row.hostMethod) {
            std::string text = "T \nT" + link + (row.closingBreak ? " \n" : "");
            EXPECT_EQ(ArgsOf(row.hostMethod), (std::vector<std::vector<std::string>>{{text, ""}}));
        }
    }
}

// The limits depend on service and kind: one e-mail invite fills the day, whereas two KakaoTalk
// posts do not and the third does. Rewards differ in currency too: a KakaoTalk post gives 200
// coins, a Facebook post no coins but 1 cash.
TEST_F(ServicesTest, QuotaAndRewardTablesAnswerZeroOutsideTheServices) {
    SocialData* data = records::Social();
    data->nEmailInvite = 1;
    data->nKaKaoPost = 2;
    EXPECT_TRUE(Social()->isDoneTodayQuota(DIST_INVITE, SOCIAL_EMAIL));
    EXPECT_FALSE(Social()->isDoneTodayQuota(DIST_POST, SOCIAL_KAKAOTALK));
    data->nKaKaoPost = 3;
    EXPECT_TRUE(Social()->isDoneTodayQuota(DIST_POST, SOCIAL_KAKAOTALK));
    EXPECT_EQ(Social()->GetRewardCoin(DIST_POST, SOCIAL_KAKAOTALK), 200);
    EXPECT_EQ(Social()->GetRewardCoin(DIST_POST, SOCIAL_FACEBOOK), 0);
    EXPECT_EQ(Social()->GetRewardCash(DIST_POST, SOCIAL_FACEBOOK), 1);
    EXPECT_EQ(Social()->GetRewardEnergy(DIST_INVITE, SOCIAL_EMAIL), 0);
    // Numbers that belong to no service must be answered without reading past the tables: the
    // quota counts as not reached and the rewards are 0.
    for (int kind : {-1, 4, 9}) {
        EXPECT_FALSE(Social()->isDoneTodayQuota(DIST_INVITE, kind));
        EXPECT_EQ(Social()->GetRewardEnergy(DIST_POST, kind) + Social()->GetRewardCoin(DIST_POST, kind) +
                      Social()->GetRewardCash(DIST_INVITE, kind),
                  0);
    }
}

}  // namespace
}  // namespace servicestest
