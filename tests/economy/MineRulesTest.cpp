/*
 * Checks the mine's rules as plain function calls with literal inputs, so no fixture, saved state
 * or test order is involved. The cases cover the upgrade ladder, the tick's length and yield, the
 * clamped running total and the digit grouping. Most sit on an edge where a changed rule would
 * show first.
 */
#include <gtest/gtest.h>

#include <limits>

#include "economy/MineRules.h"

TEST(MineRulesTest, LadderStepsAndPrices) {
    struct Row {
        int now;
        int next;
        int price;
        bool top;
    };
    // A value off the ladder (7, 0, -3) comes back unchanged at price 100 with top false, so next
    // == now alone does not mean the top; only 500000 sets top, at price 0.
    const Row rows[] = {
        {1, 5, 80, false},
        {5, 10, 100, false},
        {100, 500, 200, false},
        {50000, 100000, 2000, false},
        {100000, 500000, 3000, false},
        {500000, 500000, 0, true},
        {7, 7, 100, false},
        {0, 0, 100, false},
        {-3, -3, 100, false},
    };
    for (const auto& r : rows) {
        DwarfGoldStep s = DwarfGoldLadder::StepFrom(r.now);
        EXPECT_EQ(s.next, r.next) << r.now;
        EXPECT_EQ(s.price, r.price) << r.now;
        EXPECT_EQ(s.top, r.top) << r.now;
    }
    EXPECT_EQ(DwarfGoldLadder::ShownNext(1), 5);
    EXPECT_EQ(DwarfGoldLadder::ShownNext(7), 5);  // off the ladder shows the step to 5
    EXPECT_EQ(DwarfGoldLadder::ShownNext(10000), 50000);
}

TEST(MineRulesTest, TickIntervalAndYield) {
    EXPECT_DOUBLE_EQ(MineTickInterval(1, false), 2.0);
    EXPECT_DOUBLE_EQ(MineTickInterval(1, true), 1.0);
    EXPECT_DOUBLE_EQ(MineTickInterval(2, false), 1.0);
    EXPECT_DOUBLE_EQ(MineTickInterval(9, true), 0.5);
    EXPECT_DOUBLE_EQ(MineYield(1, 1), 0.0);
    // 5 * (12 - 1) = 55, so floor 1 yields nothing.
    EXPECT_DOUBLE_EQ(MineYield(5, 12), 55.0);
    // No int overflow on a large ladder value and a deep floor.
    EXPECT_DOUBLE_EQ(MineYield(500000, 100001), 5e10);
}

TEST(MineRulesTest, TickClampsToCapacityAndZero) {
    EXPECT_DOUBLE_EQ(MineAfterTick(90, 5, 100), 95);
    EXPECT_DOUBLE_EQ(MineAfterTick(98, 5, 100), 100);
    EXPECT_DOUBLE_EQ(MineAfterTick(-50, 5, 100), 0);  // a damaged total never fills the mine
    EXPECT_DOUBLE_EQ(MineAfterTick(std::numeric_limits<double>::quiet_NaN(), 5, 100), 0);
}

TEST(MineRulesTest, ThousandsCommas) {
    EXPECT_EQ(InsertThousandsCommas("999"), "999");
    EXPECT_EQ(InsertThousandsCommas("1000"), "1,000");
    EXPECT_EQ(InsertThousandsCommas("1234567"), "1,234,567");
    EXPECT_EQ(InsertThousandsCommas(""), "");
    // Twenty digits exceed a signed 64-bit integer, so the grouping has to work on the text.
    EXPECT_EQ(InsertThousandsCommas("12345678901234567890"), "12,345,678,901,234,567,890");
}
