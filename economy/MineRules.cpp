/*
 * Holds the mine's numbers as plain functions plus a pair of text helpers; no state is kept
 * between calls. The ladder table answers both what a purchase gives and what the panel shows as
 * its target, while yield and interval feed a running total that MineAfterTick bounds. Ladder
 * values match by equality with a row's start, not by range.
 */
#include "economy/MineRules.h"

#include <cmath>

namespace {

struct LadderRow {
    int from;
    int to;
    int price;
};

constexpr LadderRow kLadder[] = {
    {1, 5, 80},
    {5, 10, 100},
    {10, 20, 120},
    {20, 30, 140},
    {30, 50, 160},
    {50, 100, 180},
    {100, 500, 200},
    {500, 1000, 300},
    {1000, 5000, 500},
    {5000, 10000, 600},
    {10000, 50000, 1000},
    {50000, 100000, 2000},
    {100000, 500000, 3000},
};
constexpr int kLadderTop = 500000;

}  // namespace

DwarfGoldStep DwarfGoldLadder::StepFrom(int nDfG) {
    if (nDfG == kLadderTop) return {nDfG, 0, true};
    for (const auto& row : kLadder)
        if (row.from == nDfG) return {row.to, row.price, false};
    return {nDfG, 100, false};
}

int DwarfGoldLadder::ShownNext(int nDfG) {
    for (const auto& row : kLadder)
        if (row.from == nDfG) return row.to;
    return 5;
}

double MineTickInterval(int nDayCount, bool golden) {
    return (nDayCount > 1 ? 1.0 : 2.0) / (golden ? 2.0 : 1.0);
}

double MineYield(int nDfG, int nNowB) {
    return static_cast<double>(nDfG) * (static_cast<double>(nNowB) - 1.0);
}

double MineAfterTick(double mineGold, double yield, double capacity) {
    double total = mineGold + yield;
    // NaN fails every comparison, so without isnan it would pass both checks and be returned as
    // the total.
    if (std::isnan(total) || total < 0) return 0;
    if (total > capacity) return capacity;
    return total;
}

std::string InsertThousandsCommas(const std::string& digits) {
    std::string out;
    out.reserve(digits.size() + digits.size() / 3);
    for (size_t i = 0; i < digits.size(); ++i) {
        out += digits[i];
        size_t after = digits.size() - i - 1;
        if (after > 0 && after % 3 == 0) out += ',';
    }
    return out;
}

std::string SignedThousandsCommas(const std::string& number) {
    // The sign is cut off first: passed along whole, "-123" has three characters after the "-" and
    // would become "-,123".
    if (!number.empty() && number[0] == '-') return "-" + InsertThousandsCommas(number.substr(1));
    return InsertThousandsCommas(number);
}
