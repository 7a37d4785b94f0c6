#pragma once
// Pure rules of the kick and jump mini-games: the kick game's walker script
// and walk times, its random draw, and the jump game's fireball flight time.

#include <cstdint>
#include <vector>

// One walker of the kick game: from the left (side 1) or the right (any other
// side), walking to target x.
struct KickWalker {
    int side = 0;
    int targetX = 0;
};

constexpr int kKickSideLeft = 1;
constexpr int kKickSideRight = 2;
constexpr int kKickScriptEnd = 57;  // the script ends here; random from then on

// The scripted walkers of clock value c (1..57), in the order they are made;
// empty for every other value.
std::vector<KickWalker> KickScript(int c);

// Walk time in seconds by the clock value when the walker is made.
float KickWalkTime(int c);

// The draw of the kick game past the script: (device clock + rand()) mod n,
// in 64 bits, never negative. n of 0 or below gives 0.
int KickDraw(std::int64_t deviceSeconds, int randValue, int n);

// The walkers of one second past the script, each draw taken from next().
template <typename NextDraw>
std::vector<KickWalker> KickRandomWalkers(NextDraw next) {
    std::vector<KickWalker> out;
    if (next(3) == 0) {
        out.push_back({kKickSideLeft, 397 + next(100)});
    } else if (next(3) == 1) {
        out.push_back({kKickSideRight, 3 - next(100)});
    } else {
        out.push_back({kKickSideLeft, 297 + next(100)});
        out.push_back({kKickSideRight, -197 - next(100)});
    }
    return out;
}

// Fireball flight time in seconds by the clock value when the pair is made.
float JumpFlightTime(int c);
