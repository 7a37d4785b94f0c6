#pragma once
// Rules of the gold mine: the dwarf-gold ladder, the yield of one mine tick
// and the tick interval. The top bar's mine timer, the mine panel and the
// treasure chest all read them from here.

#include <string>

// One step of the dwarves' gold per floor ("nDfG") and its price in gems.
struct DwarfGoldStep {
    int next;   // "nDfG" after the purchase (unchanged off the ladder)
    int price;  // gems
    bool top;   // the top of the ladder: nothing more to buy
};

namespace DwarfGoldLadder {
// The step from the current value; a value off the ladder costs 100 gems and
// stays as it is.
DwarfGoldStep StepFrom(int nDfG);
// The value shown as the target of the next step: the next ladder value, or
// 5 for a value off the ladder.
int ShownNext(int nDfG);
}  // namespace DwarfGoldLadder

// Seconds between two mine ticks: 2 on the first day, 1 afterwards, halved
// with the golden dwarves.
double MineTickInterval(int nDayCount, bool golden);

// Gold added by one mine tick: nDfG x (floor - 1), in double precision.
double MineYield(int nDfG, int nNowB);

// The mine's gold after one tick: above the capacity it is the capacity,
// below zero it is zero (a damaged total never fills the mine).
double MineAfterTick(double mineGold, double yield, double capacity);

// "1234567" -> "1,234,567": a comma after every character that is followed by
// a positive multiple of three characters.
std::string InsertThousandsCommas(const std::string& digits);
// The same among the digits only: a leading "-" stays in front.
std::string SignedThousandsCommas(const std::string& number);
