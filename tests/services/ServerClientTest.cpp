// The game-server client: the exact requests, the reply table, and one clock
// check against a real HTTP server on the loopback interface.

#include <httplib.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "ServicesFixture.h"
#include "platform/core/Json.h"
#include "platform/net/HttpTransport.h"
#include "services/ServiceAccess.h"
#include "services/ServiceSettings.h"
#include "state/rules/RecordAccess.h"

namespace servicestest {
namespace {

// Ends in a slash, because the expected addresses below are built by adding the script name
// directly to it.
constexpr char kRoot[] = "https://game.example/api/";
// Thirty seconds behind the client's clock. The gap is client time minus server time, so a good
// reply gives +30, the number expected throughout these tests.
constexpr std::int64_t kServerTime = testsupport::StoreFixture::kNow - 30;

class ServerTest : public ServicesTest {
  protected:
    // With bIdFix set, the requests use strUserId as it is and do not ask the host for an account.
    // The id contains a space, "&", "=", "+" and "@", characters that would break or change a form
    // body if sent unencoded.
    void SetUp() override {
        ServicesTest::SetUp();
        engine::NetSettings::SetServerRoot(kRoot);
        HelperData()->bIdFix = true;
        HelperData()->strUserId = "a b&c=d+1@x";
    }

    // Builds a good clock reply. The gift is pasted in without JSON escaping, so it must not
    // contain quotes or backslashes.
    std::string ClockReply(const std::string& gift) {
        return "{\"currentTime\":" + std::to_string(kServerTime) + ",\"gift\":\"" + gift + "\"}";
    }

    // Searches for a fragment anywhere in a line, so an id is found even when it is embedded in a
    // longer message.
    static bool LogMentions(const std::string& fragment) {
        for (const auto& line : LogLines())
            if (line.find(fragment) != std::string::npos) return true;
        return false;
    }
};

TEST_F(ServerTest, BothRequestsAreFormsWithEncodedValuesAndTheirTags) {
    Money().nCash = 42;
    Money().nCoin = 1234567;
    records::Stage()->nNowB = 17;
    // InsertUserData sends nothing until the server clock has been accepted, so the flag is raised
    // by hand here.
    Helper()->bServerTimeOk = true;

    // The order of these two calls fixes the indexes used below: sent[0] is the clock check,
    // sent[1] the upload.
    Helper()->GetCurrentServerTime();
    Helper()->InsertUserData();
    auto sent = http().transfers();
    ASSERT_EQ(sent.size(), 2u);

    // The id "a b&c=d+1@x" encoded piece by piece: space to %20, "&" to %26, "=" to %3D, "+" to
    // %2B and "@" to %40. The space must not turn into "+", which other form encoders use.
    const std::string id = "a%20b%26c%3Dd%2B1%40x";
    EXPECT_EQ(sent[0].url, std::string(kRoot) + "GetServerTime.php");
    // The whole body is compared, so the order of the fields is part of what is checked, not only
    // their values.
    EXPECT_EQ(std::string(sent[0].body.begin(), sent[0].body.end()),
              "userid=" + id + "&app=glov&g_date=" + std::to_string(kNow));
    EXPECT_EQ(sent[0].tag, "CHK_TIME");
    EXPECT_TRUE(sent[0].post);
    EXPECT_EQ(sent[0].headers, std::vector<std::string>{"Content-Type: application/x-www-form-urlencoded"});

    EXPECT_EQ(sent[1].url, std::string(kRoot) + "GlovInsertData.php");
    EXPECT_EQ(std::string(sent[1].body.begin(), sent[1].body.end()),
              "userid=" + id + "&stage=17&level=" + std::to_string(ServiceAccess::HeroAttackLevel()) +
                  "&gem=42&coin=1234567&u_date=" + std::to_string(kNow));
    EXPECT_EQ(sent[1].tag, "INSERT_USER");
    EXPECT_EQ(sent[1].headers, sent[0].headers);

    // The upload's reply is only logged; the user id never reaches the log.
    http().script("GlovInsertData.php", {200, "whatever", ""});
    PumpAll();
    // Looks for the id both raw and encoded, since a logged request body would contain only the
    // encoded form.
    EXPECT_FALSE(LogMentions("a b&c"));
    EXPECT_FALSE(LogMentions(id));
}

TEST_F(ServerTest, UploadWaitsForTheServerClockAndTheAccountIdIsAskedFirst) {
    Helper()->bServerTimeOk = false;
    // With the clock flag down, the upload is dropped before any request is made.
    Helper()->InsertUserData();
    EXPECT_TRUE(http().transfers().empty());

    // No account id yet: the host is asked; its answer becomes the id.
    HelperData()->bIdFix = false;
    HelperData()->strTempUserId = "temp1";
    host().setAnswer("GetGoogleIdFromJava", "acct-9");
    host().setAnswer("SetUserId", std::nullopt);
    // Three steps happen before the request leaves: the host is told the temporary id, it answers
    // with the account, and that answer replaces the id and sets bIdFix.
    Helper()->GetCurrentServerTime();
    auto sent = http().transfers();
    ASSERT_EQ(sent.size(), 1u);
    // rfind with position 0 tests only the start of the text, so this reads as "begins with". The
    // rest of the body is checked in the test above.
    EXPECT_EQ(std::string(sent[0].body.begin(), sent[0].body.end()).rfind("userid=acct-9&", 0), 0u);
    EXPECT_EQ(ArgsOf("SetUserId"), (std::vector<std::vector<std::string>>{{"temp1"}}));
    EXPECT_TRUE(HelperData()->bIdFix);
    EXPECT_FALSE(LogMentions("acct-9"));

    // The host knows no account: the temporary id is sent.
    HelperData()->bIdFix = false;
    // This answer is the host's word for "no account". It must not be taken for an id, so the
    // request falls back to strTempUserId.
    host().setAnswer("GetGoogleIdFromJava", "nothing_data");
    http().clearTransfers();
    Helper()->GetCurrentServerTime();
    sent = http().transfers();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(std::string(sent[0].body.begin(), sent[0].body.end()).rfind("userid=temp1&", 0), 0u);
}

// Clock and gift are judged separately: a gift that cannot be paid, such as "Gem_-5" or "Key_5",
// still leaves the clock accepted. The reverse does not hold: without a usable currentTime or with
// status 404, a valid "Gem_25" pays nothing.
TEST_F(ServerTest, ClockRepliesAreCheckedAndGiftsPaidOnlyAsWholeCappedAmounts) {
    struct Row {
        const char* name;
        long status;
        std::string body;
        bool good;  // the clock was accepted
        int gems;
        double coins;
    };
    const std::vector<Row> rows = {
        {"gem gift", 200, ClockReply("Gem_25"), true, 25, 0},
        {"coin gift", 200, ClockReply("Coin_500"), true, 0, 500},
        {"no gift", 200, ClockReply("NO"), true, 0, 0},
        {"kind only", 200, ClockReply("Gem"), true, 0, 0},
        {"negative", 200, ClockReply("Gem_-5"), true, 0, 0},
        {"over the cap", 200, ClockReply("Gem_99999999999"), true, 0, 0},
        {"cap itself", 200, ClockReply("Gem_1000"), true, 1000, 0},
        {"two amounts: the last pays", 200, ClockReply("Gem_10_20"), true, 20, 0},
        {"a middle token not a number", 200, ClockReply("Gem_x_20"), true, 0, 0},
        {"a last token empty", 200, ClockReply("Gem_10_"), true, 0, 0},
        {"other kind", 200, ClockReply("Key_5"), true, 0, 0},
        {"gift missing", 200, "{\"currentTime\":" + std::to_string(kServerTime) + "}", true, 0, 0},
        {"no currentTime", 200, "{\"gift\":\"Gem_25\"}", false, 0, 0},
        {"currentTime text", 200, "{\"currentTime\":\"1700000000\",\"gift\":\"Gem_25\"}", false, 0, 0},
        {"not JSON", 200, "<html>oops</html>", false, 0, 0},
        {"JSON array", 200, "[1,2]", false, 0, 0},
        {"not found", 404, ClockReply("Gem_25"), false, 0, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Money().nCash = 10;
        Money().nCoin = 100;
        // Puts the starting amounts into the store. Otherwise the stored check at the end of a row
        // without a gift would read what the previous row had paid.
        Money().SaveData();
        // A value that a good reply cannot leave behind, as that gives 30. Finding -1 afterwards
        // shows that a bad reply did not touch the gap.
        HelperData()->nGap = -1;
        Helper()->bServerTimeOk = false;
        engine::MessageBoxLog().clear();
        engine::LogCapture::instance().clear();
        http().clearScript();
        http().script("GetServerTime.php", {row.status, row.body, ""});

        Helper()->GetCurrentServerTime();
        // Exactly one reply must be delivered. With none, the rows that expect no change would
        // pass without having tested anything.
        ASSERT_EQ(PumpAll(), 1);

        EXPECT_EQ(Helper()->bServerTimeOk, row.good);
        EXPECT_EQ(HelperData()->nGap, row.good ? 30.0 : -1.0);
        EXPECT_EQ(LogHas("response failed"), !row.good);
        EXPECT_EQ(Money().nCash, 10 + row.gems);
        EXPECT_EQ(Money().nCoin, 100 + row.coins);
        // A notice only when gems were paid.
        EXPECT_EQ(Boxes().size(), row.gems > 0 ? 1u : 0u);
        // What was paid is in the store already.
        engine::ObjectDict* stored = StoredDict("Money");
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(Commons::GetIntFromDictionary("nCash", stored), 10 + row.gems);
        EXPECT_EQ(Commons::GetDoubleFromDictionary("nCoin", stored), 100 + row.coins);
    }
}

TEST_F(ServerTest, GemNoticeUsesTheHostTextAsASafeFormatAndMarksTheEvent) {
    // Only %d is filled in; %s and %n have to come out as plain text. Given to a printf-style
    // function as they are, they would read and write through arguments that nobody passed.
    host().setAnswer("getStringFromKey", "You got %d gems %s %n");
    HelperData()->STEvent = true;
    HelperData()->IAPE = false;
    http().script("GetServerTime.php", {200, ClockReply("Gem_7"), ""});
    Helper()->GetCurrentServerTime();
    PumpAll();
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, "You got 7 gems %s %n");
    // A gem gift during the store event marks it.
    EXPECT_TRUE(HelperData()->IAPE);
}

// The first good reply has no earlier gap to compare with, so it only stores 30 and raises
// nGapFirst. From then on each change is logged.
TEST_F(ServerTest, FirstGoodReplyStoresTheGapLaterOnesLogItsChange) {
    HelperData()->nGapFirst = false;
    http().script("GetServerTime.php", {200, ClockReply("NO"), ""});
    Helper()->GetCurrentServerTime();
    PumpAll();
    EXPECT_TRUE(HelperData()->nGapFirst);
    EXPECT_EQ(HelperData()->nGap, 30.0);
    EXPECT_FALSE(LogHas("server-client gap"));

    // The client moves on 5 seconds while the scripted server time stays the same, so the gap
    // grows from 30 to 35 and the logged change is 5.
    engine::WallClock::advance(5);
    Helper()->GetCurrentServerTime();
    PumpAll();
    EXPECT_EQ(HelperData()->nGap, 35.0);
    EXPECT_TRUE(LogHas("server-client gap : 5"));
}

// The request still ends in a delivered reply, a failed one, so it goes through the same handling
// as a bad answer from a server.
TEST_F(ServerTest, EmptyServerRootFailsWithoutChangingAnything) {
    engine::NetSettings::SetServerRoot("");
    Money().nCash = 3;
    Helper()->bServerTimeOk = false;
    Helper()->GetCurrentServerTime();
    PumpAll();
    EXPECT_FALSE(Helper()->bServerTimeOk);
    EXPECT_EQ(Money().nCash, 3);
    EXPECT_TRUE(LogHas("response failed"));
}

// An amount above its cap is refused, not cut down: 1000000000 coins pass, 1000000001 gives NONE
// and 0. "Gem_+5" and "Gem_ 5" must fail although the standard number parsers accept a sign or
// leading space, and the kind is case-sensitive.
TEST(ServerGiftTest, ParsesOnlyKindUnderscoreWholeAmount) {
    struct Row {
        const char* text;
        ServerGift::Kind kind;
        long long amount;
    };
    const std::vector<Row> rows = {
        {"Gem_25", ServerGift::GEM, 25},
        {"Coin_500", ServerGift::COIN, 500},
        {"Coin_1000000000", ServerGift::COIN, 1000000000},
        {"Coin_1000000001", ServerGift::NONE, 0},
        {"Gem_0", ServerGift::NONE, 0},
        {"Gem_+5", ServerGift::NONE, 0},
        {"Gem_ 5", ServerGift::NONE, 0},
        {"Gem_5x", ServerGift::NONE, 0},
        {"Gem_", ServerGift::NONE, 0},
        {"gem_5", ServerGift::NONE, 0},
        {"Gem_99999999999999999999999", ServerGift::NONE, 0},
        {"", ServerGift::NONE, 0},
    };
    for (const auto& row : rows) {
        // The two limits are passed in, first the one for gems, then the one for coins.
        ServerGift gift = ServerGift::Parse(row.text, 1000, 1000000000LL);
        EXPECT_EQ(gift.kind, row.kind) << row.text;
        EXPECT_EQ(gift.amount, row.amount) << row.text;
    }
}

TEST_F(ServerTest, SettingRepliesSetOnlyWhatTheyOwn) {
    engine::HttpRequest* request = engine::HttpRequest::create();
    // Hands a made-up reply directly to the completion handler, without client or transport. The
    // handler picks its action by the request's tag, so one request is reused with a new tag each
    // time. The release gives up the reference that came with new.
    auto reply = [&](const char* tag, const std::string& body) {
        request->setTag(tag);
        auto* response =
            new engine::HttpResponse(request, true, 200, std::vector<char>(body.begin(), body.end()), "");
        ServerControl::CreateInstance()->onHttpRequestCompleted(nullptr, response);
        response->release();
    };
    // The flag starts false and must go up for the items 1 and 0, then down again for a single
    // item 1. So a reply both sets and clears it.
    records::Ad()->bEqualReq = false;
    reply("SettingAD",
          "<greywhisk><items><item><video>1</video></item><item><video>0</video></item></items></greywhisk>");
    EXPECT_TRUE(records::Ad()->bEqualReq);
    reply("SettingAD", "<greywhisk><items><item><video>1</video></item></items></greywhisk>");
    EXPECT_FALSE(records::Ad()->bEqualReq);
    reply("SettingAD", "<greywhisk><items>");
    EXPECT_FALSE(records::Ad()->bEqualReq);
    // One box in total: the two replies that parsed showed none, only the broken one did.
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, "Can't load xml data");

    records::Stage()->nNowB = 20;
    reply("IndieGo", "ok success");
    EXPECT_TRUE(records::Social()->b20I);
}

// A real HTTP server on 127.0.0.1 answering the clock check.
TEST_F(ServerTest, ClockCheckAgainstALoopbackServer) {
    httplib::Server server;
    // Filled on the server's thread and read on this one. That needs no lock because the strings
    // are read only after the thread has been joined.
    std::string seenBody, seenType;
    server.Post("/api/GetServerTime.php", [&](const httplib::Request& req, httplib::Response& res) {
        seenBody = req.body;
        seenType = req.get_header_value("Content-Type");
        res.set_content(ClockReply("Gem_5"), "application/json");
    });
    server.set_keep_alive_max_count(1);  // one request per connection: stop() does not wait
    // Binding comes before the thread starts, so the port picked by the system is known and a
    // failure can end the test while there is no thread to clean up.
    int port = server.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    std::thread thread([&] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::yield();

    // From here on requests go over a real connection, so the scripted replies and the recorded
    // transfers of http() play no part.
    engine::HttpClient::getInstance()->setTransport(engine::MakeCurlTransport());
    engine::NetSettings::SetServerRoot("http://127.0.0.1:" + std::to_string(port) + "/api/");
    int before = Money().nCash;
    Helper()->bServerTimeOk = false;
    Helper()->GetCurrentServerTime();
    // Waits for one finished reply, at most ten seconds, without handling it. The game's state
    // changes only in PumpAll below, on this thread.
    bool ready = engine::HttpClient::getInstance()->waitForReady(1, std::chrono::seconds(10));
    // Server and thread are ended before the result is asserted. A failed assert returns at once,
    // and destroying a std::thread that is still joinable would terminate the whole test program.
    server.stop();
    thread.join();
    ASSERT_TRUE(ready);
    PumpAll();

    EXPECT_EQ(seenBody, "userid=a%20b%26c%3Dd%2B1%40x&app=glov&g_date=" + std::to_string(kNow));
    EXPECT_EQ(seenType, "application/x-www-form-urlencoded");
    EXPECT_TRUE(Helper()->bServerTimeOk);
    EXPECT_EQ(Money().nCash, before + 5);
    EXPECT_EQ(HelperData()->nGap, 30.0);
}

}  // namespace
}  // namespace servicestest

namespace servicestest {
namespace {

// A reply that does not parse changes nothing, not even the items before the
// point where it breaks.
TEST_F(ServerTest, XmlReplyThatDoesNotParseAppliesNoItem) {
    engine::HttpRequest* request = engine::HttpRequest::create();
    request->setTag(SERVER_TAG_SETTING_AD);
    records::Ad()->bEqualReq = true;
    // The first item is complete and the text breaks off inside the second. Taken alone, an item
    // of 1 lowers bEqualReq, so the flag, raised above, would drop if items were applied while
    // still reading.
    const std::string body = "<greywhisk><items><item><video>1</video></item><item><video>0</vid";
    engine::RefPtr<engine::HttpResponse> response(
        new engine::HttpResponse(request, true, 200, std::vector<char>(body.begin(), body.end()), ""));
    // The RefPtr has its own reference, so the one from new is given up here and the response is
    // freed when the pointer goes out of scope.
    response->release();
    ServerControl::CreateInstance()->onHttpRequestCompleted(nullptr, response.get());
    EXPECT_TRUE(records::Ad()->bEqualReq) << "the first item must not be applied";
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, "Can't load xml data");
}

// A server root without its trailing slash names the same folder.
TEST_F(ServerTest, ServerRootWithoutTrailingSlashWorks) {
    engine::NetSettings::SetServerRoot("https://game.example/api");
    EXPECT_EQ(ServiceSettings::ServerRoot(), kRoot);
    Helper()->GetCurrentServerTime();
    auto sent = http().transfers();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].url, std::string(kRoot) + "GetServerTime.php");
    // The opposite case: a root that already ends in a slash must not get a second one.
    engine::NetSettings::SetServerRoot(kRoot);
    EXPECT_EQ(ServiceSettings::ServerRoot(), kRoot);
}

// A stored gap far out of any clock's range is read saturated: the next
// reply replaces it and logs a change, without overflow.
TEST_F(ServerTest, StoredGapOutOfRangeIsReplacedByTheNextReply) {
    // Converting such a double to an integer is undefined in C++, and NaN also slips through
    // ordinary range comparisons, so it needs its own case.
    for (double stored : {1e300, -1e300, std::nan("")}) {
        SCOPED_TRACE(stored);
        // Marks the stored gap as an earlier one, so the reply takes the path that computes and
        // logs a change. With false it would only store the new gap and the difference would go
        // untested.
        HelperData()->nGapFirst = true;
        HelperData()->nGap = stored;
        engine::LogCapture::instance().clear();
        http().script("GetServerTime.php", {200, ClockReply("NO"), ""});
        Helper()->GetCurrentServerTime();
        PumpAll();
        EXPECT_EQ(HelperData()->nGap, 30.0);
        // Only the start of the line is checked, as the change logged depends on the limit to
        // which the stored value was cut.
        EXPECT_TRUE(LogHas("server-client gap : "));
    }
}

}  // namespace
}  // namespace servicestest
