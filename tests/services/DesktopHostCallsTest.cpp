// The game's host wrappers against the real desktop host: every wrapper
// reaches a method the desktop host registers (same name and signature) with
// its arguments in order, and the cloud, sign-in and video round trips work
// end to end. The recording host of the other tests answers any signature.

#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "ServicesFixture.h"
#include "platform/desktop/DesktopHost.h"
#include "platform/desktop/SaveCodec.h"
#include "platform/scene/Layer.h"
#include "progression/MainBtnLayer.h"
#include "state/records/EnergyData.h"

namespace servicestest {
namespace {

// The base fixture is set up first and its host then replaced by a real desktop host working in a
// temporary profile folder. Tear-down runs the other way round: the bridge holds a plain pointer,
// so it is cleared before the host is destroyed, and the base fixture is dealt with last.
class DesktopCallsTest : public ServicesTest {
  protected:
    void SetUp() override {
        ServicesTest::SetUp();
        engine::DesktopHostOptions options;
        options.profileDir = dir_.path() + "/profile";
        desktop_ = std::make_unique<engine::DesktopHost>(options);
        engine::HostBridge::setBackend(desktop_.get());
        Energy()->bIapDouble = false;  // so the gated ad calls go out
    }
    void TearDown() override {
        engine::HostBridge::setBackend(nullptr);
        desktop_.reset();
        ServicesTest::TearDown();
    }
    engine::DesktopHost& desktop() { return *desktop_; }

    // Declared before the host, so the folder with the profile outlives it even when members are
    // destroyed in their default order.
    testsupport::TempDir dir_;
    std::unique_ptr<engine::DesktopHost> desktop_;
};

// One wrapper call and what it should reach. Empty args mean that the arguments are not compared,
// not that there must be none.
struct Row {
    const char* name;
    std::function<void()> call;
    std::vector<std::string> methods;  // reached, in order
    std::vector<std::string> args;     // of the first one
};

TEST_F(DesktopCallsTest, EveryWrapperReachesARegisteredMethodWithItsArguments) {
    SocialManager* s = Social();
    AdManager* a = Ads();
    GameHelper* h = Helper();
    // The rows run in order on one set of managers, and some build on the row before: the cloud
    // poll asks the host only because the download row left a request pending. Keep such pairs
    // together when adding rows.
    const std::vector<Row> rows = {
        {"text",
         [] { Commons::GetStringFromKey("notice", "notice"); },
         {"getStringFromKey"},
         {"notice", "notice"}},
        {"language", [] { Commons::GetLanguage(); }, {"GetPreferredLanguage"}, {}},
        {"language detail", [] { Commons::GetLanguageDetail(); }, {"GetPreferredLanguageDteail"}, {}},
        {"country", [] { Commons::GetISOCountry(); }, {"GetISOCountry"}, {}},
        {"link", [] { Commons::OpenURL("https://a.example/"); }, {"OpenURL"}, {"https://a.example/"}},
        {"busy on", [] { Commons::ShowSystemLoadingUI(); }, {"showLoading"}, {}},
        {"busy off", [] { Commons::HideSystemLoadingUI(); }, {"hideLoading"}, {}},
        {"notification", [] { Commons::LocalPush(90, "chest"); }, {"localpush"}, {"90", "chest"}},
        {"no notifications", [] { Commons::RemoveLocalPush(); }, {"RemoveLocalPush"}, {}},
        {"decode", [] { Commons::Decode_data("junk"); }, {"Decode_data"}, {"junk"}},
        {"install check", [] { Commons::isPackageExisted("com.x"); }, {"isPackageExisted"}, {"com.x"}},
        {"day", [] { Commons::getDayMMdd(); }, {"getDayMMdd"}, {}},
        {"time", [] { Commons::getTimeHHMM(); }, {"getTimeHHMM"}, {}},
        {"analytics", [] { Commons::LogEvent("E", "-"); }, {"LogEvent"}, {"E", "-"}},
        {"rank", [] { Commons::GetMyRank("D"); }, {"GetMyRank"}, {"D"}},
        {"share", [s] { s->ShareSNS("look"); }, {"ShareSNS"}, {"look", ""}},
        {"message share", [s] { s->goKakao("k"); }, {"goKakao"}, {"k"}},
        {"signed in", [s] { s->isSignInPlus(); }, {"isSignInPlus"}, {}},
        {"sign-in done", [s] { s->isLoginCallDone(); }, {"isLoginCallDone"}, {}},
        {"sign in", [s] { s->GooglePlusLogIn(); }, {"GooglePlusLogIn"}, {}},
        {"sign out", [s] { s->GooglePlusLogOut(); }, {"GooglePlusLogOut"}, {}},
        {"achievements", [s] { s->ShowAchievements(); }, {"ShowAchievements"}, {}},
        {"leaderboard", [s] { s->ShowLeaderboard(); }, {"ShowLeaderboard"}, {}},
        {"quests", [s] { s->showQuests(); }, {"showQuests"}, {}},
        {"community", [s] { s->ShowDovuv(); }, {"ShowDovuv"}, {}},
        {"event", [s] { s->SubmitEvent("heal"); }, {"SubmitEvent"}, {"heal"}},
        {"achievement", [s] { s->AchievementsClear("22"); }, {"AchievementsClear"}, {"22"}},
        {"score", [s] { s->RecordScore("1234", "G"); }, {"RecordScore"}, {"1234", "G"}},
        {"cloud upload", [s] { s->SaveDataForCloud(); }, {"SaveDataForCloud"}, {}},
        {"cloud download", [s] { s->LoadDataForCloud(); }, {"LoadDataForCloud"}, {}},
        {"cloud poll", [s] { s->CheckLoadDataForCloud(); }, {"CheckLoadDataForCloud", "LoadDataSuccess"}, {}},
        {"ad set-up",
         [a] {
             // Clears the mark that set-up was done, so that InitAd has work to do and its calls
             // go out to the host.
             a->bAdInited = false;
             a->InitAd();
         },
         {"isPackageExisted", "InitAd"},
         {}},
        {"video set-up", [a] { a->InitVideoAd(); }, {"InitVideoAd"}, {}},
        {"banner", [a] { a->ShowAd(); }, {"GetPreferredLanguage", "ShowBannerAd"}, {}},
        {"banner hidden", [a] { a->HideAd(); }, {"HideBannerAd", "HideBannerAd"}, {"1", "0"}},
        {"full ad", [a] { a->ShowFullAd(2, 0); }, {"ShowFullAd"}, {"2", "0"}},
        {"full ad ready", [a] { a->ReadyFullAd(); }, {"ReadyFullAd"}, {}},
        {"full ad set-up", [a] { a->InitFullAd(); }, {"InitFullAd"}, {}},
        {"house ad", [a] { a->ShowHousAd(); }, {"ShowHousAd"}, {}},
        {"video ad", [a] { a->ViDeoAd(3); }, {"ViDeoAd"}, {"3"}},
        {"rewarded video", [a] { a->ShowVideoReward(); }, {"ShowVideoReward"}, {"0"}},
        {"video poll",
         [a] { a->CheckVideoReward(); },
         {"GetVideoRewardCallBackStatus", "FinishRewardVideo"},
         {}},
        {"account id",
         [h] {
             // The account id must still be open and a temporary one at hand for the request to
             // lead to both calls, asking for the id and then handing one over.
             h->pGameHelperData->bIdFix = false;
             h->pGameHelperData->strTempUserId = "temp";
             h->GetUserIdFromOS();
         },
         {"GetGoogleIdFromJava", "SetUserId"},
         {}},
    };
    // Collects the names over all rows, including calls a wrapper makes on the side, for the
    // comparison with the host's full list at the end.
    std::set<std::string> reached;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Without this, calls of earlier rows could stand in for ones this wrapper failed to make.
        desktop().clearCallLog();
        row.call();
        // Only calls the host answered with a registered name and signature
        // are logged; the expected ones come in this order among them.
        std::vector<std::string> names;
        for (const auto& c : desktop().callLog()) names.push_back(c.call.name);
        // Walks the log once and moves on with each expected name found, so other calls in between
        // are allowed but a wrong order is not. For "banner hidden" the same name is listed twice,
        // so next reaches 2 only if the host was called twice.
        std::size_t next = 0;
        for (const auto& name : names)
            if (next < row.methods.size() && name == row.methods[next]) ++next;
        EXPECT_EQ(next, row.methods.size()) << "reached: " << ::testing::PrintToString(names);
        // Stops here if the wrapper reached nothing, before the first call's arguments are looked
        // up.
        ASSERT_FALSE(desktop().callLog().empty());
        if (!row.args.empty()) {
            EXPECT_EQ(desktop().callsTo(row.methods.front()).front().call.args, row.args);
        }
        reached.insert(names.begin(), names.end());
    }

    // The save encoding answers without a log entry: only counted.
    desktop().clearCallLog();
    // Compared with the codec's own result, since there is no log entry from which to read the
    // argument.
    EXPECT_EQ(Commons::Encode_data("t"), engine::SaveCodec::Encode("t"));
    EXPECT_TRUE(desktop().callLog().empty());
    EXPECT_EQ(desktop().unloggedCalls(), 1u);
    // Entered by hand, because the log cannot show this call and the comparison of the two sets
    // would fail without it.
    reached.insert("Encode_data");

    // Every method the desktop host offers is reached, except those whose
    // callers (lobby, pause panel, shop) are not built yet.
    const std::set<std::string> notCalledYet = {"GetQuestResult", "DoneQuestResult", "GoFinishClose",
                                                "GoPauseCheck",   "isViedeoAd",      "Data_OK"};
    std::set<std::string> offered;
    for (const auto& m : desktop().methods())
        if (!notCalledYet.count(m.first)) offered.insert(m.first);
    // Equality works in both directions: a method newly registered on the host needs a row above,
    // and a method that was dropped shows up as reached but not offered.
    EXPECT_EQ(reached, offered);
}

// Opened as binary so that line ends are not translated and the text can be compared byte for
// byte. A file that cannot be opened reads as an empty string.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST_F(DesktopCallsTest, CloudCopyRoundTripsThroughTheProfile) {
    // No copy yet: the poll finishes with "nothing_data" and nothing changes.
    Social()->LoadDataForCloud();
    Social()->CheckLoadDataForCloud();
    EXPECT_FALSE(Social()->bCloudLoadPending);
    EXPECT_TRUE(Boxes().empty());
    // Having no copy is not a failure, so neither a refusal nor a message box may come of it.
    EXPECT_FALSE(LogHas("CLOUD_SAVE"));

    Money().nCash = 11;
    Social()->SaveDataForCloud();
    auto uploads = desktop().callsTo("SaveDataForCloud");
    ASSERT_EQ(uploads.size(), 1u);
    // The file in the profile has to hold exactly the text passed to the host, with nothing added
    // or converted on the way to disk.
    EXPECT_EQ(ReadAll(desktop().cloudPath()), uploads[0].call.args.at(0));

    // Saved, not just changed in memory, so the 11 seen after the poll can only come from the
    // cloud copy.
    Money().nCash = 99;
    Money().SaveData();
    // A scene has to be running for the restore to replace, since a restore that works queues a
    // fresh lobby.
    engine::Director::getInstance()->runWithScene(engine::Scene::create());
    Social()->LoadDataForCloud();
    EXPECT_TRUE(Social()->bCloudLoadPending);
    Social()->CheckLoadDataForCloud();
    EXPECT_FALSE(Social()->bCloudLoadPending);
    EXPECT_EQ(Money().nCash, 11);
    EXPECT_FALSE(LogHas("CLOUD_SAVE not restored"));
    EXPECT_NE(engine::Director::getInstance()->getNextScene(), nullptr);
}

// Time passes only through update(), so nothing here waits for a real clock. Sign-in is still open
// after half a second and done after a full one.
TEST_F(DesktopCallsTest, SignInAndRewardedVideoFinishInGameTime) {
    Social()->GooglePlusLogIn();
    desktop().update(0.5);
    EXPECT_FALSE(Social()->isLoginCallDone());
    desktop().update(0.5);
    EXPECT_TRUE(Social()->isLoginCallDone());
    EXPECT_TRUE(Social()->isSignInPlus());

    // The reward is paid with the main button layer in place, so the helper is given one for the
    // length of this test.
    MainBtnLayer* layer = MainBtnLayer::create();
    Helper()->pMainBtnLayer = layer;
    HelperData()->nNowVRID = 1;
    int before = Money().nCash;
    // The failed video runs first and the earned one second, on the same state, so a failure must
    // leave the player able to start another video.
    for (const char* outcome : {"fail", "earn"}) {
        SCOPED_TRACE(outcome);
        // Sets the outcome before the video starts; the assertion guards against a name the host
        // would not accept.
        ASSERT_TRUE(desktop().scriptAnswer("ShowVideoReward", outcome));
        Ads()->ShowVideoReward();
        // Polled at once, before any time has passed, to show that an unfinished video keeps
        // running and is not taken for a result.
        Ads()->CheckVideoReward();
        EXPECT_TRUE(Ads()->bVideoRunning);
        // 180 updates of a sixtieth of a second make three seconds of game time, enough for the
        // video to end.
        for (int i = 0; i < 3 * 60; ++i) desktop().update(1.0 / 60);
        Ads()->CheckVideoReward();
        EXPECT_FALSE(Ads()->bVideoRunning);
    }
    // Read after both outcomes: the cash has gone up by 2 and the step from 1 to 2, so just one of
    // the two videos moved things on.
    EXPECT_EQ(Money().nCash, before + 2);  // only the earned video pays step 1
    EXPECT_EQ(HelperData()->nNowVRID, 2);
    // The helper outlives this test and holds a plain pointer to the layer, so it must not keep it
    // after the layer is released.
    Helper()->pMainBtnLayer = nullptr;
}

}  // namespace
}  // namespace servicestest
