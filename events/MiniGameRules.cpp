/*
 * Turns the clock value of a mini-game into walkers, walk times and flight times, and reduces a
 * clock and random sum to a bounded draw. The functions keep no state, so the same arguments give
 * the same answer and they can be called in any order.
 */
#include "events/MiniGameRules.h"

// Left targets are positive and right targets negative. Order inside a result counts: 10 makes the
// left walker first, 20 the right one.
std::vector<KickWalker> KickScript(int c) {
    const KickWalker L197{kKickSideLeft, 197}, L207{kKickSideLeft, 207}, L297{kKickSideLeft, 297},
        L307{kKickSideLeft, 307}, L397{kKickSideLeft, 397}, L497{kKickSideLeft, 497};
    const KickWalker R197{kKickSideRight, -197}, R297{kKickSideRight, -297}, R397{kKickSideRight, -397},
        R497{kKickSideRight, -497};
    switch (c) {
        case 1:
        case 6:
        case 17:
            return {L197};
        case 3:
        case 8:
        case 18:
            return {R197};
        case 10:
            return {L297, R197};
        case 13:
        case 16:
            return {L197, R297};
        case 20:
            return {R197, L297};
        case 22:
            return {R297, L207};
        case 25:
            return {R397};
        case 28:
        case 30:
        case 44:
            return {L397};
        case 33:
        case 37:
        case 46:
        case 56:
            return {R297};
        case 35:
            return {L297};
        case 39:
            return {L397, R297};
        case 40:
        case 42:
            return {L297, R397};
        case 48:
            return {R297, L397};
        case 50:
            return {R397, L307};
        case 52:
            return {R497};
        case 54:
            return {L497};
        default:
            return {};
    }
}

// The bounds are tested in rising order and are inclusive, so 20 gives 4.2 and 21 gives 4.0.
// Values of 0 or below get the slowest walk.
float KickWalkTime(int c) {
    if (c <= 10) return 4.5f;
    if (c <= 20) return 4.2f;
    if (c <= 30) return 4.0f;
    if (c <= 40) return 3.8f;
    if (c <= 50) return 3.5f;
    if (c <= 60) return 3.3f;
    if (c <= 70) return 3.1f;
    if (c <= 80) return 2.9f;
    if (c <= 90) return 2.5f;
    if (c <= 100) return 2.2f;
    return 2.0f;
}

int KickDraw(std::int64_t deviceSeconds, int randValue, int n) {
    // Keeps the remainder below from dividing by zero.
    if (n <= 0) return 0;
    const std::int64_t sum = deviceSeconds + static_cast<std::int64_t>(randValue);
    std::int64_t m = sum % n;
    // The remainder takes the sign of the sum: -7 with n 3 gives -1, lifted here to 2.
    if (m < 0) m += n;
    return static_cast<int>(m);
}

// Values below 1 fall through to 1.0, the same as those above 60.
float JumpFlightTime(int c) {
    if (c >= 1 && c <= 30) return 2.0f;
    if (c >= 31 && c <= 60) return 1.5f;
    return 1.0f;
}
