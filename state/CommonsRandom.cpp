/*
 * Draws a bounded number from the clock, the random source and a counter carried between calls.
 */
#include <cstdint>
#include <cstdlib>

#include "platform/core/Clock.h"
#include "state/Commons.h"

long long Commons::nRandomCounter = 0;

int Commons::GetRandom(bool zeroBased, int n) {
    const int low = zeroBased ? 0 : 1;
    if (n <= 0) return low;

    nRandomCounter += engine::Random::next() % 7;
    if (nRandomCounter > 1000000000LL) nRandomCounter = 0;

    const std::int64_t t = engine::WallClock::now();
    const std::int64_t sum = t + engine::Random::next() + nRandomCounter;
    const std::int64_t reduced = sum % n;  // sign of sum; below n in size
    const auto low32 = static_cast<std::int32_t>(static_cast<std::uint32_t>(reduced));
    // The remainder can be negative: sum -8 with n 6 leaves -2, which becomes 2, or 3 when
    // one-based.
    return std::abs(low32) + low;
}
