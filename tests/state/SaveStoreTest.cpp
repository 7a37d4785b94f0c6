// The save store and the contract every record shares, shown on small records.

#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "platform/core/Clock.h"
#include "platform/core/Json.h"
#include "platform/core/Settings.h"
#include "state/records/GameData.h"
#include "state/records/Records.h"
#include "support/FakeHost.h"

using testsupport::FakeHost;
using testsupport::StoreFixture;

namespace {
std::string Compact(engine::ObjectDict* d) {
    return d ? engine::Json::PrintDictCompact(d) : "<none>";
}
}  // namespace

class SaveStoreTest : public StoreFixture {};

// First launch: all thirteen entries exist right after their loads, encoded,
// with the defaults and "TIME_FLAG" 0.
TEST_F(SaveStoreTest, FirstLaunchStoresEveryRecordUnstamped) {
    EnergyData energy;
    MoneyData money;
    SocialData social;
    LevelData level;
    GameHelperData helper;
    AdData ad;
    CrossPromoteData cross;
    HeroData hero;
    HeroSkillData skill;
    InvestData invest;
    StageData stage;
    WizardData wizard;
    KnightData knight;
    DataInterface* all[] = {&energy, &money, &social, &level, &helper, &ad,    &cross,
                            &hero,   &skill, &invest, &stage, &wizard, &knight};
    const char* keys[] = {"Energy", "Money",     "Social", "Level", "GameHelper", "Ad",    "CrossPromote",
                          "Hero",   "HeroSkill", "Invest", "Stage", "Wizard",     "Knight"};
    for (size_t i = 0; i < 13; ++i) {
        SCOPED_TRACE(keys[i]);
        EXPECT_EQ(all[i]->GetDataKey(), keys[i]);
        EXPECT_FALSE(Has(keys[i]));
        all[i]->LoadData();
        ASSERT_TRUE(Has(keys[i]));
        EXPECT_EQ(Raw(keys[i]).find("TIME_FLAG"), std::string::npos) << "stored in the clear";
        engine::ObjectDict* stored = StoredDict(keys[i]);
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(stored->get<engine::NumberObject>("TIME_FLAG")->getDoubleValue(), 0.0);
        EXPECT_TRUE(GameData::getInstance()->IsInitData(keys[i]));
        EXPECT_EQ(all[i]->DataToString(), StoredText(keys[i]));
    }
    EXPECT_TRUE(LogHas("SaveData Knight: "));

    // A later save stamps the stored copy.
    engine::WallClock::advance(5);
    stage.SaveData();
    EXPECT_EQ(Commons::GetDoubleFromDictionary("TIME_FLAG", StoredDict("Stage")), double(kNow + 5));
}

// The no-data mark, written by ClearData or found in the store, loads like an absent entry.
TEST_F(SaveStoreTest, NoDataMarkLoadsAsAbsent) {
    PutStoredText("Money", "NODATA");
    EXPECT_FALSE(GameData::getInstance()->IsInitData("Money"));
    MoneyData money;
    money.LoadData();
    EXPECT_EQ(money.nKey, 3);
    EXPECT_EQ(Compact(StoredDict("Money")), R"({"nCoin":0,"nCash":0,"nKey":3,"TIME_FLAG":0})");

    money.nCash = 42;
    money.ClearData();
    EXPECT_EQ(StoredText("Money"), "NODATA");
    EXPECT_FALSE(GameData::getInstance()->IsInitData("Money"));
    EXPECT_EQ(money.nCash, 42);  // memory untouched
    money.SaveData();
    EXPECT_EQ(Commons::GetIntFromDictionary("nCash", StoredDict("Money")), 42);
}

// Members the record does not know survive loads and saves.
TEST_F(SaveStoreTest, UnknownMembersSurviveSaves) {
    PutStoredText("Stage", R"({"nNowB":7,"zzFuture":{"a":[1,true,"x"]},"nLater":2.5,"TIME_FLAG":3})");
    StageData stage;
    stage.LoadData();
    EXPECT_EQ(stage.nNowB, 7);
    EXPECT_EQ(stage.nB1Story_Num, -1);  // missing member: the accessor fallback
    stage.nNowB = 8;
    stage.SaveData();
    stage.nNowB = 9;
    stage.SaveData();
    StageData reloaded;
    reloaded.LoadData();
    EXPECT_EQ(reloaded.nNowB, 9);
    engine::ObjectDict* stored = StoredDict("Stage");
    EXPECT_EQ(Compact(Commons::GetDicFromDictionary("zzFuture", stored)), R"({"a":[1,true,"x"]})");
    EXPECT_EQ(Commons::GetDoubleFromDictionary("nLater", stored), 2.5);
}

// The adoption rule of SetData: whole-second stamps, force, no stamp, bad text.
TEST_F(SaveStoreTest, SetDataAdoptsNewerOrForcedCopies) {
    struct Case {
        const char* label;
        const char* current;
        std::string copy;
        bool force;
        bool adopted;
    };
    const char* cur = R"({"nCash":10,"TIME_FLAG":500.2})";
    const std::vector<Case> cases = {
        {"equal after truncation", cur, R"({"nCash":99,"TIME_FLAG":500.9})", false, false},
        {"newer", cur, R"({"nCash":99,"TIME_FLAG":501})", false, true},
        {"older", cur, R"({"nCash":99,"TIME_FLAG":400})", false, false},
        {"older forced", cur, R"({"nCash":99,"TIME_FLAG":400})", true, true},
        {"no stamp", cur, R"({"nCash":99})", false, false},
        {"no stamp forced", cur, R"({"nCash":99})", true, true},
        {"no stamp, current negative", R"({"nCash":10,"TIME_FLAG":-5})", R"({"nCash":99})", false, true},
        {"huge stamp saturates", cur, R"({"nCash":99,"TIME_FLAG":1e21})", false, true},
        {"both beyond int", R"({"nCash":10,"TIME_FLAG":1e21})", R"({"nCash":99,"TIME_FLAG":1e22})", false,
         false},
        {"not JSON", cur, "{nCash:99", true, false},
        {"empty", cur, "", true, false},
        {"JSON but not an object", cur, "[1,2]", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        PutStoredText("Money", c.current);
        MoneyData money;
        money.LoadData();
        const std::string rawBefore = Raw("Money");
        money.nCash = 11;  // unsaved change in memory
        money.SetData(c.copy, c.force);
        EXPECT_EQ(money.nCash, c.adopted ? 99 : 11);
        EXPECT_EQ(Commons::GetIntFromDictionary("nCash", money.GetDataDic()), c.adopted ? 99 : 10);
        EXPECT_EQ(money.nKey, 0);  // missing "nKey" repaired in both dictionaries
        EXPECT_EQ(Raw("Money"), rawBefore) << "SetData writes nothing";
        EXPECT_TRUE(Boxes().empty());
    }
}

// Using a record before LoadData: message boxes, nothing changes or is written.
TEST_F(SaveStoreTest, MisuseBeforeLoadShowsMessageBoxes) {
    struct Case {
        const char* text;
        std::function<void(MoneyData&)> op;
    };
    const std::vector<Case> cases = {
        {"Call LoadData before call SetData", [](MoneyData& m) { m.SetData(R"({"nCash":1})", true); }},
        {"Call LoadData before call DicToData", [](MoneyData& m) { m.DicToData(); }},
        {"Call LoadData before call DataToDic", [](MoneyData& m) { m.DataToDic(); }},
        {"Call LoadData before call DataToDic", [](MoneyData& m) { m.SaveData(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        engine::MessageBoxLog().clear();
        MoneyData money;
        c.op(money);
        ASSERT_EQ(Boxes().size(), 1u);
        EXPECT_EQ(Boxes()[0].text, c.text);
        EXPECT_EQ(Boxes()[0].title, "Error");
        EXPECT_FALSE(money.IsLoaded());
        EXPECT_FALSE(Has("Money"));
    }
}

// An entry that does not decode to a JSON object is kept under key + ".bad"
// (numbered when an older copy is there, which stays) before the record
// starts from its defaults; the next launch tells the player once.
TEST_F(SaveStoreTest, UnreadableEntryIsKeptAside) {
    struct Case {
        const char* label;
        std::string raw;
        bool decodeBroken;
    };
    const std::vector<Case> cases = {
        {"not an encoding", "garbage", false},
        {"decodes to empty", FakeHost::Encode(""), false},
        {"not JSON", FakeHost::Encode("{\"nCash\":"), false},
        {"not an object", FakeHost::Encode("[1]"), false},
        {"host decoding fails", FakeHost::Encode(R"({"nCash":500,"TIME_FLAG":9})"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        engine::LogCapture::instance().clear();
        GameData::getInstance()->TakeDamageNotice();  // what earlier tests left
        PutRaw("Money.bad", "older copy");
        engine::SettingsStore::instance().removeKey("Money.bad2");
        PutRaw("Money", c.raw);
        host().setDecodeBroken(c.decodeBroken);
        MoneyData money;
        money.LoadData();
        host().setDecodeBroken(false);
        EXPECT_EQ(Raw("Money.bad"), "older copy");
        EXPECT_EQ(Raw("Money.bad2"), c.raw);
        EXPECT_TRUE(LogHas("kept under Money.bad2"));
        EXPECT_EQ(
            GameData::getInstance()->TakeDamageNotice(),
            "Saved data could not be read and was reset: Money. A copy is kept in the settings store as "
            "Money.bad2.");
        EXPECT_EQ(GameData::getInstance()->TakeDamageNotice(), "");
        EXPECT_EQ(money.nCash, 0);
        EXPECT_EQ(money.nKey, 3);
        EXPECT_EQ(Compact(StoredDict("Money")), R"({"nCoin":0,"nCash":0,"nKey":3,"TIME_FLAG":0})");
    }
    // A readable entry leaves no copy behind.
    engine::SettingsStore::instance().removeKey("Money.bad");
    engine::SettingsStore::instance().removeKey("Money.bad2");
    MoneyData again;
    again.LoadData();
    EXPECT_FALSE(Has("Money.bad"));
}

// An encoding that comes back empty never overwrites the stored entry.
TEST_F(SaveStoreTest, FailedEncodingWritesNothing) {
    MoneyData money;
    money.LoadData();
    money.nCash = 7;
    money.SaveData();
    const std::string good = Raw("Money");

    host().setEncodeBroken(true);
    money.nCash = 8;
    money.SaveData();
    money.ClearData();
    EXPECT_EQ(Raw("Money"), good);
    EXPECT_TRUE(LogHas("the encoding came back empty"));

    host().setEncodeBroken(false);
    money.SaveData();
    EXPECT_EQ(Commons::GetIntFromDictionary("nCash", StoredDict("Money")), 8);
}

// Without any host: nothing is written, a stored entry stays as it is (and is
// also kept aside), and the records run on their defaults.
TEST_F(SaveStoreTest, NoHostKeepsTheStoreIntact) {
    PutStoredText("Stage", R"({"nNowB":40,"TIME_FLAG":9})");
    const std::string stored = Raw("Stage");
    host().uninstall();

    MoneyData money;
    money.LoadData();
    EXPECT_FALSE(Has("Money"));
    EXPECT_FALSE(Has("Money.bad"));
    EXPECT_EQ(money.nKey, 3);

    StageData stage;
    stage.LoadData();
    EXPECT_EQ(stage.nNowB, 1);
    stage.SaveData();
    EXPECT_EQ(Raw("Stage"), stored);
    EXPECT_EQ(Raw("Stage.bad"), stored);

    host().install();
    StageData later;
    later.LoadData();
    EXPECT_EQ(later.nNowB, 40);
}
