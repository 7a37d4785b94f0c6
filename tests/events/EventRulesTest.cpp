// The portal's draw, the worlds of the confused enemy and the mini-game tables.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "events/MiniGameRules.h"
#include "events/PortalRules.h"

// Each row gives the tap count n, the rotation counter k and a random draw r, then the expected
// index and the two counters to store for the next tap.
TEST(PortalDraw, CountersGiveIndexAndNewCounters) {
    struct Row {
        int n, k, r;
        int index, nextN, nextK;
    };
    // Taps 7 and 10 of the script hand back r; its other taps ignore it. On even taps past ten the
    // index is k % 25, with a k of 0 or less taken as 1, so {12, 0} gives 1 and stores 2, and {16,
    // 25} gives 0. The limits differ: n may reach 89999 and then restarts at 10, skipping the
    // script, while k may reach 89998 and restarts at 1. The largest int must also land on 10, so
    // n cannot simply be incremented first.
    const Row rows[] = {
        // the scripted first ten taps
        {1, 0, 7, 5, 2, 0},
        {2, 0, 7, 2, 3, 0},
        {3, 0, 7, 1, 4, 0},
        {4, 0, 7, 7, 5, 0},
        {5, 0, 7, 9, 6, 0},
        {6, 0, 7, 12, 7, 0},
        {7, 0, 19, 19, 8, 0},
        {8, 0, 7, 8, 9, 0},
        {9, 0, 7, 10, 10, 0},
        {10, 0, 25, 25, 11, 0},
        // no portal seen yet, or a negative count: random
        {0, 0, 3, 3, 1, 0},
        {-5, 3, 14, 14, -4, 3},
        // odd taps past ten: random, rotation untouched
        {11, 40, 6, 6, 12, 40},
        {89999, 4, 2, 2, 10, 4},
        // even taps past ten: the rotation
        {12, 0, 9, 1, 13, 2},
        {12, -7, 9, 1, 13, 2},
        {14, 2, 9, 2, 15, 3},
        {16, 25, 9, 0, 17, 26},
        {18, 49, 9, 24, 19, 50},
        {20, 89998, 9, 89998 % 25, 21, 1},
        {89998, 89997, 9, 89997 % 25, 89999, 89998},
        // stored values beyond the limits wrap as well
        {95000, 95000, 9, 95000 % 25, 10, 1},
        {std::numeric_limits<int>::max(), 3, 4, 4, 10, 3},
    };
    for (const Row& row : rows) {
        const PortalDraw d = DrawPortalEvent(row.n, row.k, row.r);
        EXPECT_EQ(d.index, row.index) << "n=" << row.n << " k=" << row.k;
        EXPECT_EQ(d.nextMPotal, row.nextN) << "n=" << row.n;
        EXPECT_EQ(d.nextNM, row.nextK) << "n=" << row.n << " k=" << row.k;
        EXPECT_GE(d.index, 0);
        EXPECT_LE(d.index, 25);
    }
}

TEST(PortalDraw, RotationRunsThroughEveryIndex) {
    // Starting at 11 skips the script. Sixty taps then hold 30 even ones, enough for a full round
    // of 25.
    int n = 11, k = 0;
    std::vector<int> seen;
    for (int i = 0; i < 60; ++i) {
        const PortalDraw d = DrawPortalEvent(n, k, 13);
        // Parity is read before n moves on, since it belongs to the tap just drawn. Odd taps
        // return the fixed 13 and are left out.
        if (n % 2 == 0) seen.push_back(d.index);
        n = d.nextMPotal;
        k = d.nextNM;
    }
    ASSERT_GE(seen.size(), 27u);
    EXPECT_EQ(seen[0], 1);
    // The round goes 1, 2, up to 24 and then 0, so index 0 comes last.
    for (int i = 1; i < 25; ++i) EXPECT_EQ(seen[i], (i + 1) % 25) << i;
}

TEST(ConfusedEnemyWorld, NeverTheCurrentWorld) {
    for (int c = 1; c <= 11; ++c) {
        // Twelve places so that a world number from 1 to 11 can be used directly as the index.
        // Since ten draws have to hit ten different worlds, no two values of p may share one.
        std::vector<bool> hit(12, false);
        for (int p = 1; p <= 10; ++p) {
            const int w = ConfusedWorld(c, p);
            ASSERT_GE(w, 1);
            ASSERT_LE(w, 11);
            EXPECT_NE(w, c) << "c=" << c << " p=" << p;
            hit[w] = true;
        }
        // Ten draws reach the ten other worlds.
        for (int w = 1; w <= 11; ++w) EXPECT_EQ(hit[w], w != c) << "c=" << c << " w=" << w;
    }
}

TEST(ConfusedEnemyWorld, FloorWorlds) {
    // Ten floors make a world and eleven worlds make a round: floor 110 is the last of world 11,
    // and floor 111 starts over at world 1.
    EXPECT_EQ(FloorWorld(1), 1);
    EXPECT_EQ(FloorWorld(10), 1);
    EXPECT_EQ(FloorWorld(11), 2);
    EXPECT_EQ(FloorWorld(100), 10);
    EXPECT_EQ(FloorWorld(101), 11);
    EXPECT_EQ(FloorWorld(110), 11);
    EXPECT_EQ(FloorWorld(111), 1);
}

TEST(KickRules, ScriptAndWalkTimes) {
    EXPECT_EQ(KickScript(0).size(), 0u);
    ASSERT_EQ(KickScript(1).size(), 1u);
    EXPECT_EQ(KickScript(1)[0].side, kKickSideLeft);
    EXPECT_EQ(KickScript(1)[0].targetX, 197);
    // A kick can send two walkers, and their order in the list matters to these checks. In the
    // rows checked here, walkers from the left have a positive targetX and those from the right a
    // negative one.
    ASSERT_EQ(KickScript(20).size(), 2u);
    EXPECT_EQ(KickScript(20)[0].side, kKickSideRight);
    EXPECT_EQ(KickScript(20)[0].targetX, -197);
    EXPECT_EQ(KickScript(20)[1].side, kKickSideLeft);
    EXPECT_EQ(KickScript(20)[1].targetX, 297);
    EXPECT_EQ(KickScript(52)[0].targetX, -497);
    EXPECT_EQ(KickScript(57).size(), 0u);
    EXPECT_EQ(KickScript(58).size(), 0u);
    // The total catches a lost or added walker in the kicks not checked one by one.
    int walkers = 0;
    for (int c = 1; c <= 57; ++c) walkers += static_cast<int>(KickScript(c).size());
    EXPECT_EQ(walkers, 37);

    // Pairs such as 10 and 11, 30 and 31 or 100 and 101 sit on both sides of a step: the time is
    // 4.5 up to kick 10 and 4.2 from 11. Zero and negative counts get the time of the first kick.
    const std::pair<int, float> times[] = {{-3, 4.5f}, {0, 4.5f},  {1, 4.5f},   {10, 4.5f}, {11, 4.2f},
                                           {30, 4.0f}, {31, 3.8f}, {50, 3.5f},  {60, 3.3f}, {70, 3.1f},
                                           {80, 2.9f}, {90, 2.5f}, {100, 2.2f}, {101, 2.0f}};
    for (const auto& t : times) EXPECT_FLOAT_EQ(KickWalkTime(t.first), t.second) << t.first;
}

TEST(KickRules, DrawIsSixtyFourBitAndNeverNegative) {
    // The sum is 3847483647, past the 32-bit limit of 2147483647, so it must be widened before the
    // addition and not after it.
    EXPECT_EQ(KickDraw(1700000000, 0x7fffffff, 3), static_cast<int>((1700000000LL + 0x7fffffffLL) % 3));
    EXPECT_EQ(KickDraw(std::numeric_limits<std::int32_t>::max(), 0x7fffffff, 100),
              static_cast<int>((2147483647LL * 2) % 100));
    // In C++ -7 % 3 is -1; the result is moved up by 3 to give 2. A modulus of 0 gives 0 instead
    // of a division by zero.
    EXPECT_EQ(KickDraw(-7, 0, 3), 2);
    EXPECT_EQ(KickDraw(5, 5, 0), 0);

    // Past the script: one left, one right, or a pair, by the draws.
    int calls = 0;
    // Builds a draw function that ignores the range it is given and returns the listed values in
    // order. All of them share calls, which is reset when fixed runs, so use up one before making
    // the next. Reading past the list is not checked, so it must hold as many values as are drawn.
    auto fixed = [&calls](std::initializer_list<int> values) {
        std::vector<int> v(values);
        calls = 0;
        return [v, &calls](int) { return v[static_cast<std::size_t>(calls++)]; };
    };
    // A first draw of 0 gives one walker from the left, 2 then 1 gives one from the right, and 1
    // then 2 gives a pair. The remaining values shift the targets: 42 ends at 439 on the left and
    // -39 on the right.
    auto a = KickRandomWalkers(fixed({0, 42}));
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].side, kKickSideLeft);
    EXPECT_EQ(a[0].targetX, 439);
    auto b = KickRandomWalkers(fixed({2, 1, 42}));
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].side, kKickSideRight);
    EXPECT_EQ(b[0].targetX, -39);
    auto c = KickRandomWalkers(fixed({1, 2, 5, 6}));
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[0].targetX, 302);
    EXPECT_EQ(c[1].targetX, -203);
}

TEST(JumpRules, FlightTimeSwitchesAt31And61) {
    // 30 and 60 are the last counts of their steps. Counts of 0 or less get 1.0, the same as
    // counts past 60.
    const std::pair<int, float> times[] = {{-1, 1.0f}, {0, 1.0f},  {1, 2.0f},  {30, 2.0f},
                                           {31, 1.5f}, {60, 1.5f}, {61, 1.0f}, {500, 1.0f}};
    for (const auto& t : times) EXPECT_FLOAT_EQ(JumpFlightTime(t.first), t.second) << t.first;
}
