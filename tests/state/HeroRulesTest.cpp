// Hero stats with their bonuses, upgrade prices and upgrades, gauge images,
// stage time, and the skill queue and commands.

#include <gtest/gtest.h>

#include "GameStateFixture.h"
#include "state/GameHelper.h"
#include "state/rules/EnergyManager.h"
#include "state/rules/HeroManager.h"
#include "state/rules/HeroSkillManager.h"
#include "state/rules/StageManager.h"

// Checks the number rules of the hero, stage and skill managers by writing levels, values and
// flags straight into their records and comparing what the managers compute. The managers are
// singletons, so each test begins by binding new records to them, and the values it writes do not
// reach the next test. Most tests run a table of cases against the same records, where a case sets
// just the inputs its rule reads. The upgrade test also follows the result into the stored record.
class HeroRulesTest : public GameStateFixture {
  protected:
    void SetUp() override {
        GameStateFixture::SetUp();
        EnergyManager::CreateInstance()->BindData(new EnergyData());
        StageManager::CreateInstance()->BindData(new StageData());
        HeroManager::CreateInstance()->BindData(new HeroData());
        HeroSkillManager::CreateInstance()->BindData(new HeroSkillData());
        // This flag sits in the shared helper and not in one of the records bound above, so it has
        // to be cleared separately, here and again after the test.
        records::Helper()->bVideoBoost = false;
    }
    void TearDown() override {
        records::Helper()->bVideoBoost = false;
        GameStateFixture::TearDown();
    }
    HeroManager* Hero() { return HeroManager::CreateInstance(); }
    HeroItem* Item(HERO_DATA_TYPE t) { return Hero()->GetHeroDataItem(t); }
};

TEST_F(HeroRulesTest, ValueInBattleWithItsBonuses) {
    struct Case {
        HERO_DATA_TYPE type;
        int data;
        bool iap, buff, boost;
        int value, forAdjust;
    };
    // For MP the purchase adds half, the buff 30 percent and the boost doubles: 100 becomes 150,
    // 195, then 390. The adjust value leaves out the buff, hence 300. M_ATK ignores purchase and
    // boost. Here c is 30 percent of the value, cut to a whole number; the buff adds c, plus 1
    // while c is small. So 36 gives 36 + 10 + 1 = 47, while 37 gives 37 + 11 = 48.
    const std::vector<Case> cases = {
        {HERO_DATA_MP, 100, false, false, false, 100, 100},
        {HERO_DATA_MP, 100, true, false, false, 150, 150},
        {HERO_DATA_MP, 100, true, true, false, 195, 150},
        {HERO_DATA_MP, 100, true, true, true, 390, 300},
        {HERO_DATA_MP, 101, true, false, false, 151, 151},  // 151.5 truncated
        {HERO_DATA_MP, 100, false, false, true, 200, 200},
        {HERO_DATA_M_ATK, 3, true, true, true, 4, 3},        // c = 0
        {HERO_DATA_M_ATK, 10, false, true, false, 14, 10},   // c = 3
        {HERO_DATA_M_DEF, 40, false, true, false, 52, 40},   // c = 12
        {HERO_DATA_W_HEAL, 36, false, true, false, 47, 36},  // c = 10
        {HERO_DATA_W_ATK, 37, false, true, false, 48, 37},   // c = 11
        {HERO_DATA_M_HP, 0, false, true, false, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.data << " iap " << c.iap << " buff " << c.buff
                                        << " boost " << c.boost);
        Item(c.type)->Data = c.data;
        EnergyManager::CreateInstance()->pEnergyData->bIapDouble = c.iap;
        StageManager::CreateInstance()->pStageData->bBuffB = c.buff;
        records::Helper()->bVideoBoost = c.boost;
        EXPECT_EQ(Hero()->GetHeroData(c.type), c.value);
        EXPECT_EQ(Hero()->GetHeroDataForAdjust(c.type), c.forAdjust);
    }
    // A type outside the enumeration yields 0 and a null item, so callers of GetHeroDataItem have
    // to expect null for such a value.
    EXPECT_EQ(Hero()->GetHeroData(static_cast<HERO_DATA_TYPE>(9)), 0);
    EXPECT_EQ(Hero()->GetHeroDataItem(static_cast<HERO_DATA_TYPE>(9)), nullptr);
    EXPECT_EQ(Hero()->GetHeroDataList()->count(), 6u);
}

TEST_F(HeroRulesTest, UpgradePriceInGemsOrCoins) {
    struct Case {
        HERO_DATA_TYPE type;
        int level;
        bool gems;
        double price;
    };
    // The factor is 0.8 as a float widened to double, slightly more than 0.8. The expected prices
    // must be built with the same value, since the comparison is too strict to accept a plain 0.8.
    const double even = static_cast<double>(0.8f);
    // With n = level + 1 the coin rows follow 40 x n x (1 + n x n / 36). Level 5 gives 240 x 2 =
    // 480 and level 59 gives 2400 x 101 = 242400; M_HP, M_DEF and W_HEAL are then multiplied by
    // the factor above. Whether gems are due depends on type and level: MP asks for gems at levels
    // 2 and 5, but for coins at 0 and 1. Gem prices are small fixed amounts per type.
    const std::vector<Case> cases = {
        {HERO_DATA_MP, 0, false, 40 * (1 + 1 / 36.0)},  // 41.111...
        {HERO_DATA_M_HP, 0, true, 3},
        {HERO_DATA_M_ATK, 0, false, 40 * (1 + 1 / 36.0)},
        {HERO_DATA_M_DEF, 0, false, 40 * (1 + 1 / 36.0) * even},  // 32.888...
        {HERO_DATA_MP, 2, true, 2},
        {HERO_DATA_M_ATK, 1, true, 4},
        {HERO_DATA_MP, 1, false, 88.0 + 8.0 / 9.0},
        {HERO_DATA_W_HEAL, 2, false, 150 * even},  // 120.0000017...
        {HERO_DATA_M_ATK, 5, false, 480},
        {HERO_DATA_MP, 5, true, 2},
        {HERO_DATA_M_HP, 59, false, 242400 * even},
        {HERO_DATA_M_ATK, 59, false, 242400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " level " << c.level);
        Item(c.type)->Level = c.level;
        EXPECT_EQ(Hero()->IsUpgradeJwery(c.type), c.gems);
        EXPECT_DOUBLE_EQ(Hero()->GetUpgradeHeroDataPrice(c.type), c.price);
    }
    Item(HERO_DATA_M_HP)->Level = 2;
    EXPECT_DOUBLE_EQ(Hero()->GetUpgradeHeroDataPrice(HERO_DATA_M_HP), 120.0000017881393);
}

TEST_F(HeroRulesTest, UpgradeRaisesTheLevelAndSavesTheRecord) {
    HeroItem* mp = Item(HERO_DATA_MP);
    // Level 6 to 7 is where the growth factor changes. With base 100 and step 10 the value is 100
    // + 10 x 6 x 1 = 160 before and 100 + 10 x 7 x 2 = 240 after.
    mp->Level = 6;
    mp->Data = 160;
    Hero()->UpgradeHeroData(HERO_DATA_MP);
    EXPECT_EQ(mp->Level, 7);
    EXPECT_EQ(mp->Data, 240);

    engine::ObjectDict* stored = StoredDict("Hero");
    ASSERT_NE(stored, nullptr);
    engine::ObjectArray* list = Commons::GetArrayFromDictionary("arHeroList", stored);
    ASSERT_NE(list, nullptr);
    auto* first = dynamic_cast<engine::ObjectDict*>(list->items().at(0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Commons::GetIntFromDictionary("hero_data_id", first), HERO_DATA_MP);
    EXPECT_EQ(Commons::GetIntFromDictionary("Level", first), 7);
    EXPECT_EQ(Commons::GetIntFromDictionary("Data", first), 240);
    EXPECT_DOUBLE_EQ(Commons::GetDoubleFromDictionary("TIME_FLAG", stored), static_cast<double>(kNow));

    // Value at level L: base + step x L x ((L - 1) / 6 + 1).
    HeroItem* hp = Item(HERO_DATA_M_HP);  // base 100, step 15
    // The item starts at level 0, so the loop counter equals its level after each upgrade.
    // Thirteen rounds cross two steps of the integer division: level 6 gives 190, level 7 gives
    // 310 and level 13 gives 685.
    for (int level = 1; level <= 13; ++level) {
        Hero()->UpgradeHeroData(HERO_DATA_M_HP);
        EXPECT_EQ(hp->Data, 100 + 15 * level * ((level - 1) / 6 + 1)) << level;
    }
}

// The colour changes every six levels and runs through yellow, green, blue, red and black before
// it starts again. The back image is the colour of the six levels before, so level 30 shows yellow
// over black. Only the first six levels have the empty image behind them.
TEST_F(HeroRulesTest, GaugeImages) {
    struct Case {
        int level;
        const char* block;
        const char* back;
    };
    for (const Case& c :
         {Case{0, "Energy_Yellow.png", "Energy_Empty.png"}, Case{5, "Energy_Yellow.png", "Energy_Empty.png"},
          Case{6, "Energy_Green.png", "Energy_Yellow.png"}, Case{12, "Energy_Blue.png", "Energy_Green.png"},
          Case{18, "Energy_Red.png", "Energy_Blue.png"}, Case{24, "Energy_Black.png", "Energy_Red.png"},
          Case{30, "Energy_Yellow.png", "Energy_Black.png"},
          Case{36, "Energy_Green.png", "Energy_Yellow.png"}}) {
        EXPECT_EQ(HeroManager::GetLevelBlock(c.level), c.block) << c.level;
        EXPECT_EQ(HeroManager::GetLevelBackBlock(c.level), c.back) << c.level;
    }
}

TEST_F(HeroRulesTest, StageTime) {
    struct Case {
        int floor, seconds;
    };
    StageData* stage = StageManager::CreateInstance()->pStageData;
    // The seconds are 40, plus the place of the floor within its group of ten (1 to 10), plus one
    // for every 20 full floors. Floor 20 gives 40 + 10 + 1 = 51, floor 21 gives 40 + 1 + 1 = 42
    // and floor 1234 gives 40 + 4 + 61 = 105.
    for (const Case& c : {Case{1, 41}, Case{9, 49}, Case{10, 50}, Case{11, 41}, Case{20, 51}, Case{21, 42},
                          Case{100, 55}, Case{1234, 105}}) {
        stage->nNowB = c.floor;
        EXPECT_EQ(StageManager::CreateInstance()->ClearConditionTime(), c.seconds) << c.floor;
    }
}

// The queue has three slots, with -1 for an empty one. New skills fill the first free slot, and
// using one takes slot 1 and moves the others up: 4, 7, 9 becomes 7, 9, -1. The command part
// builds on the state left by the queue part, so the order of the steps matters.
TEST_F(HeroRulesTest, SkillQueueAndCommands) {
    HeroSkillManager* skill = HeroSkillManager::CreateInstance();
    HeroSkillData& d = *skill->pHeroSkillData;
    EXPECT_TRUE(skill->IsEmptySkill());
    EXPECT_FALSE(skill->IsFullSkill());
    EXPECT_EQ(skill->UseSkill(), -1);

    skill->MakeSkill(4);
    skill->MakeSkill(7);
    EXPECT_FALSE(skill->IsFullSkill());
    skill->MakeSkill(2);
    EXPECT_TRUE(skill->IsFullSkill());
    skill->MakeSkill(9);  // all full: the last slot is replaced
    EXPECT_EQ(d.nSkill3, 9);
    // Image names count from 1 while skills count from 0, so skill 4 in slot 1 shows ball 5. A
    // slot number beyond the third gives the blank image, as an empty slot does.
    EXPECT_EQ(skill->GetSkillBallImg(1), "Magic_Ball_5.png");
    EXPECT_EQ(skill->GetSkillBallImg(4), "blank.png");

    EXPECT_EQ(skill->UseSkill(), 4);
    EXPECT_EQ(d.nSkill1, 7);
    EXPECT_EQ(d.nSkill2, 9);
    EXPECT_EQ(d.nSkill3, -1);
    EXPECT_EQ(skill->GetSkillBallImg(3), "blank.png");
    d.nSkill2 = -1;  // a single skill left: the queue empties
    EXPECT_EQ(skill->UseSkill(), 7);
    EXPECT_TRUE(skill->IsEmptySkill());

    d.nNowSkill = 2;
    EXPECT_EQ(skill->GetSkillStatus(1), -1);
    EXPECT_EQ(skill->GetSkillStatus(3), 1);
    EXPECT_EQ(skill->GetSkillCommand(2), 143);
    EXPECT_EQ(skill->GetSkillCommand(11), 0);
    EXPECT_DOUBLE_EQ(skill->GetSkillPrice(3.9), 5000);
    EXPECT_DOUBLE_EQ(skill->GetSkillPrice(42), 0);
    EXPECT_EQ(HeroSkillManager::GetHeroSkillBookImg(0), "Magic_Skill_1.png");

    skill->bRecording = false;
    // Digits count only while recording is on. InitCommand turns it on and clears the old digits,
    // but does nothing when it is already on, which is why the test switches it off by hand to
    // start a new command.
    skill->MakeCommand(1);  // not recording: ignored
    skill->InitCommand();
    for (int digit : {1, 4, 3}) skill->MakeCommand(digit);
    EXPECT_EQ(skill->nCommand, 143);
    EXPECT_EQ(skill->GetSkillCommandRight(), 2);
    skill->InitCommand();  // already recording: keeps the digits
    EXPECT_EQ(skill->nCommand, 143);
    skill->bRecording = false;
    skill->InitCommand();
    for (int digit : {1, 3, 1, 3}) skill->MakeCommand(digit);
    EXPECT_EQ(skill->GetSkillCommandRight(), -1) << "skill 4 is not owned";

    // Endless swiping never overflows the command.
    for (int i = 0; i < 20; ++i) skill->MakeCommand(4);
    EXPECT_EQ(skill->nCommand, 1313444444);
    EXPECT_EQ(skill->GetSkillCommandRight(), -1);
}
