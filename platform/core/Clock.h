#pragma once
// Seams for the wall clock and the random source. Nothing in the engine or
// the game reads the system clock or rand() directly.

#include <cstdint>
#include <functional>

namespace engine {

// Whole seconds since the epoch. Starts from the system clock unless set;
// tests and the runner set or advance it.
class WallClock {
  public:
    static std::int64_t now();
    static void set(std::int64_t epochSeconds);
    // Saturates at the ends of the int64 range.
    static void advance(std::int64_t seconds);
    // Back to the system clock.
    static void useSystemClock();
    // Total game time the director has stepped (not while paused), in
    // seconds: the virtual clock.
    static double gameTime();
    static void addGameTime(double dt);
};

// Deterministic random source standing in for the C library's rand():
// values in 0..0x7fffffff. Seed it for repeatable runs.
class Random {
  public:
    static int next();
    static void seed(std::uint64_t seed);
};

}  // namespace engine
