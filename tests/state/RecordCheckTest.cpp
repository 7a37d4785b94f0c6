// The records' valid ranges, applied at every load: out-of-range numbers
// brought to the nearest valid value, list items with unknown ids left as
// they are, one log line per repair naming record and member.

#include <gtest/gtest.h>

#include <climits>

#include "platform/core/Json.h"
#include "state/records/RecordCheck.h"
#include "state/records/Records.h"
#include "support/FakeHost.h"

using testsupport::StoreFixture;

namespace {

std::string Compact(engine::ObjectDict* d) {
    return d ? engine::Json::PrintDictCompact(d) : "<none>";
}

class RecordCheckTest : public StoreFixture {
  protected:
    template <class R>
    static std::string Created(const char* key) {
        R record;
        record.LoadData();
        return GameData::getInstance()->GetDataStr(key);
    }
    // The stored text of a record created on an empty store.
    static std::string FirstLaunchText(const std::string& key) {
        if (key == "Money") return Created<MoneyData>("Money");
        if (key == "Stage") return Created<StageData>("Stage");
        if (key == "Level") return Created<LevelData>("Level");
        if (key == "Invest") return Created<InvestData>("Invest");
        if (key == "HeroSkill") return Created<HeroSkillData>("HeroSkill");
        if (key == "GameHelper") return Created<GameHelperData>("GameHelper");
        if (key == "Hero") return Created<HeroData>("Hero");
        if (key == "Wizard") return Created<WizardData>("Wizard");
        if (key == "Ad") return Created<AdData>("Ad");
        return "{}";
    }
};

TEST_F(RecordCheckTest, RepairsEachRangeToTheNearestValidValue) {
    struct Case {
        const char* key;
        const char* stored;
        const char* repaired;  // the whole dictionary after the repair
        int repairs;
    };
    const Case cases[] = {
        {"Money", R"({"nCoin":-3,"nCash":-7,"nKey":5})", R"({"nCoin":0,"nCash":0,"nKey":5})", 2},
        {"Money", R"({"nCoin":1e308,"nCash":3e10,"nKey":1})",
         R"({"nCoin":9007199254740992,"nCash":2147483647,"nKey":1})", 2},
        {"Money", R"({"nCoin":12.5,"nCash":4,"nKey":0})", R"({"nCoin":12.5,"nCash":4,"nKey":0})", 0},
        {"Stage", R"({"nNowB":-4,"nBuffB":9})", R"({"nNowB":1,"nBuffB":1})", 2},
        {"Stage", R"({"nNowB":30,"nBuffB":25})", R"({"nNowB":30,"nBuffB":25})", 0},
        {"Level", R"({"nNowLevel":0})", R"({"nNowLevel":1})", 1},
        {"Invest", R"({"nNowInvest":99})", R"({"nNowInvest":7})", 1},
        {"HeroSkill", R"({"nNowSkill":-2,"nSkill1":-1,"nSkill2":44,"nSkill3":3})",
         R"({"nNowSkill":0,"nSkill1":-1,"nSkill2":10,"nSkill3":3})", 2},
        {"GameHelper", R"({"nMaxMineG":-100,"nMineG":500,"nDfG":0,"nDayCount":-1,"nNowVRID":12})",
         R"({"nMaxMineG":100,"nMineG":100,"nDfG":1,"nDayCount":0,"nNowVRID":1})", 5},
        {"Hero",
         R"({"arHeroList":[{"hero_data_id":2,"Level":-5},{"Level":-3},{"hero_data_id":4294967295},)"
         R"({"hero_data_id":2.5,"Level":-9},{"hero_data_id":6,"Level":2},{"hero_data_id":3},)"
         R"({"hero_data_id":4,"Level":-1}]})",
         // Unknown and missing ids untouched; a Level read as -1 (absent or
         // stored) is the item's own.
         R"({"arHeroList":[{"hero_data_id":2,"Level":0},{"Level":-3},{"hero_data_id":4294967295},)"
         R"({"hero_data_id":2.5,"Level":-9},{"hero_data_id":6,"Level":2},{"hero_data_id":3},)"
         R"({"hero_data_id":4,"Level":-1}]})",
         1},
        {"Wizard", R"({"arMagicList":[{"wizard_data_id":0},{"wizard_data_id":8}],"nSelectMagic":9})",
         R"({"arMagicList":[{"wizard_data_id":0},{"wizard_data_id":8}],"nSelectMagic":8})", 1},
        {"Ad", R"({"nAdCnt":-9,"nKorAd":0,"nFull":1,"nVideo":1})",
         R"({"nAdCnt":0,"nKorAd":0,"nFull":1,"nVideo":1})", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.stored);
        // The record's first-launch dictionary with the case's members over it.
        auto over = [&](const char* members) {
            engine::ObjectDict* d = engine::Json::ParseDict(FirstLaunchText(c.key));
            for (const auto& e : engine::Json::ParseDict(members)->entries()) d->setObject(e.second, e.first);
            return d;
        };
        engine::ObjectDict* dict = over(c.stored);
        engine::ObjectDict* expected = over(c.repaired);
        engine::LogCapture::instance().clear();
        EXPECT_EQ(RecordCheck::Repair(c.key, dict), c.repairs);
        EXPECT_EQ(Compact(dict), Compact(expected));
        EXPECT_EQ(static_cast<int>(LogLines().size()), c.repairs);
        for (const std::string& line : LogLines())
            EXPECT_NE(line.find(std::string("LoadData ") + c.key + "."), std::string::npos) << line;
    }
    EXPECT_EQ(RecordCheck::Repair("NoSuchKey", engine::Json::ParseDict(R"({"nCoin":-1})")), 0);
    EXPECT_EQ(RecordCheck::Repair("Money", nullptr), 0);
}

// The ranges of the other records, each from its field table: every ranged
// member of Energy and Social, a knight form, a promoted title's counts (a
// count stored as -1 is the item's own).
TEST_F(RecordCheckTest, RepairsTheRangesOfEnergySocialKnightAndPromotions) {
    struct Case {
        const char* key;
        const char* stored;
        const char* repaired;
        int repairs;
    };
    const Case cases[] = {
        {"Energy",
         R"({"nEnergyMAX":0,"nNowEnergy":-1,"nDelayTime":-5,"nNowTimeSec":-2,)"
         R"("nMinusDelaySkill":-4,"version":-9})",
         R"({"nEnergyMAX":1,"nNowEnergy":0,"nDelayTime":0,"nNowTimeSec":0,)"
         R"("nMinusDelaySkill":0,"version":-9})",
         5},
        {"Social",
         R"({"nTwitterInvite":-1,"nTwitterPost":-2,"nEmailInvite":-3,"nEmailPost":-4,"nFacebookInvite":-5,)"
         R"("nFacebookPost":-6,"nKaKaoInvite":-7,"nKaKaoPost":-8,"nNowDateMMdd":-1})",
         R"({"nTwitterInvite":0,"nTwitterPost":0,"nEmailInvite":0,"nEmailPost":0,"nFacebookInvite":0,)"
         R"("nFacebookPost":0,"nKaKaoInvite":0,"nKaKaoPost":0,"nNowDateMMdd":-1})",
         8},
        {"Knight", R"({"arKnightList":[{"knight_data_id":9},{"knight_data_id":2}],"nSelectKnight":0})",
         R"({"arKnightList":[{"knight_data_id":9},{"knight_data_id":2}],"nSelectKnight":1})", 1},
        {"CrossPromote", R"({"arCrossList":[{"cross_id":"a","show_count":-2,"click_count":-1},7]})",
         R"({"arCrossList":[{"cross_id":"a","show_count":0,"click_count":-1},7]})", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.stored);
        engine::ObjectDict* dict = engine::Json::ParseDict(c.stored);
        engine::LogCapture::instance().clear();
        EXPECT_EQ(RecordCheck::Repair(c.key, dict), c.repairs);
        EXPECT_EQ(Compact(dict), Compact(engine::Json::ParseDict(c.repaired)));
        EXPECT_EQ(static_cast<int>(LogLines().size()), c.repairs);
    }
    auto* forms = engine::Json::ParseDict(R"({"l":[{"knight_data_id":9},{"knight_data_id":2},{}]})")
                      ->get<engine::ObjectArray>("l");
    EXPECT_TRUE(RecordCheck::IsForeignItem("Knight", "arKnightList", forms->items()[0]));
    EXPECT_FALSE(RecordCheck::IsForeignItem("Knight", "arKnightList", forms->items()[1]));
    EXPECT_TRUE(RecordCheck::IsForeignItem("Knight", "arKnightList", forms->items()[2]));
    // A title has no id: any dictionary is this game's.
    EXPECT_FALSE(RecordCheck::IsForeignItem("CrossPromote", "arCrossList", forms->items()[2]));
}

// The rewarded-video step: any stored step outside the ladder's 1..8 starts
// the ladder again at step 1; a step inside is kept.
TEST_F(RecordCheckTest, VideoStepOutsideTheLadderStartsAgainAtOne) {
    const std::pair<const char*, int> cases[] = {{"0", 1},   {"-3", 1},  {"9", 1}, {"12", 1},
                                                 {"1", 1},   {"5", 5},   {"8", 8}, {"2147483648", 1},
                                                 {"4.5", 4}, {"null", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        PutStoredText("GameHelper", std::string(R"({"TIME_FLAG":1,"nNowVRID":)") + c.first + "}");
        GameHelperData helper;
        helper.LoadData();
        EXPECT_EQ(helper.nNowVRID, c.second);
    }
}

// A local load reads the repaired values; the hero item without an id (or
// with one outside the stat table) never reaches memory (its enum value
// would be undefined).
TEST_F(RecordCheckTest, LocalLoadReadsRepairedValues) {
    PutStoredText("Hero", R"({"arHeroList":[{"hero_data_id":3,"Level":-5,"Data":5},{"Level":1,"Data":7}],)"
                          R"("nSelectedHero":1,"TIME_FLAG":1})");
    HeroData hero;
    hero.LoadData();
    ASSERT_EQ(hero.arHeroList->count(), 6u);
    for (std::size_t i = 0; i < hero.arHeroList->count(); ++i) {
        HeroItem* item = hero.arHeroList->at<HeroItem>(i);
        EXPECT_GE(item->id, HERO_DATA_MP);
        EXPECT_LE(item->id, HERO_DATA_W_HEAL);
        EXPECT_GE(item->Level, 0);
    }
    EXPECT_TRUE(LogHas("LoadData Hero.arHeroList.0.Level"));
    EXPECT_FALSE(LogHas("LoadData Hero.arHeroList.1"));

    PutStoredText("GameHelper", R"({"nMaxMineG":-100,"nMineG":0,"TIME_FLAG":1})");
    GameHelperData helper;
    helper.LoadData();
    EXPECT_EQ(helper.nMaxMineG, 100.0);
}

}  // namespace
