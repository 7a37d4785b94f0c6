// Enemy records: kinds, names, levels, HP, attack and coins by floor.

#include <climits>
#include <set>

#include "battle/BattleFixture.h"
#include "state/rules/HeroManager.h"

namespace battletest {
namespace {

// The tests write a floor, big-wave count and tick into the shared stage and logic objects, ask
// the logic for an enemy record, and compare its fields with worked values or ranges. Other tests
// call the level, coin and wave rules directly after setting the same inputs. Those objects and
// the saved adjustments keep their values from one call to the next, so each test must set what it
// depends on. Random fields are drawn repeatedly and compared as sets or bounds.
class EnemyRecordTest : public BattleFixture {
  protected:
    // Writes all three inputs on every call, defaults included, so a wave count or tick from an
    // earlier call cannot leak into the next record.
    UndeadItem* Make(int floor, int kind, bool boss, int bigWave = 0, int tick = 0) {
        Stage()->nNowB = floor;
        Logic()->nBigWave = bigWave;
        Logic()->nTick = tick;
        return Logic()->GetUndead(kind, boss);
    }
};

// A level of -1 means that level, HP and attack are not compared for that row; the name and flags
// still are.
struct FixedCase {
    int floor;
    int kind;
    bool boss;
    int bigWave;
    const char* name;
    int level;
    int hp;
    int atk;
};

// Big names end in row and column of a three-wide grid: variant 7 gives 6 / 3 + 1 = 3 and 6 % 3 +
// 1 = 1, hence "3_1". HP is 85 * level * factor + 85. On floor 18 the level 5 enemy has factor 1
// and 510 HP, while the level 10 boss has factor 2 and 1785. At level 37 the HP and attack factors
// differ, 8 against 7.
TEST_F(EnemyRecordTest, RecordsWithoutRandomPartsPerFloorAndKind) {
    const FixedCase cases[] = {
        // Floor 1: level 0 everywhere; the first quarter gives kind 1.
        {1, UNDEAD_PHASE_SMALL, false, 0, "Undead1_1_1", 0, 15, 3},
        {1, UNDEAD_BIG, true, 0, "Big_Undead1_1_1", 0, 85, 10},
        // Floor 9: a large boss of level 5.
        {9, UNDEAD_LARGE, true, 0, "Large_Undead1_1", 5, 660, 67},
        // Floor 10: the dark girl, level 5.
        {10, UNDEAD_BLACK_GIRL, true, 0, "BlackGirl", 5, 720, 74},
        // Floor 18: the mid-stage enemy (level minL - 1, variant 7) and the boss.
        {18, UNDEAD_BIG, false, 0, "Big_Undead2_3_1", 5, 85 * 5 + 85, 9 * 5 + 10},
        {18, UNDEAD_BIG, true, 0, "Big_Undead2_3_2", 10, 85 * 10 * 2 + 85, 9 * 10 * 2 + 10},
        // Floor 111 is world 1 again.
        {111, UNDEAD_BIG, true, 0, "Big_Undead1_1_1", 37, 85 * 37 * 8 + 85, 9 * 37 * 7 + 10},
        // Jump-game fireball: from the hero stats, variant 1.
        {1, UNDEAD_FIREBALL, false, 0, "FireBall1", -1, -1, -1},
    };
    for (const FixedCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "floor " << c.floor << " kind " << c.kind);
        UndeadItem* e = Make(c.floor, c.kind, c.boss, c.bigWave);
        EXPECT_EQ(e->strName, c.name);
        if (c.level >= 0) {
            EXPECT_EQ(e->nLevel, c.level);
            EXPECT_EQ(e->nMaxHP, c.hp);
            EXPECT_EQ(e->nHP, c.hp);
            EXPECT_EQ(e->nATK, c.atk);
        }
        EXPECT_EQ(e->bStageBoss, c.boss);
        EXPECT_TRUE(e->bMeleeReady && e->bObjectReady && e->bActive);
        EXPECT_FALSE(e->bEventMark || e->bFromLeft);
    }
    HeroManager* heroes = HeroManager::CreateInstance();
    UndeadItem* ball = Make(1, UNDEAD_FIREBALL, false);
    EXPECT_EQ(ball->nType, UNDEAD_FIREBALL);
    // The stats cross over: the hero's attack value sets the ball's HP, and the hero's HP value
    // sets its attack. They are read from the hero data, so the table above cannot hold fixed
    // numbers for them.
    EXPECT_EQ(ball->nMaxHP, heroes->GetHeroData(HERO_DATA_M_ATK) * 100);
    EXPECT_EQ(ball->nATK, heroes->GetHeroData(HERO_DATA_M_HP) / 2);
}

TEST_F(EnemyRecordTest, RandomPartsStayInTheirRanges) {
    // Floor 1 small enemies: one coin of 1 or two.
    std::set<int> coins;
    // The set comparison fails on a stray value and also on a value never drawn, so the loop must
    // be long enough for both counts to turn up.
    for (int i = 0; i < 60; ++i) {
        UndeadItem* e = Make(1, UNDEAD_PHASE_SMALL, false);
        EXPECT_EQ(e->nCoinType, 1);
        coins.insert(e->nCoinCnt);
    }
    EXPECT_EQ(coins, (std::set<int>{1, 2}));

    // Floors 9 and 10: small levels 4 to 6.
    for (int floor : {9, 10}) {
        std::set<int> levels;
        for (int i = 0; i < 120; ++i) levels.insert(Make(floor, UNDEAD_PHASE_SMALL, false)->nLevel);
        EXPECT_EQ(levels, (std::set<int>{4, 5, 6})) << "floor " << floor;
    }

    // Floor 10 big waves: level maxL - 2 or - 3, variant from the wave count.
    std::set<int> waveLevels;
    for (int wave = 1; wave <= 8; ++wave) {
        UndeadItem* e = Make(10, UNDEAD_BIG, false, wave);
        waveLevels.insert(e->nLevel);
        // This turns the wave into the name's grid place: wave 4 gives row 2, column 1, and wave 8
        // gives row 3, column 2.
        const int row = (wave - 1) / 3 + 1, col = (wave - 1) % 3 + 1;
        EXPECT_EQ(e->strName, "Big_Undead1_" + std::to_string(row) + "_" + std::to_string(col));
        EXPECT_GE(e->nCoinCnt, 10);
        EXPECT_LE(e->nCoinCnt, 14);
    }
    // Eight draws could all land on the same level, so forty more make it practically certain that
    // both 3 and 4 have been seen.
    for (int i = 0; i < 40; ++i) waveLevels.insert(Make(10, UNDEAD_BIG, false, 3)->nLevel);
    EXPECT_EQ(waveLevels, (std::set<int>{3, 4}));

    // Kind 5 always variant 1 and kind 6 no variant, on any floor.
    for (int floor : {3, 15, 27, 40}) {
        // Subtracting 1 before dividing keeps a tenth floor in the group it closes: floor 40 gives
        // 39 / 10 + 1 = 4, not 5.
        EXPECT_EQ(Make(floor, UNDEAD_LARGE, true)->strName,
                  "Large_Undead" + std::to_string((floor - 1) / 10 + 1) + "_1");
        EXPECT_EQ(Make(floor, UNDEAD_BLACK_GIRL, true)->strName, "BlackGirl");
    }

    // Requests 0 and 8 resolve to a real kind.
    for (int i = 0; i < 40; ++i) {
        // The resolved kind is random, so the request is repeated. Kind 6 must not come out of
        // this request, only out of an explicit one.
        const int any = Make(5, UNDEAD_ANY, false)->nType;
        EXPECT_TRUE(any >= 1 && any <= 5);
        const int bigOrLarge = Make(5, UNDEAD_BIG_OR_LARGE, false)->nType;
        EXPECT_TRUE(bigOrLarge == 4 || bigOrLarge == 5);
    }
}

TEST_F(EnemyRecordTest, KindFourVariantIsAlwaysOneToEight) {
    // A tenth floor before its first wave (base 0) and past it (base 9+).
    for (int wave : {0, 9, 12}) {
        for (int i = 0; i < 20; ++i) {
            const std::string name = Make(20, UNDEAD_BIG, false, wave)->strName;
            // Searching backwards from position 0 is a prefix test. It has to pass first, because
            // the next line reads the digits at indexes 12 and 14, just behind this 12-character
            // prefix.
            ASSERT_EQ(name.rfind("Big_Undead2_", 0), 0u) << name;
            const int row = name[12] - '0', col = name[14] - '0';
            // Row 3, column 3 would be variant 9, which the last condition rules out although both
            // digits are within 1 to 3.
            EXPECT_TRUE(row >= 1 && row <= 3 && col >= 1 && col <= 3 && (row - 1) * 3 + col <= 8) << name;
        }
    }
    EXPECT_EQ(Make(20, UNDEAD_BIG, false, 0)->strName, "Big_Undead2_1_1");
}

TEST_F(EnemyRecordTest, SavedBalanceAdjustmentRaisesEveryKind) {
    // The baselines are taken before the adjustment is stored, since the adjustment is applied to
    // every record made after it.
    const int base1 = Make(1, UNDEAD_PHASE_SMALL, false)->nMaxHP;
    const int base6 = Make(10, UNDEAD_BLACK_GIRL, true)->nMaxHP;
    const int baseBall = Make(1, UNDEAD_FIREBALL, false)->nMaxHP;
    HelperData()->AU_HP = 25;
    HelperData()->AU_ATK = 4;
    EXPECT_EQ(Make(1, UNDEAD_PHASE_SMALL, false)->nMaxHP, base1 + 25);
    UndeadItem* girl = Make(10, UNDEAD_BLACK_GIRL, true);
    EXPECT_EQ(girl->nMaxHP, base6 + 25);
    EXPECT_EQ(girl->nATK, 74 + 4);
    EXPECT_EQ(Make(1, UNDEAD_FIREBALL, false)->nMaxHP, baseBall + 25);
    // A negative stored value adds nothing.
    HelperData()->AU_HP = -50;
    EXPECT_EQ(Make(1, UNDEAD_PHASE_SMALL, false)->nMaxHP, base1);
}

TEST_F(EnemyRecordTest, LevelFormulasAndTheIntClamp) {
    GameLogicManager* logic = Logic();
    EXPECT_EQ(logic->GetHPFromLevel(1, 6), 147);
    // Levels 6 and 7 straddle a change of factor: 120 * 6 + 120 = 840 with factor 1, then 120 * 7
    // * 2 + 120 = 1800 with factor 2.
    EXPECT_EQ(logic->GetHPFromLevel(6, 6), 840);
    EXPECT_EQ(logic->GetHPFromLevel(6, 7), 120 * 7 * 2 + 120);
    EXPECT_EQ(logic->GetHPFromLevel(7, 10), 0);
    EXPECT_EQ(logic->GetATKFromLevel(8, 10), 0);
    // Deep floors pass 2^31: the values stop at the int maximum.
    EXPECT_EQ(logic->GetHPFromLevel(5, 20000), INT_MAX);
    EXPECT_EQ(logic->GetATKFromLevel(6, 100000), INT_MAX);
    // Even one multiplication by 120 no longer fits an int here, so the limit has to be applied
    // before the result is narrowed.
    EXPECT_EQ(logic->GetHPFromLevel(6, INT_MAX), INT_MAX);
    UndeadItem* deep = Make(60000, UNDEAD_LARGE, true);
    EXPECT_EQ(deep->nMaxHP, INT_MAX);
    EXPECT_GT(deep->nATK, 0);
    // An adjustment added on top of a value already at the maximum must not wrap it to a negative
    // number.
    HelperData()->AU_HP = 1000;
    EXPECT_EQ(logic->GetHPFromLevel(5, 20000), INT_MAX);
}

TEST_F(EnemyRecordTest, CoinDenominationByLevel) {
    // The pairs sit on both sides of several band edges. The upper level belongs to the lower
    // band: 140 still pays 1000 and 141 pays 5000.
    const std::pair<int, int> table[] = {
        {0, 1},       {5, 1},       {6, 5},        {10, 5},       {11, 10},     {16, 20},    {21, 30},
        {26, 50},     {35, 50},     {36, 100},     {51, 500},     {71, 1000},   {140, 1000}, {141, 5000},
        {201, 10000}, {301, 50000}, {501, 100000}, {600, 100000}, {601, 500000}};
    for (const auto& [level, coin] : table) EXPECT_EQ(Logic()->GetCoinTypeFromLevel(1, level), coin) << level;
}

TEST_F(EnemyRecordTest, IdsCountUpAndWrapAfter9999) {
    // The counter holds the last id handed out and is advanced before use, so 0 here makes the
    // first record 1. After 9999 the next id is 0, not 1.
    Logic()->nUndeadID = 0;
    EXPECT_EQ(Make(1, UNDEAD_PHASE_SMALL, false)->nID, 1);
    EXPECT_EQ(Make(1, UNDEAD_PHASE_SMALL, false)->nID, 2);
    Logic()->nUndeadID = 9998;
    EXPECT_EQ(Make(1, UNDEAD_PHASE_SMALL, false)->nID, 9999);
    EXPECT_EQ(Make(1, UNDEAD_PHASE_SMALL, false)->nID, 0);
    EXPECT_EQ(Logic()->nUndeadID, 0);
}

TEST_F(EnemyRecordTest, SmallKindAndWholeWaveRulesFollowTheQuarters) {
    // Floor 1 (T 41, Q 10): kinds 1, 2, 3 in the first three quarters.
    const std::pair<int, int> floor1[] = {{0, 1}, {10, 1}, {11, 2}, {20, 2}, {21, 3}, {30, 3}};
    for (const auto& [tick, kind] : floor1) {
        Stage()->nNowB = 1;
        Logic()->nTick = tick;
        EXPECT_EQ(Logic()->GetSmallUndead(), kind) << "tick " << tick;
    }
    // Floor 4 (T 44, Q 11): kind 3 first, kind 1 in the third quarter.
    Stage()->nNowB = 4;
    Logic()->nTick = 5;
    EXPECT_EQ(Logic()->GetSmallUndead(), 3);
    Logic()->nTick = 30;
    EXPECT_EQ(Logic()->GetSmallUndead(), 1);

    // Whole-wave answers by digit and quarter (ticks 0, 15, 25, 40 on floor 5:
    // T 45, Q 11 gives quarters 1, 2, 3, 4).
    Stage()->nNowB = 5;
    const int ticks[] = {0, 15, 25, 40};
    // The row index is the digit itself, so row 0 is only a filler. The loop runs on to 10 to
    // check that values outside 1 to 9 answer false.
    const bool expected[10][4] = {{false, false, false, false}, {true, true, true, true},
                                  {true, false, true, false},   {true, false, false, true},
                                  {false, true, false, true},   {false, true, true, false},
                                  {true, true, true, true},     {true, false, true, false},
                                  {true, false, false, true},   {false, true, false, true}};
    for (int k = 0; k <= 10; ++k) {
        for (int q = 0; q < 4; ++q) {
            Logic()->nTick = ticks[q];
            const bool want = k >= 1 && k <= 9 ? expected[k][q] : false;
            EXPECT_EQ(Logic()->isSameUndeadAll(k), want) << "k " << k << " quarter " << q + 1;
        }
    }
}

}  // namespace
}  // namespace battletest
