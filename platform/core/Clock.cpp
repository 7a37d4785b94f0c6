/*
 * Holds the process-wide wall clock, game time and random state, which are independent of each
 * other and have no lock. The wall clock follows the system until set() or advance() freezes it.
 */
#include "platform/core/Clock.h"

#include <chrono>

#include "platform/core/Saturate.h"

namespace engine {
namespace {
bool g_fixed = false;
std::int64_t g_now = 0;
double g_gameTime = 0;
// Without a call to seed() each run starts from this same state and gives the same sequence.
std::uint64_t g_state = 0x853c49e6748fea9bULL;
}  // namespace

std::int64_t WallClock::now() {
    if (g_fixed) return g_now;
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void WallClock::set(std::int64_t epochSeconds) {
    g_fixed = true;
    g_now = epochSeconds;
}

void WallClock::advance(std::int64_t seconds) {
    // Freezes the clock at the present moment first, so the step counts from now and not from a
    // stale g_now. Afterwards time stands still between calls.
    if (!g_fixed) set(now());
    g_now = SaturatingAdd(g_now, seconds);  // holds at the ends of the range
}

void WallClock::useSystemClock() {
    g_fixed = false;
}
double WallClock::gameTime() {
    return g_gameTime;
}
void WallClock::addGameTime(double dt) {
    g_gameTime += dt;
}

int Random::next() {
    // splitmix64
    std::uint64_t z = (g_state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    z ^= z >> 31;
    // Keeps the low 31 bits, so the int is never negative; 0 is a possible result.
    return static_cast<int>(z & 0x7fffffffULL);
}

void Random::seed(std::uint64_t seed) {
    g_state = seed;
}

}  // namespace engine
