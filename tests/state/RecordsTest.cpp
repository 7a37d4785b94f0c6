// Keys, defaults, repairs and fixed-table merges of the thirteen records.

#include <gtest/gtest.h>

#include <functional>

#include "platform/core/Clock.h"
#include "platform/core/Json.h"
#include "state/records/RecordCheck.h"
#include "state/records/Records.h"
#include "support/FakeHost.h"

using testsupport::StoreFixture;

namespace {

// Gives a missing record a text of its own, so a comparison fails with a readable message instead
// of passing a null dictionary to the printer.
std::string Compact(engine::ObjectDict* d) {
    return d ? engine::Json::PrintDictCompact(d) : "<none>";
}

}  // namespace

// Both helpers read the store and not the record, so the tests see what a load or save wrote
// there. What a record holds in memory is checked through its fields.
class RecordsTest : public StoreFixture {
  protected:
    // LoadData alone has to write the record here, as no SaveData follows it. R and key must name
    // the same record, otherwise the text read back is not the one this load created.
    template <class R>
    std::string FirstLaunchJson(const char* key) {
        R record;
        record.LoadData();
        return Compact(StoredDict(key));
    }

    static std::string StoredMember(const char* key, const char* member) {
        engine::ObjectDict* d = StoredDict(key);
        engine::RefObject* v = d ? d->objectForKey(member) : nullptr;
        if (!v) return "<none>";
        engine::ObjectDict* wrap = engine::ObjectDict::create();
        wrap->setObject(v, "v");
        std::string s = engine::Json::PrintDictCompact(wrap);
        // The prefix is 5 characters and the closing brace 1, hence the 6. For {"v":[1]}, 9
        // characters long, this takes 3 characters from position 5 and gives [1]. The offsets hold
        // only for compact printing without spaces.
        return s.substr(5, s.size() - 6);  // {"v":...}
    }
};

// The stored default dictionary of each record, member by member, in order.
TEST_F(RecordsTest, FirstLaunchDefaults) {
    // The std::function gives one table room for records of different types, and puts off creating
    // a record until its case runs.
    struct Case {
        const char* key;
        std::function<std::string()> load;
        std::string json;
    };
    // The texts are compared whole, so the order of the members counts as much as their values.
    // The fixed-table lists are stored empty although the load fills them in memory, and TIME_FLAG
    // stays 0 because creating a record does not stamp it as a save does. The nLastPrevTime of
    // Energy is the fixture's clock, kNow.
    const std::vector<Case> cases = {
        {"Energy", [&] { return FirstLaunchJson<EnergyData>("Energy"); },
         R"({"nEnergyMAX":1,"nNowEnergy":0,"nDelayTime":10800,"nNowTimeSec":0,"nLastPrevTime":1700000000,)"
         R"("nLastPrevTimeSec":0,"bIapDouble":true,"bRich1":false,"bRich2":false,"bRich3":false,)"
         R"("bHealTimeOne":false,"nMinusDelaySkill":0,"bDDworf":false,"version":6,"bFS":false,"bFL":false,)"
         R"("bICE":false,"bIGuide":false,"bHasDouble":false,"bIsDouble":false,"bHasMana":false,)"
         R"("bChestUpgrade":false,"bHasP":false,"TIME_FLAG":0})"},
        {"Money", [&] { return FirstLaunchJson<MoneyData>("Money"); },
         R"({"nCoin":0,"nCash":0,"nKey":3,"TIME_FLAG":0})"},
        {"Stage", [&] { return FirstLaunchJson<StageData>("Stage"); },
         R"({"nNowB":1,"nB1Story_Num":1,"nBuffB":0,"bBuffB":false,"TIME_FLAG":0})"},
        {"GameHelper", [&] { return FirstLaunchJson<GameHelperData>("GameHelper"); },
         R"({"nGameCount":0,"bDailyGift":false,"nDay":0,"bReview":false,"nDayCount":0,"nSocialCount":0,)"
         R"("nScore":0,"bSound":true,"nDfG":1,"nMineG":0,"nBattleBtnGuideNum":0,"S_ATK_G":false,)"
         R"("L_ATK_G":false,"HEAL_G":false,"MAGIC_G":false,"DIE_G":false,"CLEAR_G":false,"INTRO_G":false,)"
         R"("BATTLE_S_G":false,"BATTLE_E_G":false,"UPGRADE_G":0,"AU_HP":0,"AU_ATK":0,"GET_GOLD_GUIDE":0,)"
         R"("GET_JWERY_GUIDE":0,"nMaxMineG":100,"MAX_GOLD_GUIDE":0,"nScoreG":1000,"ScoreCnt":1,"nBF":10,)"
         R"("nBFcnt":11,"BF_TALK":11,"NStoreEvent":false,"bLDP":false,"bLDF":false,"nSF":0,"bBug":false,)"
         R"("CHG":false,"MPotal":0,"STEvent":false,"IAPDD":true,"IAPE":false,"PushNo":false,"bNE":false,)"
         R"("nM":0,"Ms":0,"Ws":0,"bMD":false,"bM":false,"MX":false,"arVideoRewardList":[],"nNowVRID":1,)"
         R"("bRewardStart":false,"strUserId":"1","strTempUserId":"1","bIdFix":false,"bGDPR_P":false,)"
         R"("bData_Ok":false,"b7E":false,"bShopF":false,"nGapFirst":false,"nGap":0,"TIME_FLAG":0})"},
        {"Hero", [&] { return FirstLaunchJson<HeroData>("Hero"); },
         R"({"arHeroList":[],"nSelectedHero":1,"TIME_FLAG":0})"},
        {"HeroSkill", [&] { return FirstLaunchJson<HeroSkillData>("HeroSkill"); },
         R"({"nNowSkill":0,"nSkill1":-1,"nSkill2":-1,"nSkill3":-1,"TIME_FLAG":0})"},
        {"Invest", [&] { return FirstLaunchJson<InvestData>("Invest"); },
         R"({"nNowInvest":1,"TIME_FLAG":0})"},
        {"Wizard", [&] { return FirstLaunchJson<WizardData>("Wizard"); },
         R"({"arMagicList":[],"nSelectMagic":1,"TIME_FLAG":0})"},
        {"Knight", [&] { return FirstLaunchJson<KnightData>("Knight"); },
         R"({"arKnightList":[],"nSelectKnight":1,"TIME_FLAG":0})"},
        {"Social", [&] { return FirstLaunchJson<SocialData>("Social"); },
         R"({"bFB_Login":false,"strFB_MyId":"","nNowDateMMdd":0,"nTwitterInvite":0,"nTwitterPost":0,)"
         R"("nEmailInvite":0,"nEmailPost":0,"nFacebookInvite":0,"nFacebookPost":0,"nKaKaoInvite":0,)"
         R"("nKaKaoPost":0,"b20I":false,"b100I":false,"TIME_FLAG":0})"},
        {"Ad", [&] { return FirstLaunchJson<AdData>("Ad"); },
         R"({"lunar":false,"lunar_dia":false,"nKorAd":0,"nFull":1,"nVideo":1,"MissionComplete":false,)"
         R"("nAdCnt":0,"zipline_install":false,"bEqualReq":false,"TIME_FLAG":0})"},
        {"CrossPromote", [&] { return FirstLaunchJson<CrossPromoteData>("CrossPromote"); },
         R"({"arCrossList":[],"TIME_FLAG":0})"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.load(), c.json) << c.key;
}

// In memory after a first load the fixed tables are there; the first save stores them.
TEST_F(RecordsTest, FirstLoadHoldsTheFixedTables) {
    // On an empty store the load writes an empty arHeroList and then merges the table into memory
    // only. The six items reach the store with the SaveData below. Index 3 is the fourth row, id
    // 4.
    HeroData hero;
    hero.LoadData();
    ASSERT_EQ(hero.arHeroList->count(), 6u);
    EXPECT_EQ(hero.arHeroList->at<HeroItem>(3)->name, "m_def");
    hero.SaveData();
    // A hero item is stored as its id, Level and Data. Its name, base, kind and step are left out,
    // since the next load takes them from the table again.
    EXPECT_EQ(StoredMember("Hero", "arHeroList"),
              R"([{"hero_data_id":1,"Level":0,"Data":100},{"hero_data_id":2,"Level":0,"Data":100},)"
              R"({"hero_data_id":3,"Level":0,"Data":5},{"hero_data_id":4,"Level":0,"Data":3},)"
              R"({"hero_data_id":5,"Level":0,"Data":10},{"hero_data_id":6,"Level":0,"Data":20}])");

    WizardData wizard;
    wizard.LoadData();
    wizard.SaveData();
    EXPECT_EQ(StoredMember("Wizard", "arMagicList"),
              R"([{"wizard_data_id":1,"is_open":true},{"wizard_data_id":2,"is_open":false},)"
              R"({"wizard_data_id":3,"is_open":false},{"wizard_data_id":4,"is_open":false},)"
              R"({"wizard_data_id":5,"is_open":false},{"wizard_data_id":6,"is_open":false},)"
              R"({"wizard_data_id":7,"is_open":false},{"wizard_data_id":8,"is_open":false}])");

    GameHelperData helper;
    helper.LoadData();
    helper.SaveData();
    // Unlike hero items, video steps are stored with their table fields too. Step 1 starts with
    // nPastTime equal to its nNeedTime, 10 of 10, while the other steps start at 0.
    EXPECT_EQ(StoredMember("GameHelper", "arVideoRewardList"),
              R"([{"nVReward_id":1,"nNeedTime":10,"nPastTime":10,"strReward_type":"gem","nVal":2},)"
              R"({"nVReward_id":2,"nNeedTime":20,"nPastTime":0,"strReward_type":"gem","nVal":4},)"
              R"({"nVReward_id":3,"nNeedTime":30,"nPastTime":0,"strReward_type":"gem","nVal":3},)"
              R"({"nVReward_id":4,"nNeedTime":60,"nPastTime":0,"strReward_type":"gem","nVal":6},)"
              R"({"nVReward_id":5,"nNeedTime":120,"nPastTime":0,"strReward_type":"gem","nVal":4},)"
              R"({"nVReward_id":6,"nNeedTime":180,"nPastTime":0,"strReward_type":"gem","nVal":8},)"
              R"({"nVReward_id":7,"nNeedTime":300,"nPastTime":0,"strReward_type":"gem","nVal":5},)"
              R"({"nVReward_id":8,"nNeedTime":600,"nPastTime":0,"strReward_type":"gem","nVal":10}])");

    // The skill and invest tables live in memory only: the first-launch texts of HeroSkill and
    // Invest have no list member, so there is no stored list to compare. The count is asserted
    // first because at(10) needs all 11 rows.
    HeroSkillData skill;
    skill.LoadData();
    ASSERT_EQ(skill.arSkillList->count(), 11u);
    EXPECT_EQ(skill.arSkillList->at<HeroSkillItem>(10)->command, 132431);
    EXPECT_EQ(skill.arSkillList->at<HeroSkillItem>(10)->price, 500000000.0);
    // The argument does not choose the table: an arbitrary text still gives all 11 rows.
    EXPECT_EQ(HeroSkillData::LoadDataFromXML("anything")->count(), 11u);
    InvestData invest;
    // The seven rows agree with the range of nNowInvest, whose upper end is 7: RecordCheckTest
    // expects a stored 99 to become 7.
    invest.LoadData();
    ASSERT_EQ(invest.arInvestList->count(), 7u);
    EXPECT_EQ(invest.arInvestList->at<InvestItem>(6)->price, 200000000.0);
}

// Saved order and progress kept, table fields from the table, missing rows
// appended in table order; an item with an unknown or missing id stays out
// of memory and is saved back unchanged at its place.
TEST_F(RecordsTest, FixedTablesMergeIntoSavedListsById) {
    // Three kinds of entry in one list: id 2 is known and carries a member the item has no field
    // for, id 9 is not in the table, and id 5 is known but has neither Level nor Data.
    PutStoredText("Hero", R"({"arHeroList":[{"hero_data_id":2,"Level":4,"Data":190,"extra":1},)"
                          R"({"hero_data_id":9,"Level":1,"Data":7},{"hero_data_id":5}],"TIME_FLAG":1})");
    HeroData hero;
    hero.LoadData();
    std::vector<int> ids;
    for (size_t i = 0; i < hero.arHeroList->count(); ++i) ids.push_back(hero.arHeroList->at<HeroItem>(i)->id);
    // Ids 2 and 5 keep their saved order, 9 is left out, and the missing rows 1, 3, 4 and 6 follow
    // in table order.
    EXPECT_EQ(ids, (std::vector<int>{2, 5, 1, 3, 4, 6}));
    HeroItem* two = hero.arHeroList->at<HeroItem>(0);
    // The first four values come from the table, as the stored item has none of them. Level 4 and
    // Data 190 are the saved progress and must win over the table's starting values, 0 and 100.
    EXPECT_EQ(std::tie(two->name, two->base, two->kind, two->step, two->Level, two->Data),
              std::make_tuple(std::string("m_hp"), 100, 1, 15, 4, 190));
    HeroItem* five = hero.arHeroList->at<HeroItem>(1);
    EXPECT_EQ(std::tie(five->Level, five->Data, five->base),
              std::make_tuple(-1, -1, 8));  // missing members read -1, which nothing repairs
    hero.SaveData();
    // Id 9 returns to its place between 2 and 5, which makes 7 stored entries from 6 in memory. A
    // known item is written from its fields, so "extra" is gone and the -1 values of id 5 are now
    // stored explicitly.
    EXPECT_EQ(StoredMember("Hero", "arHeroList"),
              R"([{"hero_data_id":2,"Level":4,"Data":190},{"hero_data_id":9,"Level":1,"Data":7},)"
              R"({"hero_data_id":5,"Level":-1,"Data":-1},{"hero_data_id":1,"Level":0,"Data":100},)"
              R"({"hero_data_id":3,"Level":0,"Data":5},{"hero_data_id":4,"Level":0,"Data":3},)"
              R"({"hero_data_id":6,"Level":0,"Data":20}])");

    PutStoredText("Knight", R"({"arKnightList":[{"knight_data_id":3,"is_open":true}],"nSelectKnight":3})");
    KnightData knight;
    knight.LoadData();
    std::vector<std::pair<int, bool>> forms;
    for (size_t i = 0; i < knight.arKnightList->count(); ++i) {
        KnightItem* k = knight.arKnightList->at<KnightItem>(i);
        forms.emplace_back(k->id, k->is_open);
    }
    // Form 3 stays first with its saved flag, and the other seven follow in table order. Form 1
    // arrives open because an appended row takes its flag from the table.
    EXPECT_EQ(
        forms,
        (std::vector<std::pair<int, bool>>{
            {3, true}, {1, true}, {2, false}, {4, false}, {5, false}, {6, false}, {7, false}, {8, false}}));
    KnightItem* axe = knight.arKnightList->at<KnightItem>(0);
    EXPECT_EQ(std::tie(axe->name, axe->effect, axe->unlock_floor),
              std::make_tuple(std::string("axe"), std::string("hp_recover"), 70));

    PutStoredText("Wizard", R"({"arMagicList":[{"wizard_data_id":1,"is_open":false},{"wizard_data_id":4}]})");
    WizardData wizard;
    wizard.LoadData();
    // Two saved items plus the six appended rows.
    ASSERT_EQ(wizard.arMagicList->count(), 8u);
    EXPECT_FALSE(wizard.arMagicList->at<WizardItem>(0)->is_open);  // a saved flag is never changed
    EXPECT_EQ(wizard.arMagicList->at<WizardItem>(1)->name, "ice");
    EXPECT_FALSE(wizard.arMagicList->at<WizardItem>(1)->is_open);  // missing flag: not owned
    EXPECT_EQ(wizard.nSelectMagic, 1);                             // missing: the first magic

    // Step 3 is stored with a time, type and value that differ from the table, step 9 is not in
    // the table, and step 1 has less progress than the 10 it starts with on a first launch.
    PutStoredText("GameHelper",
                  R"({"arVideoRewardList":[)"
                  R"({"nVReward_id":3,"nNeedTime":99,"nPastTime":17,"strReward_type":"x","nVal":2.5},)"
                  R"({"nVReward_id":9,"nNeedTime":5,"nPastTime":1,"nVal":2.5},)"
                  R"({"nVReward_id":1,"nNeedTime":10,"nPastTime":4,"nVal":2}]})");
    GameHelperData helper;
    helper.LoadData();
    struct Step {
        int id, need, past;
        std::string type;
        double val;
        // Lets the two vectors be compared in one go. The result goes through EXPECT_TRUE, so a
        // failure does not print which step differs.
        bool operator==(const Step& o) const {
            return std::tie(id, need, past, type, val) == std::tie(o.id, o.need, o.past, o.type, o.val);
        }
    };
    std::vector<Step> steps;
    for (size_t i = 0; i < helper.arVideoRewardList->count(); ++i) {
        VideoRewardItem* v = helper.arVideoRewardList->at<VideoRewardItem>(i);
        steps.push_back({v->nVReward_id, v->nNeedTime, v->nPastTime, v->strReward_type, v->nVal});
    }
    // Only the order and nPastTime come from the store. Step 3 keeps its 17, but its 99, "x" and
    // 2.5 give way to the table's 30, "gem" and 3. Step 1 keeps 4 and is not put back to 10. Step
    // 9 stays out, and the six missing steps are appended with 0.
    const std::vector<Step> expected = {
        {3, 30, 17, "gem", 3}, {1, 10, 4, "gem", 2},  {2, 20, 0, "gem", 4},  {4, 60, 0, "gem", 6},
        {5, 120, 0, "gem", 4}, {6, 180, 0, "gem", 8}, {7, 300, 0, "gem", 5}, {8, 600, 0, "gem", 10},
    };
    EXPECT_TRUE(steps == expected);
    EXPECT_EQ(helper.nNowVRID, 1);  // missing: the first step
    // The first-launch values, sound on and user id "1", belong to a record created on an empty
    // store. A stored record that lacks these members reads false and an empty text instead.
    EXPECT_TRUE(helper.bSound == false && helper.strUserId.empty());
}

// An adopted copy replaces the fields only; the merge waits for the next load.
TEST_F(RecordsTest, SetDataDoesNotMerge) {
    KnightData knight;
    knight.LoadData();
    knight.SetData(
        R"({"arKnightList":[{"knight_data_id":2,"is_open":true}],"nSelectKnight":2,"TIME_FLAG":5})", false);
    // The load before had merged all 8 forms, so a count of 1 shows that the list was replaced and
    // not added to. The name is empty because table fields are filled in by the merge, which did
    // not run.
    ASSERT_EQ(knight.arKnightList->count(), 1u);
    EXPECT_EQ(knight.arKnightList->at<KnightItem>(0)->name, "");
    EXPECT_EQ(knight.nSelectKnight, 2);
}

TEST_F(RecordsTest, EnergySaveStampsItsClock) {
    EnergyData energy;
    energy.LoadData();
    // With nothing stored, the first load takes nLastPrevTime from the clock.
    EXPECT_EQ(energy.nLastPrevTime, double(kNow));
    energy.nNowTimeSec = 1234;
    // The clock has to move before the save, otherwise the new stamp could not be told from the
    // one set at the load.
    engine::WallClock::advance(77);
    energy.SaveData();
    engine::ObjectDict* stored = StoredDict("Energy");
    // The save copies nNowTimeSec into nLastPrevTimeSec and puts the current time into both
    // nLastPrevTime and TIME_FLAG. The two checks on energy itself show that its fields change
    // along with the stored text.
    EXPECT_EQ(Commons::GetIntFromDictionary("nLastPrevTimeSec", stored), 1234);
    EXPECT_EQ(Commons::GetDoubleFromDictionary("nLastPrevTime", stored), double(kNow + 77));
    EXPECT_EQ(Commons::GetDoubleFromDictionary("TIME_FLAG", stored), double(kNow + 77));
    EXPECT_EQ(energy.nLastPrevTimeSec, 1234);
    EXPECT_EQ(energy.nLastPrevTime, double(kNow + 77));

    // A stored record without these members does not get the first-launch values: nLastPrevTime is
    // 0 and not the clock's time, and nDelayTime is 0 and not 10800.
    PutStoredText("Energy", R"({"nNowEnergy":0,"TIME_FLAG":3})");
    EnergyData old;
    old.LoadData();
    EXPECT_EQ(old.nLastPrevTime, 0.0);
    EXPECT_EQ(old.nDelayTime, 0);  // missing: the lowest valid value
}

TEST_F(RecordsTest, RepairsAndMissingMembers) {
    // A negative nKey and a missing one must end alike, at the low end of the range and not at the
    // first-launch value of 3. The 1e21 is brought down to 2 to the power 53.
    for (const char* json : {R"({"nKey":-5,"nCoin":1e21})", R"({"nCoin":1e21})"}) {
        PutStoredText("Money", json);
        MoneyData money;
        money.LoadData();
        EXPECT_EQ(money.nKey, 0) << json;
        EXPECT_EQ(money.nCoin, 9007199254740992.0);  // the largest whole double
        EXPECT_EQ(money.nCash, 0);
    }

    // For the skill slots -1 is a valid value, so the two missing ones keep it, unlike the missing
    // nCash above, which ends at 0.
    PutStoredText("HeroSkill", R"({"nNowSkill":3,"nSkill1":2})");
    HeroSkillData skill;
    skill.LoadData();
    EXPECT_EQ(std::make_tuple(skill.nNowSkill, skill.nSkill1, skill.nSkill2, skill.nSkill3),
              std::make_tuple(3, 2, -1, -1));

    // This list has no fixed table behind it, so the two stored titles are the whole list after
    // the load. Title b lacks url and show_count, and the save writes both out, as an empty text
    // and -1.
    PutStoredText("CrossPromote",
                  R"({"arCrossList":[{"cross_id":"a","url":"u","enable":true,"show_count":2,)"
                  R"("click_count":1},{"cross_id":"b","enable":false,"click_count":0}],"TIME_FLAG":1})");
    CrossPromoteData cross;
    cross.LoadData();
    ASSERT_EQ(cross.arCrossList->count(), 2u);
    EXPECT_EQ(cross.arCrossList->at<CrossPromoteItem>(1)->show_count, -1);  // absent: -1, kept
    cross.SaveData();
    EXPECT_EQ(StoredMember("CrossPromote", "arCrossList"),
              R"([{"cross_id":"a","url":"u","enable":true,"show_count":2,"click_count":1},)"
              R"({"cross_id":"b","url":"","enable":false,"show_count":-1,"click_count":0}])");
}

// Saved list entries this game does not know (a form or step of a version
// with more of them, an item without its id, an entry that is no item) never
// reach memory and are saved back as they were, at their places, so the next
// upload does not lose them.
TEST_F(RecordsTest, UnknownListEntriesAreSavedBackUnchanged) {
    // The callable makes a new record on every call, so its second run depends only on what the
    // first one stored.
    struct Case {
        const char* key;
        const char* member;
        const char* stored;  // the list as stored
        std::function<std::size_t()> loadAndSave;
        std::size_t inMemory;  // items after the load (the table merged in)
    };
    // Foreign entries per case: four for Hero (id 9, no id, the number 7, id -1), one for Knight
    // (12), two for Wizard (id 0, no id) and one for GameHelper (9). With the items in memory that
    // makes 10, 9, 10 and 9 stored entries.
    const Case cases[] = {
        {"Hero", "arHeroList",
         R"([{"hero_data_id":9,"Level":4,"Data":1,"more":[1,2]},{"hero_data_id":1,"Level":2,"Data":120},)"
         R"({"Level":3,"Data":8},7,{"hero_data_id":-1}])",
         [] {
             HeroData r;
             r.LoadData();
             // Counted between load and save, so the number tells what the load put into memory.
             std::size_t n = r.arHeroList->count();
             r.SaveData();
             return n;
         },
         6},
        {"Knight", "arKnightList",
         R"([{"knight_data_id":2,"is_open":true},{"knight_data_id":12,"is_open":true}])",
         [] {
             KnightData r;
             r.LoadData();
             std::size_t n = r.arKnightList->count();
             // The cast relies on the rule under test: an entry that is no item must not be in
             // this list.
             for (auto* o : r.arKnightList->items()) {
                 const int id = static_cast<KnightItem*>(o)->id;
                 EXPECT_TRUE(id >= 1 && id <= 8) << id;
             }
             r.SaveData();
             return n;
         },
         8},
        {"Wizard", "arMagicList",
         R"([{"wizard_data_id":0,"is_open":true},{"is_open":true},{"wizard_data_id":3}])",
         [] {
             WizardData r;
             r.LoadData();
             std::size_t n = r.arMagicList->count();
             r.SaveData();
             return n;
         },
         8},
        {"GameHelper", "arVideoRewardList",
         R"([{"nVReward_id":9,"nPastTime":5},{"nVReward_id":1,"nPastTime":3}])",
         [] {
             GameHelperData r;
             r.LoadData();
             std::size_t n = r.arVideoRewardList->count();
             r.SaveData();
             return n;
         },
         8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // The raw text ends with the opening quote of the member's name. For Hero the result
        // begins {"TIME_FLAG":1,"arHeroList":[
        PutStoredText(c.key, std::string(R"({"TIME_FLAG":1,")") + c.member + "\":" + c.stored + "}");
        // The same list is parsed a second time, apart from the store, so that the record's load
        // and save cannot change what the result is compared with.
        engine::ObjectDict* wrap = engine::Json::ParseDict(std::string(R"({"v":)") + c.stored + "}");
        engine::ObjectArray* before = wrap->get<engine::ObjectArray>("v");
        EXPECT_EQ(c.loadAndSave(), c.inMemory);
        engine::ObjectArray* after = StoredDict(c.key)->get<engine::ObjectArray>(c.member);
        ASSERT_NE(after, nullptr);
        // Each foreign entry is where it was, as it was.
        std::size_t foreign = 0;
        for (std::size_t i = 0; i < before->count(); ++i) {
            engine::RefObject* entry = before->items()[i];
            // Known items are skipped because a save may change their text: magic 3, stored
            // without a flag, comes back with is_open written out.
            if (!RecordCheck::IsForeignItem(c.key, c.member, entry)) continue;
            ++foreign;
            ASSERT_LT(i, after->count());
            // An entry can be a bare number, which the printer does not take by itself, so both
            // sides are wrapped in a dictionary first.
            auto print = [](engine::RefObject* v) {
                engine::ObjectDict* w = engine::ObjectDict::create();
                w->setObject(v, "v");
                return engine::Json::PrintDictCompact(w);
            };
            // The same index fits both lists because known items also keep their places and the
            // missing table rows are added behind them. In the Hero case the foreign entries stay
            // at 0, 2, 3 and 4.
            EXPECT_EQ(print(after->items()[i]), print(entry)) << i;
        }
        // Without this check a case in which no entry counts as foreign would pass without
        // comparing anything.
        EXPECT_GT(foreign, 0u);
        EXPECT_EQ(after->count(), c.inMemory + foreign);
        // And again: a second load and save changes nothing.
        const std::string once = StoredMember(c.key, c.member);
        // Only the list is compared, so the save's new TIME_FLAG does not matter. Foreign entries
        // stored twice, or table rows appended again, would show up here.
        c.loadAndSave();
        EXPECT_EQ(StoredMember(c.key, c.member), once);
    }
}
