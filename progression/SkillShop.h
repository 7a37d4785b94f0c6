#pragma once
// Rules of the skill shop (built by MainBtnLayer::TouchSkillBtn).

#include <vector>

namespace SkillShop {

// The direction digits of a command, first digit first (1 left, 2 up,
// 3 right, 4 down).
std::vector<int> CommandDigits(int command);
// Keys for the next skill-delay reduction at "nMinusDelaySkill" n: 200 at 0
// (or below), 400 at 4, 800 at 8, 100 otherwise.
int DelayPrice(int n);
// The row badge and the purchase share this test: the balance covers the
// price.
bool CanPay(double balance, double price);

}  // namespace SkillShop
