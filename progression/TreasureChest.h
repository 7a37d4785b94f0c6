#pragma once
// The treasure chest's payout.

namespace TreasureChest {

// Coins for one opening: base = nDfG x (floor - 1) in double, m = 5 with the
// chest upgrade, else 1; amount = base x 300 x m + r x m with r = draw(base)
// for 1 <= base <= INT_MAX (whole part), else 0; an amount not above 0 is
// 100000.
double Payout(int nDfG, int floor, bool upgraded, int (*draw)(int base));

}  // namespace TreasureChest
