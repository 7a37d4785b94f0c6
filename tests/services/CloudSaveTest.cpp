// Cloud save: the blob of an upload, and restores of good and bad downloads.

#include "ServicesFixture.h"
#include "lobby/Intro.h"
#include "platform/core/Json.h"
#include "platform/scene/Layer.h"
#include "services/CloudSaveBlob.h"
#include "state/rules/RecordAccess.h"

namespace servicestest {
namespace {

// The order is part of the blob's format: the expected text is assembled by walking this array.
// Social being last is also relied on where a test cuts off the final member.
const char* const kBlobOrder[] = {"Energy",       "Money",  "Level",     "GameHelper", "Ad",
                                  "CrossPromote", "Hero",   "HeroSkill", "Invest",     "Stage",
                                  "Wizard",       "Knight", "Social"};

// The reader callback stands in for the save store and returns text full of tabs and line breaks.
// Each record has to come out with no white space of its own, while the members are joined by a
// comma and one space.
TEST(CloudSaveBlobTest, MembersInBlobOrderPrintedOnOneLine) {
    std::string blob, why;
    ASSERT_TRUE(CloudSaveBlob::Build(
        [](const std::string& key) { return "{\n\t\"k\":\t\"" + key + "\",\n\t\"TIME_FLAG\": 5\n}"; }, &blob,
        &why));
    std::string expected = "{";
    for (const char* key : kBlobOrder) {
        // The text holds just the opening brace before the first member, so a length above 1 means
        // that a separator is due.
        if (expected.size() > 1) expected += ", ";
        expected += std::string("\"") + key + "\":{\"k\":\"" + key + "\",\"TIME_FLAG\":5}";
    }
    expected += "}";
    EXPECT_EQ(blob, expected);

    // One record whose stored text is not an object: no blob at all.
    for (const std::string& bad : {std::string(""), std::string("[1]"), std::string("{\"a\":1} trailing"),
                                   std::string("nothing_data")}) {
        // The marker shows that a failed build leaves the caller's string as it was, neither
        // emptied nor half written.
        blob = "untouched";
        // Only Hero is bad; the other records read as empty objects, which are accepted. So the
        // failure can come from that one record alone, and the reason has to name it.
        EXPECT_FALSE(CloudSaveBlob::Build(
            [&](const std::string& key) { return key == "Hero" ? bad : std::string("{}"); }, &blob, &why));
        EXPECT_EQ(blob, "untouched");
        EXPECT_NE(why.find("Hero"), std::string::npos) << why;
    }
    // A plain TEST has no fixture to tidy up after it, so the autorelease pool is drained by hand.
    engine::AutoreleasePool::instance().drain();
}

class CloudTest : public ServicesTest {
  protected:
    void SetUp() override {
        ServicesTest::SetUp();
        host().setAnswer("SaveDataForCloud", std::nullopt);
        host().setAnswer("hideLoading", std::nullopt);
    }

    // The blob the host received last.
    std::string Uploaded() {
        // With no upload the result is an empty string, so a test that expects one should assert
        // that the blob is not empty before using it.
        auto calls = host().callsTo("SaveDataForCloud");
        return calls.empty() ? std::string() : calls.back().args.at(0);
    }

    // Goes straight to the poll, without LoadDataForCloud. The pending flag has to be set first,
    // because a poll that is not pending never asks the host, and "1" is the answer that starts a
    // restore.
    void Download(const std::string& blob) {
        host().setAnswer("LoadDataSuccess", blob);
        host().setAnswer("CheckLoadDataForCloud", "1");
        Social()->bCloudLoadPending = true;
        Social()->CheckLoadDataForCloud();
    }
};

// The money is changed in memory and never saved by the test, so finding 321 in the blob proves
// that the upload saved the records before reading them back.
TEST_F(CloudTest, UploadSavesEverythingFirstAndSendsTheStoredRecords) {
    Money().nCash = 321;  // changed in memory only
    // Moves the clock away from the fixture's start, so a TIME_FLAG of kNow + 60 can only come
    // from a save made during the upload.
    engine::WallClock::advance(60);
    Social()->SaveDataForCloud();
    std::string blob = Uploaded();
    ASSERT_FALSE(blob.empty());

    std::string expected, why;
    // Builds the expected blob from the stored texts after the upload, so the host must have
    // received exactly what is now in the store.
    ASSERT_TRUE(
        CloudSaveBlob::Build([](const std::string& key) { return StoredText(key); }, &expected, &why));
    EXPECT_EQ(blob, expected);
    engine::ObjectDict* dict = engine::Json::ParseDict(blob);
    ASSERT_NE(dict, nullptr);
    EXPECT_EQ(dict->count(), 13u);
    engine::ObjectDict* money = Commons::GetDicFromDictionary("Money", dict);
    EXPECT_EQ(Commons::GetIntFromDictionary("nCash", money), 321);
    EXPECT_EQ(Commons::GetDoubleFromDictionary("TIME_FLAG", money), double(kNow + 60));
    // The account id travels in the blob; the log only has its length.
    EXPECT_FALSE(LogHas(blob));
    // The search for the whole blob would miss a fragment of it. A brace in a CLOUD_SAVE line
    // would mean that some record text got into the log.
    for (const auto& line : LogLines()) {
        if (line.find("CLOUD_SAVE") != std::string::npos) {
            EXPECT_EQ(line.find('{'), std::string::npos) << line;
        }
    }
}

// With decoding broken the stored records cannot be read back. A blob with a gap would be worse
// than none, so nothing goes to the host and the log says why.
TEST_F(CloudTest, UploadSendsNothingWhenAStoredRecordCannotBeRead) {
    host().setDecodeBroken(true);
    Social()->SaveDataForCloud();
    EXPECT_TRUE(host().callsTo("SaveDataForCloud").empty());
    EXPECT_TRUE(LogHas("CLOUD_SAVE not uploaded"));
}

// The copy is taken with cash 5 and stage 3, then the local records move on to 900 and 40 and are
// saved 1000 seconds later. The restore must still win, although the local records carry the later
// time.
TEST_F(CloudTest, OlderCopyReplacesEveryRecordAndOpensAFreshLobby) {
    Money().nCash = 5;
    records::Stage()->nNowB = 3;
    Social()->SaveDataForCloud();
    std::string older = Uploaded();

    engine::WallClock::advance(1000);
    Money().nCash = 900;
    Money().SaveData();
    records::Stage()->nNowB = 40;
    records::Stage()->SaveData();
    // The path and the lobby flag get values that differ from a fresh start, so that the checks at
    // the end can see them being reset.
    Social()->strScreenShotPath = "/tmp/old.jpg";
    Helper()->bLobbyVisited = true;
    engine::Director::getInstance()->runWithScene(engine::Scene::create());

    // Ten more seconds separate the restore from the last local save. Each stored record must then
    // carry kNow + 1010, which rules out both the copy's own time and that of the local save.
    engine::WallClock::advance(10);
    Download(older);

    // Every record adopted the older copy (forced), saved at the restore time.
    EXPECT_EQ(Money().nCash, 5);
    EXPECT_EQ(records::Stage()->nNowB, 3);
    for (const char* key : kBlobOrder) {
        SCOPED_TRACE(key);
        engine::ObjectDict* stored = StoredDict(key);
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(Commons::GetDoubleFromDictionary("TIME_FLAG", stored), double(kNow + 1010));
    }
    // The managers were set up again and a fresh lobby is on its way.
    EXPECT_EQ(Social()->strScreenShotPath, "");
    EXPECT_FALSE(Social()->bCloudLoadPending);
    EXPECT_FALSE(Helper()->bLobbyVisited);
    engine::Scene* next = engine::Director::getInstance()->getNextScene();
    ASSERT_NE(next, nullptr);
    bool hasLobby = false;
    // The lobby is recognised by a child of type Intro in the queued scene. The scene is only
    // waiting to run at this point, so it is read through getNextScene.
    for (engine::Node* child : next->getChildren()) hasLobby = hasLobby || dynamic_cast<Intro*>(child);
    EXPECT_TRUE(hasLobby);
    EXPECT_EQ(host().callsTo("hideLoading").size(), 1u);
    EXPECT_FALSE(LogHas(older));
    for (const auto& line : LogLines()) {
        if (line.find("CLOUD_SAVE") != std::string::npos) {
            EXPECT_EQ(line.find('{'), std::string::npos) << line;
        }
    }
}

// Each row is refused for a different reason, and in each case store, memory and scene have to
// stay as they were. The good blob is the base for most rows, so a row differs from a valid copy
// in one respect.
TEST_F(CloudTest, BadDownloadsChangeNoStoredByte) {
    Social()->SaveDataForCloud();
    std::string good = Uploaded();
    engine::ObjectDict* parsed = engine::Json::ParseDict(good);
    ASSERT_NE(parsed, nullptr);
    // The blob without its last member, and with one member that is not an object.
    std::string partial = good.substr(0, good.rfind(", \"Social\"")) + "}";
    std::string wrongMember = good;
    // The search text is 8 characters long, so the position is that of the brace which opens the
    // Stage object. Replacing that brace turns "Stage":{...} into "Stage":[1],"x":{...}, which
    // still parses but has an array where a record belongs.
    wrongMember.replace(wrongMember.find("\"Stage\":") + 8, 1, "[1],\"x\":{");

    const std::vector<std::pair<const char*, std::string>> rows = {
        {"not JSON", "this is not json"},
        {"truncated", good.substr(0, good.size() / 2)},
        {"array", "[" + good + "]"},
        {"partial", partial},
        {"member not an object", wrongMember},
        {"empty object", "{}"},
        {"empty text", ""},
    };
    for (const auto& [name, blob] : rows) {
        SCOPED_TRACE(name);
        // With a new time on the clock, a record saved by mistake would get another TIME_FLAG and
        // show up in the snapshot even if its values were the same.
        engine::WallClock::advance(5);
        auto before = Snapshot();
        // Set after the snapshot: a refused restore must neither write this value to the store nor
        // replace it by loading the records again.
        Money().nCash = 77;  // in memory, not saved
        // Emptied for each row, because exactly one message is expected per refused copy.
        engine::MessageBoxLog().clear();
        Download(blob);
        EXPECT_EQ(Snapshot(), before);
        EXPECT_EQ(Money().nCash, 77);
        EXPECT_EQ(engine::Director::getInstance()->getNextScene(), nullptr);
        EXPECT_TRUE(LogHas("CLOUD_SAVE not restored"));
        EXPECT_EQ(Boxes().size(), 1u);  // the player is told
    }
}

// The answer is compared as text, not read as a number or a truth value, so " 1", "01" and "true"
// all count as not ready. The request then stays pending and a later poll can still finish it.
TEST_F(CloudTest, PollRestoresOnlyOnExactlyOneAndNothingDataRestoresNothing) {
    Social()->SaveDataForCloud();
    host().setAnswer("LoadDataSuccess", Uploaded());
    for (const char* answer : {" 1", "01", "true", "0", ""}) {
        SCOPED_TRACE(answer);
        Social()->bCloudLoadPending = true;
        host().setAnswer("CheckLoadDataForCloud", answer);
        host().clearCalls();
        Social()->CheckLoadDataForCloud();
        EXPECT_TRUE(Social()->bCloudLoadPending);
        EXPECT_TRUE(host().callsTo("LoadDataSuccess").empty());
    }
    // Not pending: the host is not even asked.
    Social()->bCloudLoadPending = false;
    host().clearCalls();
    Social()->CheckLoadDataForCloud();
    EXPECT_TRUE(host().callsTo("CheckLoadDataForCloud").empty());

    auto before = Snapshot();
    // The host's word for "there is no copy" ends the wait without an error: the flag is cleared
    // and the busy sign hidden once, but no message box appears, unlike for a damaged copy.
    Download("nothing_data");
    EXPECT_EQ(Snapshot(), before);
    EXPECT_FALSE(Social()->bCloudLoadPending);
    EXPECT_EQ(host().callsTo("hideLoading").size(), 1u);
    EXPECT_TRUE(Boxes().empty());
}

}  // namespace
}  // namespace servicestest

namespace servicestest {
namespace {

// A copy of the right shape is still refused when a counter the player owns
// is missing or not a number; other members may be missing and take their
// defaults.
TEST_F(CloudTest, CopyCheckedByValueBeforeAnythingIsReplaced) {
    Social()->SaveDataForCloud();
    const std::string good = Uploaded();
    // Gives back the good blob with one record replaced as a whole. ParseDict takes an object, so
    // the new value is wrapped as {"m":...} and lifted out again. The blob is parsed anew on each
    // call, so replacements do not add up from row to row.
    auto with = [&](const std::string& key, const std::string& member) {
        engine::ObjectDict* d = engine::Json::ParseDict(good);
        d->setObject(engine::Json::ParseDict("{\"m\":" + member + "}")->objectForKey("m"), key);
        return engine::Json::PrintDictCompact(d);
    };
    // Each of these is valid JSON with all the records present, so the refusal has to come from
    // looking at values. The number 5 written as the text "5" is refused like a missing counter,
    // and so is a hero entry without its Level.
    const std::vector<std::pair<const char*, std::string>> refused = {
        {"stage empty", with("Stage", "{}")},
        {"money empty", with("Money", "{}")},
        {"coins a text", with("Money", "{\"nCoin\":\"5\",\"nCash\":1,\"nKey\":3}")},
        {"keys missing", with("Money", "{\"nCoin\":5,\"nCash\":1}")},
        {"hero level missing", with("Hero", "{\"arHeroList\":[{\"hero_data_id\":1,\"Data\":5}]}")},
        {"no hero list", with("Hero", "{\"nSelectedHero\":1}")},
    };
    for (const auto& [name, blob] : refused) {
        SCOPED_TRACE(name);
        engine::WallClock::advance(5);
        auto before = Snapshot();
        engine::MessageBoxLog().clear();
        // The log is cleared for each row so that an earlier refusal cannot satisfy the check
        // below.
        engine::LogCapture::instance().clear();
        Download(blob);
        EXPECT_EQ(Snapshot(), before);
        EXPECT_TRUE(LogHas("CLOUD_SAVE not restored"));
        EXPECT_EQ(Boxes().size(), 1u);
        EXPECT_EQ(engine::Director::getInstance()->getNextScene(), nullptr);
    }

    // Owned counters valid, other members missing: restored with defaults.
    engine::LogCapture::instance().clear();
    // A Stage record holding nothing but nNowB is enough: 7 is taken over and bBuffB falls back to
    // false. Compare the empty Stage above, which is refused.
    Download(with("Stage", "{\"nNowB\":7}"));
    EXPECT_FALSE(LogHas("CLOUD_SAVE not restored"));
    EXPECT_EQ(records::Stage()->nNowB, 7);
    EXPECT_FALSE(records::Stage()->bBuffB);
}

}  // namespace
}  // namespace servicestest

namespace servicestest {
namespace {

// Values out of range are repaired by the same rules as a local load, one
// log line naming record and member each, and the repaired copy is stored.
TEST_F(CloudTest, RestoredCopyIsRepairedAsALocalLoadRepairs) {
    Social()->SaveDataForCloud();
    engine::ObjectDict* blob = engine::Json::ParseDict(Uploaded());
    ASSERT_NE(blob, nullptr);
    // Merges single members into a record and leaves its others alone, so the copy stays complete
    // and only the listed values are out of range. An entry holds key then value, while setObject
    // takes the value first.
    auto set = [&](const char* key, const char* json) {
        engine::ObjectDict* member = Commons::GetDicFromDictionary(key, blob);
        engine::ObjectDict* add = engine::Json::ParseDict(json);
        for (const auto& e : add->entries()) member->setObject(e.second, e.first);
    };
    set("Money", R"({"nCoin":1e308,"nCash":-1,"nKey":-4})");
    set("Stage", R"({"nNowB":7,"nBuffB":99})");
    set("Level", R"({"nNowLevel":-3})");
    set("GameHelper", R"({"nMaxMineG":-100,"nMineG":50})");
    set("Hero", R"({"arHeroList":[{"hero_data_id":1,"Level":-5,"Data":100},{"hero_data_id":77,"Level":1}]})");
    // Cleared after the upload, so the repair lines checked at the end belong to this restore.
    engine::LogCapture::instance().clear();
    engine::WallClock::advance(5);
    Download(engine::Json::PrintDictCompact(blob));

    EXPECT_FALSE(LogHas("CLOUD_SAVE not restored"));
    // 1e308 is cut to 2 to the power of 53, up to which a double can hold each whole number
    // exactly. The negative cash and keys become 0.
    EXPECT_EQ(Money().nCoin, 9007199254740992.0);
    EXPECT_EQ(Money().nCash, 0);
    EXPECT_EQ(Money().nKey, 0);
    EXPECT_EQ(records::Stage()->nNowB, 7);
    // 99 is brought down to 7, while nNowB was in range and keeps the value that came with the
    // copy.
    EXPECT_EQ(records::Stage()->nBuffB, 7);
    // Read from the store, not from memory, to show that the repaired value was also saved. The
    // lowest level is 1, so -3 does not become 0 as the money counters do.
    EXPECT_EQ(Commons::GetIntFromDictionary("nNowLevel", StoredDict("Level")), 1);
    EXPECT_EQ(Commons::GetDoubleFromDictionary("nMaxMineG", StoredDict("GameHelper")), 100.0);
    EXPECT_EQ(Commons::GetDoubleFromDictionary("nMineG", StoredDict("GameHelper")), 50.0);
    engine::ObjectArray* heroes = StoredDict("Hero")->get<engine::ObjectArray>("arHeroList");
    ASSERT_NE(heroes, nullptr);
    // Counts the unknown hero, because the loop alone would also pass if the entry had been
    // dropped.
    int foreign = 0;
    for (std::size_t i = 0; i < heroes->count(); ++i) {
        engine::ObjectDict* item = heroes->at<engine::ObjectDict>(i);
        if (Commons::GetIntFromDictionary("hero_data_id", item) == 77) {
            // Not this game's: kept as it came, for the next upload.
            EXPECT_EQ(engine::Json::PrintDictCompact(item), R"({"hero_data_id":77,"Level":1})");
            ++foreign;
            continue;
        }
        // The known hero came with Level -5, so a negative value here would mean that the list was
        // stored without repair.
        EXPECT_GE(Commons::GetIntFromDictionary("Level", item), 0);
    }
    EXPECT_EQ(foreign, 1);
    // The path in a log line leads down to the member, with the position in the list for heroes:
    // hero 1 is at index 0. GameHelper.nMineG is not listed, since its 50 needed no repair.
    for (const char* member : {"Money.nCoin", "Money.nCash", "Money.nKey", "Stage.nBuffB", "Level.nNowLevel",
                               "GameHelper.nMaxMineG", "Hero.arHeroList.0.Level"})
        EXPECT_TRUE(LogHas(std::string("LoadData ") + member)) << member;
}

}  // namespace
}  // namespace servicestest
