// The desktop host through the host bridge, as the game reaches it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "platform/core/Clock.h"
#include "platform/core/HostBridge.h"
#include "platform/core/Log.h"
#include "platform/core/Ref.h"
#include "platform/desktop/DesktopHost.h"
#include "platform/desktop/SaveCodec.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {
using namespace engine::HostSig;

// The game's call pattern: getter, then the instance method; nullopt when
// any lookup fails.
std::optional<std::string> Call(const std::string& name, const std::string& sig,
                                const std::vector<std::string>& args = {}) {
    HostMethodInfo getter, method;
    // Both lookups need an exact signature, so a wrong one gives nullopt here, just as a missing
    // method does.
    if (!HostBridge::getStaticMethodInfo(getter, kDesktopHostClassPath, kDesktopHostGetterName,
                                         "()Ljava/lang/Object;"))
        return std::nullopt;
    HostHandle activity = HostBridge::callStaticObjectMethod(getter);
    if (!HostBridge::getMethodInfo(method, kDesktopHostClassPath, name, sig)) return std::nullopt;
    auto r = HostBridge::callStringMethod(activity, method, args);
    // A void method gives "" so that a call that went through differs from a failed lookup. A text
    // method with no answer also gives "".
    return HostSig::ReturnsVoid(sig) ? std::optional<std::string>("") : r.value_or("");
}

// A file that can't be opened reads as "", so a comparison with expected content fails without a
// separate existence check. Binary mode keeps the bytes exact.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Gives each test its own temporary profile folder, a set wall clock and a host installed as the
// bridge's backend. The bridge gets a raw pointer while host_ owns the object, so the two have to
// be changed together.
class DesktopHostTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The date and time answers are compared as fixed text, so the local zone must be UTC.
        // tzset makes the C library take up the new value.
        setenv("TZ", "UTC", 1);
        tzset();
        // mkdtemp writes the chosen name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/ef_desktop_host_XXXXXX";
        profile_ = mkdtemp(tmpl);
        WallClock::set(1734805800);  // 2024-12-21 18:30 UTC
        host_ = make();
    }
    void TearDown() override {
        // The order matters: the bridge lets go of the host before it is destroyed, and the host
        // goes before its folder is removed because its destruction writes the state there once
        // more.
        HostBridge::setBackend(nullptr);
        host_.reset();
        AutoreleasePool::instance().drain();
        WallClock::useSystemClock();
        fs::remove_all(profile_);
    }
    // Creates a host on the current profile and installs it as the backend; the caller must keep
    // the result alive. The "notice" text gives the lookup tests a key known to exist without
    // loading a table.
    std::unique_ptr<DesktopHost> make() {
        HostBridge::setBackend(nullptr);
        DesktopHostOptions o;
        o.profileDir = profile_;
        auto h = std::make_unique<DesktopHost>(o);
        h->setText("notice", "Notice");
        HostBridge::setBackend(h.get());
        return h;
    }
    // Stands for quitting and starting again. The old host is destroyed first so that its last
    // save is in the folder before the new one reads it; assigning make() directly would construct
    // the new host while the old one still lived.
    void reopen() {
        host_.reset();
        host_ = make();
    }
    std::string profile_;
    std::unique_ptr<DesktopHost> host_;
};

TEST_F(DesktopHostTest, RegistersEveryMethodTheGameCallsWithItsSignature) {
    const std::pair<const char*, const char*> methods[] = {
        {"getStringFromKey", kSigText2},
        {"GetPreferredLanguage", kSigText0},
        {"GetPreferredLanguageDteail", kSigText0},
        {"GetISOCountry", kSigText0},
        {"OpenURL", kSigVoid1},
        {"hideLoading", kSigVoid0},
        {"showLoading", kSigVoid0},
        {"RemoveLocalPush", kSigVoid0},
        {"localpush", kSigVoid2},
        {"Encode_data", kSigText1},
        {"Decode_data", kSigText1},
        {"isPackageExisted", kSigText1},
        {"getDayMMdd", kSigText0},
        {"getTimeHHMM", kSigText0},
        {"LogEvent", kSigVoid2},
        {"GetMyRank", kSigText1},
        {"ShareSNS", kSigVoid2},
        {"goKakao", kSigVoid1},
        {"GetGoogleIdFromJava", kSigText0},
        {"SetUserId", kSigVoid1},
        {"Data_OK", kSigVoid1},
        {"GetQuestResult", kSigText0},
        {"DoneQuestResult", kSigVoid0},
        {"GoFinishClose", kSigVoid0},
        {"GoPauseCheck", kSigText0},
        {"isSignInPlus", kSigText0},
        {"isLoginCallDone", kSigText0},
        {"GooglePlusLogIn", kSigVoid0},
        {"GooglePlusLogOut", kSigVoid0},
        {"ShowAchievements", kSigVoid0},
        {"ShowLeaderboard", kSigVoid0},
        {"showQuests", kSigVoid0},
        {"ShowDovuv", kSigVoid0},
        {"SubmitEvent", kSigVoid1},
        {"AchievementsClear", kSigVoid1},
        {"RecordScore", kSigVoid2},
        {"SaveDataForCloud", kSigVoid1},
        {"LoadDataForCloud", kSigVoid0},
        {"CheckLoadDataForCloud", kSigText0},
        {"LoadDataSuccess", kSigText0},
        {"InitAd", kSigVoid0},
        {"InitVideoAd", kSigVoid0},
        {"InitFullAd", kSigVoid0},
        {"ReadyFullAd", kSigVoid0},
        {"ShowHousAd", kSigVoid0},
        {"ShowBannerAd", kSigVoid2},
        {"HideBannerAd", kSigVoid2},
        {"ShowFullAd", kSigVoid2},
        {"ViDeoAd", kSigVoid1},
        {"ShowVideoReward", kSigVoid1},
        {"isViedeoAd", kSigText0},
        {"GetVideoRewardCallBackStatus", kSigText0},
        {"FinishRewardVideo", kSigText0},
    };
    // Looks up each pair by name and signature together, through the bridge and not in the host's
    // own table.
    for (const auto& [name, sig] : methods) {
        HostMethodInfo info;
        EXPECT_TRUE(HostBridge::getMethodInfo(info, kDesktopHostClassPath, name, sig)) << name;
    }
    // The lookups show that nothing is missing; the equal count shows that nothing extra is
    // registered. A method added to the host therefore needs a row above.
    EXPECT_EQ(host_->methods().size(), std::size(methods));
    HostMethodInfo info;
    // The name exists but takes two texts, so asking with the one-text signature must fail. The
    // class path is checked in the same way on the next line.
    EXPECT_FALSE(HostBridge::getMethodInfo(info, kDesktopHostClassPath, "getStringFromKey", kSigText1));
    EXPECT_FALSE(HostBridge::getMethodInfo(info, "com/other/App", "getStringFromKey", kSigText2));
}

TEST_F(DesktopHostTest, FreshProfileAnswers) {
    struct Case {
        const char* name;
        const char* sig;
        std::vector<std::string> args;
        std::string answer;
    };
    const Case cases[] = {
        {"getStringFromKey", kSigText2, {"notice", "notice"}, "Notice"},
        {"getStringFromKey", kSigText2, {"no_such_key", "the default"}, "the default"},
        {"GetPreferredLanguage", kSigText0, {}, "en"},
        {"GetPreferredLanguageDteail", kSigText0, {}, "en"},
        {"GetISOCountry", kSigText0, {}, "US"},
        {"getDayMMdd", kSigText0, {}, "1221"},
        {"getTimeHHMM", kSigText0, {}, "1830"},
        {"isPackageExisted", kSigText1, {"com.maker.other"}, "0"},
        {"GetQuestResult", kSigText0, {}, "nothing_data"},
        {"GoPauseCheck", kSigText0, {}, "nothing_data"},
        {"isSignInPlus", kSigText0, {}, "0"},
        {"isLoginCallDone", kSigText0, {}, "0"},
        {"GetMyRank", kSigText1, {"D"}, ""},
        {"CheckLoadDataForCloud", kSigText0, {}, "0"},
        {"LoadDataSuccess", kSigText0, {}, "nothing_data"},
        {"isViedeoAd", kSigText0, {}, "1"},
        {"GetVideoRewardCallBackStatus", kSigText0, {}, "0"},
        {"FinishRewardVideo", kSigText0, {}, "0"},
        {"Decode_data", kSigText1, {"not an encoding"}, ""},
    };
    // Call gives an optional, and nullopt differs from "". Rows that expect an empty answer
    // therefore still prove that the method was found.
    for (const auto& c : cases) EXPECT_EQ(Call(c.name, c.sig, c.args), c.answer) << c.name;

    // The date follows the engine's wall clock.
    WallClock::set(1735689540 + 60);  // 2025-01-01 00:00 UTC
    // Midnight on the first of January needs zero padding in all four fields: "0101" and "0000",
    // not "11" and "00".
    EXPECT_EQ(Call("getDayMMdd", kSigText0), "0101");
    EXPECT_EQ(Call("getTimeHHMM", kSigText0), "0000");

    // The account id is made once per profile.
    std::string id = *Call("GetGoogleIdFromJava", kSigText0);
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(id.rfind("desk-", 0), 0u);
    reopen();
    EXPECT_EQ(Call("GetGoogleIdFromJava", kSigText0), id);
}

TEST_F(DesktopHostTest, EncodingThroughTheBridgeRoundTripsAndRejectsDamage) {
    for (std::string text : {"", "NODATA", "{\"nCoin\":12}"}) {
        std::string enc = *Call("Encode_data", kSigText1, {text});
        // Encoding the same text twice gives the same result, so the encoding contains nothing
        // random or time-dependent.
        EXPECT_EQ(Call("Encode_data", kSigText1, {text}), enc);
        EXPECT_EQ(Call("Decode_data", kSigText1, {enc}), text);
        std::string bad = enc;
        // Changes one character in the middle. An 'A' becomes 'B' and anything else becomes 'A',
        // so the copy is certain to differ from the original.
        bad[bad.size() / 2] = bad[bad.size() / 2] == 'A' ? 'B' : 'A';
        // Damage is reported as "", the same answer that a valid encoding of the empty text gives.
        // A caller can't tell these two apart from the answer alone.
        EXPECT_EQ(Call("Decode_data", kSigText1, {bad}), "");
    }
}

// The save encoding carries whole records: it answers without a log entry,
// by either route, and is only counted; scripted, it is logged as any call.
TEST_F(DesktopHostTest, TheSaveEncodingIsCountedNotLoggedUnlessScripted) {
    const std::string record = "{\n\t\"nCoin\":\t12\n}";
    // The lookups are done by hand here because Call uses callStringMethod, and the test also
    // needs callStringMethodWithText, the second route.
    HostMethodInfo getter, method;
    ASSERT_TRUE(HostBridge::getStaticMethodInfo(getter, kDesktopHostClassPath, kDesktopHostGetterName,
                                                "()Ljava/lang/Object;"));
    ASSERT_TRUE(HostBridge::getMethodInfo(method, kDesktopHostClassPath, "Encode_data", kSigText1));
    const HostHandle activity = HostBridge::callStaticObjectMethod(getter);
    EXPECT_EQ(HostBridge::callStringMethodWithText(activity, method, record), SaveCodec::Encode(record));
    EXPECT_EQ(Call("Encode_data", kSigText1, {record}), SaveCodec::Encode(record));
    // An ordinary call between the checks. It must be the single log entry, while the two
    // encodings before it raise the counter to 2.
    Call("GetMyRank", kSigText1, {"D"});
    ASSERT_EQ(host_->callLog().size(), 1u);
    EXPECT_EQ(host_->callLog()[0].call.name, "GetMyRank");
    EXPECT_EQ(host_->unloggedCalls(), 2u);
    EXPECT_NE(host_->describe().find("# host calls (2 Encode_data calls not listed)"), std::string::npos);

    // A script replaces the encoder's answer and also puts the call back in the log, with its
    // argument whole.
    ASSERT_TRUE(host_->scriptAnswer("Encode_data", "EFS1:*00000000"));
    EXPECT_EQ(HostBridge::callStringMethodWithText(activity, method, record), "EFS1:*00000000");
    ASSERT_EQ(host_->callsTo("Encode_data").size(), 1u);
    EXPECT_EQ(host_->callsTo("Encode_data")[0].call.args, std::vector<std::string>{record});
    EXPECT_TRUE(host_->callsTo("Encode_data")[0].scripted);
    // Still 2: a scripted call goes to the log and not to the counter, so no call is counted in
    // both.
    EXPECT_EQ(host_->unloggedCalls(), 2u);

    // Clearing resets the counter along with the log, and the note about unlisted calls then
    // disappears from the description.
    host_->clearCallLog();
    EXPECT_EQ(host_->unloggedCalls(), 0u);
    EXPECT_EQ(host_->describe().find("not listed"), std::string::npos);
}

TEST_F(DesktopHostTest, SignInCompletesAfterASecondAndLasts) {
    Call("GooglePlusLogIn", kSigVoid0);
    // Time passes for the host only through update, so half a second here must leave the sign-in
    // unfinished, with both answers still "0".
    host_->update(0.5);
    EXPECT_EQ(Call("isLoginCallDone", kSigText0), "0");
    EXPECT_EQ(Call("isSignInPlus", kSigText0), "0");
    // Thirty steps of 1/60 s supply the other half second, in frame-sized pieces as a game loop
    // would.
    for (int i = 0; i < 30; ++i) host_->update(1.0 / 60);
    EXPECT_EQ(Call("isLoginCallDone", kSigText0), "1");
    EXPECT_EQ(Call("isSignInPlus", kSigText0), "1");
    // The signed-in state is kept in the profile: a new host answers "1" without another log-in or
    // any update.
    reopen();
    EXPECT_EQ(Call("isSignInPlus", kSigText0), "1");
    Call("GooglePlusLogOut", kSigVoid0);
    EXPECT_EQ(Call("isSignInPlus", kSigText0), "0");
}

TEST_F(DesktopHostTest, RewardedVideoOutcomes) {
    struct Case {
        const char* script;  // nullptr: no script
        // Seconds of update after which FinishRewardVideo answers "1". At 0 there is no moment
        // before the end to check.
        double finishesAfter;
        bool earned;
    };
    const Case cases[] = {
        {nullptr, 3.0, true}, {"earn", 3.0, true}, {"fail", 0.0, false}, {"skip", 1.5, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script ? c.script : "default");
        if (c.script) {
            ASSERT_TRUE(host_->scriptAnswer("ShowVideoReward", c.script));
        }
        // The first two videos both end as finished and earned, so the "0" answers below also show
        // that starting a video clears the result of the one before.
        Call("ShowVideoReward", kSigVoid1, {"0"});
        if (c.finishesAfter > 0.1) {
            // Stops 0.1 s short of the end and the next update goes 0.1 s past it: 2.9 then 3.1
            // for a full video, 1.4 then 1.6 for a skipped one.
            host_->update(c.finishesAfter - 0.1);
            EXPECT_EQ(Call("FinishRewardVideo", kSigText0), "0");
            EXPECT_EQ(Call("GetVideoRewardCallBackStatus", kSigText0), "0");
        }
        host_->update(0.2);
        EXPECT_EQ(Call("FinishRewardVideo", kSigText0), "1");
        // Finished and earned are separate answers. A failed or skipped video reports "1" for
        // finished and "0" for the reward.
        EXPECT_EQ(Call("GetVideoRewardCallBackStatus", kSigText0), c.earned ? "1" : "0");
    }
    // A scripted outcome holds for one video only.
    ASSERT_TRUE(host_->scriptAnswer("ShowVideoReward", "fail"));
    Call("ShowVideoReward", kSigVoid1, {"0"});
    host_->update(0.01);
    // The script was used up by the video before, so this one follows the default: it needs 3 s
    // and earns the reward.
    Call("ShowVideoReward", kSigVoid1, {"0"});
    host_->update(3.01);
    EXPECT_EQ(Call("GetVideoRewardCallBackStatus", kSigText0), "1");
}

TEST_F(DesktopHostTest, OfferWallPaysOnceAndCloudSaveRoundTrips) {
    ASSERT_TRUE(host_->scriptAnswer("GetQuestResult", "30"));
    EXPECT_EQ(Call("GetQuestResult", kSigText0), "30");
    // Reading the result doesn't consume it. It keeps answering "30" until DoneQuestResult
    // acknowledges it.
    EXPECT_EQ(Call("GetQuestResult", kSigText0), "30");
    Call("DoneQuestResult", kSigVoid0);
    EXPECT_EQ(Call("GetQuestResult", kSigText0), "nothing_data");

    const std::string blob = "{\"Energy\":{\"n\":1}, \"Social\":{}}";
    Call("SaveDataForCloud", kSigVoid1, {blob});
    EXPECT_EQ(ReadAll(host_->cloudPath()), blob);
    // Saving alone doesn't announce data to load; the flag waits for LoadDataForCloud, which here
    // completes without an update.
    EXPECT_EQ(Call("CheckLoadDataForCloud", kSigText0), "0");
    Call("LoadDataForCloud", kSigVoid0);
    EXPECT_EQ(Call("CheckLoadDataForCloud", kSigText0), "1");
    EXPECT_EQ(Call("LoadDataSuccess", kSigText0), blob);
    // Fetching the data with LoadDataSuccess lowers the flag, so one load is announced for one
    // fetch.
    EXPECT_EQ(Call("CheckLoadDataForCloud", kSigText0), "0");
}

TEST_F(DesktopHostTest, ProfileKeepsNotificationsScoresAndAnalytics) {
    Call("localpush", kSigVoid2, {"90", "The chest is full"});
    Call("RecordScore", kSigVoid2, {"1234", "G"});
    // A lower score after a higher one: the last becomes 1000 while the best stays 1234.
    Call("RecordScore", kSigVoid2, {"1000", "G"});
    Call("AchievementsClear", kSigVoid1, {"3"});
    Call("SubmitEvent", kSigVoid1, {"short"});
    // Sent twice on purpose, since events are counted: the state must show "short" with 2.
    Call("SubmitEvent", kSigVoid1, {"short"});
    // The tab inside the text must be stored as a space, because tabs separate the time, name and
    // value columns of the analytics file.
    Call("LogEvent", kSigVoid2, {"PLAY_COUNT", "tab\there"});
    Call("OpenURL", kSigVoid1, {"https://store.example/app; rm -rf /"});
    Call("SetUserId", kSigVoid1, {"u-7"});
    reopen();
    ASSERT_EQ(host_->notifications().size(), 1u);
    EXPECT_EQ(host_->notifications()[0].due, WallClock::now() + 90);
    // On a fresh profile this method answers "". With a score stored for the board it answers "1",
    // here from a host that has read the scores back from disk.
    EXPECT_EQ(Call("GetMyRank", kSigText1, {"G"}), "1");
    std::string state = host_->describe();
    for (const char* line : {"notification due 1734805890 after \"90\" text \"The chest is full\"",
                             "score \"G\" last \"1000\" best \"1234\"", "achievement \"3\"",
                             "event \"short\" 2", "user_id \"u-7\""})
        EXPECT_NE(state.find(line), std::string::npos) << line << "\n" << state;
    EXPECT_EQ(ReadAll(host_->analyticsPath()), "1734805800\tPLAY_COUNT\ttab here\n");
    Call("RemoveLocalPush", kSigVoid0);
    EXPECT_TRUE(host_->notifications().empty());
    // The description prints a call as name, quoted arguments and answer. The entry comes from the
    // GetMyRank call above, made on the reopened host.
    EXPECT_NE(host_->describe().find("GetMyRank(\"G\") -> \"1\""), std::string::npos);
}

// What host.json holds now, read by a second host on the same folder.
std::string StoredScore(const std::string& profile, const std::string& board) {
    DesktopHostOptions o;
    o.profileDir = profile;
    DesktopHost other(o);
    std::string state = other.describe();
    // Takes the score out of the description text: it finds the board's line, skips to the value
    // and reads up to the closing quote. A board with no stored score gives "".
    std::string key = "score \"" + board + "\" last \"";
    auto at = state.find(key);
    if (at == std::string::npos) return "";
    at += key.size();
    return state.substr(at, state.find('"', at) - at);
}

TEST_F(DesktopHostTest, StateIsWrittenOnlyAfterAChangeCoalescedAndAtOnceBySave) {
    Call("RecordScore", kSigVoid2, {"10", "C"});
    host_->save();
    // Later checks use the difference from this number, so writes made while setting up don't
    // count.
    const std::size_t base = host_->stateWrites();
    // The top bar records the same score every second: nothing to write.
    for (int second = 0; second < 30; ++second) {
        Call("RecordScore", kSigVoid2, {"10", "C"});
        Call("SetUserId", kSigVoid1, {""});
        Call("RemoveLocalPush", kSigVoid0);
        // Thirty updates of 1 s go well past the 5 s interval, so a write wrongly left pending
        // would have been handed over by now.
        host_->update(1.0);
    }
    // Writes happen on another thread. Without this wait the count could be read before a write in
    // progress had been added.
    host_->waitForWrites();
    EXPECT_EQ(host_->stateWrites(), base);
    EXPECT_FALSE(host_->statePending());

    // A change every second is handed to the writer once every 5 s (scores
    // 11, 16, 21, 26; one still waiting may be replaced by the next), so the
    // newest handed over is what lands, and the last change waits.
    for (int second = 0; second < 20; ++second) {
        Call("RecordScore", kSigVoid2, {std::to_string(11 + second), "C"});
        host_->update(1.0);
    }
    host_->waitForWrites();
    // Four hand-overs give one to four writes, depending on how quickly the writer takes them, so
    // the exact number can't be fixed.
    const std::size_t written = host_->stateWrites() - base;
    EXPECT_GE(written, 1u);
    EXPECT_LE(written, 4u);
    EXPECT_TRUE(host_->statePending());
    // The loop records 11 to 30. The last hand-over carries 26, so 27 to 30 exist only in memory
    // and the state is still pending.
    EXPECT_EQ(StoredScore(profile_, "C"), "26");
    Call("RecordScore", kSigVoid2, {"99", "C"});
    // Going to the background (or quitting) writes it at once.
    host_->save();
    EXPECT_FALSE(host_->statePending());
    EXPECT_EQ(StoredScore(profile_, "C"), "99");
}

TEST_F(DesktopHostTest, ScriptedAnswersOverrideAndRestore) {
    struct Case {
        const char* method;
        const char* sig;
        const char* script;
        std::optional<std::string> answer;  // nullopt: the lookup fails
    };
    const Case cases[] = {
        {"isViedeoAd", kSigText0, "0", "0"},
        {"GetPreferredLanguage", kSigText0, "ko", "ko"},
        {"getStringFromKey", kSigText2, "", ""},
        {"isSignInPlus", kSigText0, "missing", std::nullopt},
        {"Encode_data", kSigText1, "missing", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        // The real answer is taken before any script, to show that "default" brings back exactly
        // that. The same two arguments go to every method, including those that take fewer.
        std::optional<std::string> before = Call(c.method, c.sig, {"notice", "notice"});
        ASSERT_TRUE(host_->scriptAnswer(c.method, c.script));
        // "missing" makes the lookup itself fail, so Call gives nullopt. An empty script is a real
        // answer: it hides the "Notice" text and returns "".
        EXPECT_EQ(Call(c.method, c.sig, {"notice", "notice"}), c.answer);
        ASSERT_TRUE(host_->scriptAnswer(c.method, "default"));
        EXPECT_EQ(Call(c.method, c.sig, {"notice", "notice"}), before);
    }
    // A scripted void method does nothing.
    ASSERT_TRUE(host_->scriptAnswer("GoFinishClose", "no"));
    // The call still goes through, but scripting a void method suppresses its effect, so no quit
    // is requested until "default" restores it.
    Call("GoFinishClose", kSigVoid0);
    EXPECT_FALSE(host_->quitRequested());
    ASSERT_TRUE(host_->scriptAnswer("GoFinishClose", "default"));
    Call("GoFinishClose", kSigVoid0);
    EXPECT_TRUE(host_->quitRequested());

    std::string error;
    // An unknown method is refused, and the error names it so that a typing mistake in a script
    // can be found.
    EXPECT_FALSE(host_->scriptAnswer("NoSuchMethod", "1", &error));
    EXPECT_NE(error.find("NoSuchMethod"), std::string::npos);
    // Values are checked against the method they are for: "30" was accepted as a quest result
    // earlier and "lots" is not; a video accepts "earn", "fail" and "skip" but not "maybe".
    EXPECT_FALSE(host_->scriptAnswer("GetQuestResult", "lots", &error));
    EXPECT_FALSE(host_->scriptAnswer("ShowVideoReward", "maybe", &error));
    EXPECT_NE(host_->describe().find("isViedeoAd(\"notice\", \"notice\") -> \"0\" [scripted]"),
              std::string::npos);
}

TEST_F(DesktopHostTest, ShippedTextTableLoads) {
    // The path is built from EF_SOURCE_DIR, so the test doesn't depend on the folder it is run
    // from.
    ASSERT_TRUE(host_->loadTextTable(std::string(EF_SOURCE_DIR) + "/assets/texts/en.json"));
    EXPECT_GT(host_->textCount(), 50u);
    // The table's entry wins over the default passed with the call, which is used only for a key
    // that isn't there.
    EXPECT_EQ(Call("getStringFromKey", kSigText2, {"font_name", "Thonburi"}), "NotoSans-Bold");
    EXPECT_EQ(Call("getStringFromKey", kSigText2, {"notice", "notice"}), "Notice");
    EXPECT_FALSE(host_->loadTextTable(profile_ + "/missing.json"));
}

}  // namespace

namespace {

// A hand-edited state file with notification times far out of range loads
// (held at the ends of the range) and saves again; a notice asked for with
// a huge delay saturates too.
TEST_F(DesktopHostTest, OutOfRangeNotificationTimesLoadSaturated) {
    // Destroyed before the file is written by hand, or its last save would replace the content
    // below.
    host_.reset();
    {
        // The inner block closes the stream, so the whole text is on disk before the new host
        // reads it.
        std::ofstream out(profile_ + "/host.json", std::ios::binary | std::ios::trunc);
        out << R"({"notifications":[{"due":1e43,"seconds":"5","text":"a"},{"due":-1e43,"seconds":"5","text":"b"}]})";
    }
    host_ = make();
    ASSERT_EQ(host_->notifications().size(), 2u);
    // A 64-bit integer ends near 9.2e18. Converting 1e43 directly would be undefined in C++, so
    // the loader has to hold it at the limit first.
    EXPECT_EQ(host_->notifications()[0].due, std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(host_->notifications()[1].due, std::numeric_limits<std::int64_t>::min());
    // Twenty nines are already more than 64 bits can hold, and adding the current time must not
    // wrap round to a moment in the past.
    Call("localpush", kSigVoid2, {"99999999999999999999", "far"});
    EXPECT_EQ(host_->notifications().back().due, std::numeric_limits<std::int64_t>::max());
    reopen();
    // "b" was due long ago: shown, and dropped by the new one.
    ASSERT_EQ(host_->notifications().size(), 2u);
    EXPECT_EQ(host_->notifications()[0].text, "a");
    EXPECT_EQ(host_->notifications()[1].text, "far");
}

// Every trip to the background schedules the chest's notice again: the
// profile keeps one pending notice a text, and none already due, however
// often the game goes away.
TEST_F(DesktopHostTest, RescheduledNotificationsReplaceTheirOlderSelves) {
    for (int trip = 0; trip < 50; ++trip) {
        // The delay shrinks by one second as the clock moves on by one, so all fifty calls ask for
        // the same due time, the start time plus 10800 s.
        Call("localpush", kSigVoid2, {std::to_string(10800 - trip), "The chest is full"});
        WallClock::advance(1);
    }
    Call("localpush", kSigVoid2, {"5", "Energy is back"});
    ASSERT_EQ(host_->notifications().size(), 2u);
    // The entry left is the last trip's: 10800 - 49 = 10751. Had the first been kept, it would
    // read "10800".
    EXPECT_EQ(host_->notifications()[0].seconds, "10751");
    EXPECT_EQ(host_->notifications()[1].text, "Energy is back");
    WallClock::advance(5);  // the energy notice is due now
    // Two rules act on this one call: the older chest notice is replaced because its text is the
    // same, and the energy notice is dropped because it is due. One entry is left.
    Call("localpush", kSigVoid2, {"60", "The chest is full"});
    reopen();
    ASSERT_EQ(host_->notifications().size(), 1u);
    EXPECT_EQ(host_->notifications()[0].due, WallClock::now() + 60);
}

// A damaged host.json is kept aside (numbered, never replaced) and the
// account id is kept when it can still be read; the player is told.
TEST_F(DesktopHostTest, DamagedStateIsKeptAsideWithItsAccountId) {
    const std::string path = profile_ + "/host.json";
    // The text breaks off inside "scores", so it doesn't parse as JSON, yet the id can still be
    // picked out, even with a space before the colon.
    const std::string first = "{\"language\": \"en\", \"googleId\" : \"desk-0123abcd\", \"scores\": {";
    const std::string second = "not json, no id: \"googleId\": 5";
    // The message box log is shared by the whole process, so it is emptied to let the count below
    // stand for this start alone.
    MessageBoxLog().clear();
    host_.reset();  // its last save is written before the damage
    // The temporary stream closes at the end of the statement, so the damaged text is complete on
    // disk before make reads it.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << first;
    host_ = make();
    EXPECT_EQ(host_->googleId(), "desk-0123abcd");
    EXPECT_EQ(ReadAll(path + ".bad"), first);
    ASSERT_EQ(MessageBoxLog().size(), 1u);
    EXPECT_NE(MessageBoxLog()[0].text.find(path + ".bad"), std::string::npos);

    host_.reset();
    std::ofstream(path, std::ios::binary | std::ios::trunc) << second;
    host_ = make();
    // The first copy keeps its name and content, and the second damage goes to ".bad2".
    EXPECT_EQ(ReadAll(path + ".bad"), first);
    EXPECT_EQ(ReadAll(path + ".bad2"), second);
    EXPECT_FALSE(host_->googleId().empty());  // a new id
    // The second text holds a number where the id should be, so nothing can be recovered. The new
    // id isn't taken from the older ".bad" copy either.
    EXPECT_NE(host_->googleId(), "desk-0123abcd");
    reopen();  // the fresh state it wrote reads back
    EXPECT_FALSE(fs::exists(path + ".bad3"));
}

}  // namespace

namespace {

// Adds up the text held by the log: names, signatures, arguments and answers. The memory of the
// containers around them isn't counted, so the bounds below are on text bytes.
std::size_t CallLogBytes(const DesktopHost& host) {
    std::size_t n = 0;
    for (const auto& c : host.callLog()) {
        n += c.call.name.size() + c.call.signature.size() + (c.answer ? c.answer->size() : 0);
        for (const auto& a : c.call.args) n += a.size();
    }
    return n;
}

}  // namespace

// A save of one 15 MB record: the host answers in full, but its call log
// keeps each long text cut (as the engine log cuts a line) and the encoding
// not at all; many long calls keep it bounded by bytes, the oldest dropped
// first.
TEST_F(DesktopHostTest, CallLogIsBoundedByBytesWithA15MegabyteRecord) {
    // 15u << 20 is 15,728,640 characters, and the JSON around them adds 13, so the record is
    // 15,728,653 bytes.
    const std::string record = "{\"strBig\":\"" + std::string(15u << 20, 'x') + "\"}";
    const std::string encoded = *Call("Encode_data", kSigText1, {record});
    EXPECT_GT(encoded.size(), record.size());
    ASSERT_EQ(Call("Decode_data", kSigText1, {encoded}), record);
    // The mark put after a cut text gives the length before the cut, here "... (15728653 bytes)".
    const std::string cut = "... (" + std::to_string(record.size()) + " bytes)";
    EXPECT_TRUE(host_->callsTo("Encode_data").empty());
    auto calls = host_->callsTo("Decode_data");
    ASSERT_EQ(calls.size(), 1u);
    ASSERT_EQ(calls[0].call.args.size(), 1u);
    ASSERT_TRUE(calls[0].answer);
    EXPECT_EQ(*calls[0].answer, record.substr(0, LogCapture::kMaxLineBytes) + cut);
    EXPECT_EQ(calls[0].call.args[0], encoded.substr(0, LogCapture::kMaxLineBytes) + "... (" +
                                         std::to_string(encoded.size()) + " bytes)");
    EXPECT_NE(host_->describe().find(cut), std::string::npos);
    // One entry is left with two long texts, its argument and its answer, each cut to the line
    // limit. The extra 256 bytes cover the name, the signature and the two marks.
    EXPECT_LE(CallLogBytes(*host_), 2 * LogCapture::kMaxLineBytes + 256);

    // Many long calls: the log stays within its bytes, newest kept.
    const std::string longText(100000, 'y');
    // The key is unknown, so the answer is the long default again and each call carries the
    // 100,000 bytes twice. Uncut, 400 calls would come to about 80 MB against a bound of 5 MiB.
    for (int i = 0; i < 400; ++i)
        Call("getStringFromKey", kSigText2, {"no-such-key-" + std::to_string(i), longText});
    EXPECT_LE(CallLogBytes(*host_), 5u << 20);
    EXPECT_LT(host_->callLog().size(), 400u);
    EXPECT_EQ(host_->callLog().back().call.args[0], "no-such-key-399");
    EXPECT_NE(host_->describe().find("older calls dropped"), std::string::npos);
    // Short calls are kept whole, up to the count.
    host_->clearCallLog();
    for (int i = 0; i < 25000; ++i) Call("GetMyRank", kSigText1, {std::to_string(i)});
    EXPECT_EQ(host_->callLog().size(), 20000u);
    // With 25,000 calls and room for 20,000, numbers 0 to 4999 are dropped and "5000" is the
    // oldest left.
    EXPECT_EQ(host_->callLog().front().call.args[0], "5000");
}

// analytics.log is bounded as the engine log's file is (renamed to .1 at
// 1 MiB) and never written through a link planted at its name.
TEST_F(DesktopHostTest, AnalyticsLogRotatesAtItsSizeAndRefusesALink) {
    const std::string path = host_->analyticsPath();
    // Exactly 1 MiB, so the next event must rename the file before it is written and then start a
    // new one with its own line.
    const std::string older(1u << 20, 'a');
    std::ofstream(path, std::ios::binary) << older;
    Call("LogEvent", kSigVoid2, {"PLAY_COUNT", "1"});
    EXPECT_EQ(ReadAll(path + ".1"), older);
    EXPECT_EQ(ReadAll(path), "1734805800\tPLAY_COUNT\t1\n");
    // The new file is far below the limit, so this event is appended and nothing is renamed.
    Call("LogEvent", kSigVoid2, {"DAY_COUNT", "2"});
    EXPECT_EQ(ReadAll(path), "1734805800\tPLAY_COUNT\t1\n1734805800\tDAY_COUNT\t2\n");

    const std::string target = profile_ + "/elsewhere.txt";
    std::ofstream(target) << "keep\n";
    fs::remove(path);
    fs::create_symlink(target, path);
    LogCapture::instance().clear();
    Call("LogEvent", kSigVoid2, {"PLAY_COUNT", "2"});
    // Tried twice, so that the refusal is shown to last: the target keeps its text and the link
    // stays in place, neither followed nor replaced.
    Call("LogEvent", kSigVoid2, {"PLAY_COUNT", "3"});
    EXPECT_EQ(ReadAll(target), "keep\n");
    EXPECT_TRUE(fs::is_symlink(path));
    EXPECT_TRUE(LogCapture::instance().contains("events are not kept"));
}

// The account id comes back from the saved game when host.json lost it; an
// id that is not a text is replaced only with a copy of the file kept.
TEST_F(DesktopHostTest, AccountIdComesBackFromTheSavedGame) {
    const std::string path = profile_ + "/host.json";
    // The id this profile was given at its first start, used below to tell a kept id from a
    // restored one.
    const std::string first = host_->googleId();
    // A new host on the profile; before it, host.json as given ("-": removed).
    auto withStoredId = [&](const std::string& id, const char* state = nullptr) {
        host_.reset();  // writes its state once more
        if (state && std::string(state) == "-")
            fs::remove(path);
        else if (state)
            std::ofstream(path, std::ios::trunc) << state;
        HostBridge::setBackend(nullptr);
        DesktopHostOptions o;
        o.profileDir = profile_;
        // Captures the id by value: the parameter is a reference that ends with this helper, while
        // the host holding the callback lives on.
        o.storedAccountId = [id] { return id; };
        host_ = std::make_unique<DesktopHost>(o);
        HostBridge::setBackend(host_.get());
        host_->waitForWrites();  // a new id's state goes out on the writer thread
    };
    withStoredId("saved-0123");
    EXPECT_EQ(host_->googleId(), first) << "host.json's own id comes first";
    withStoredId("saved-0123", "-");
    EXPECT_EQ(host_->googleId(), "saved-0123");
    EXPECT_NE(ReadAll(path).find("saved-0123"), std::string::npos);
    // An id with spaces, a semicolon and quotes isn't accepted from the saved game, so a new
    // "desk-" id is made instead.
    withStoredId("not plain; \"quoted\"", "-");
    EXPECT_EQ(host_->googleId().rfind("desk-", 0), 0u);

    MessageBoxLog().clear();
    // This file is valid JSON, but its id is a number. The id comes from the saved game, the
    // original text is copied to ".bad" with one message to the player, and the score of 77 still
    // loads.
    withStoredId("saved-0123", "{\"googleId\": 12345, \"scores\": {\"G\": \"77\"}}");
    EXPECT_EQ(host_->googleId(), "saved-0123");
    EXPECT_EQ(ReadAll(path + ".bad"), "{\"googleId\": 12345, \"scores\": {\"G\": \"77\"}}");
    ASSERT_EQ(MessageBoxLog().size(), 1u);
    EXPECT_NE(MessageBoxLog()[0].text.find(path + ".bad"), std::string::npos);
    EXPECT_NE(host_->describe().find("score \"G\" last \"77\""), std::string::npos) << "the rest is kept";
}
