#pragma once
// The one generator behind every random choice in the game (slogans, robot
// waits, easing picks, leave delays). It is our own xoshiro256** seeded through
// splitmix64, so a seed gives the same sequence on every platform and
// compiler; the standard distributions are not portable and are not used.
// Main thread only, like the rest of the game.

#include <cstdint>

namespace engine {

class Random {
  public:
    // Restarts the sequence. The process starts with a fixed seed; the
    // application seeds from the clock at start-up, tests seed a constant.
    static void Seed(std::uint64_t seed);

    // An integer in [minInclusive, maxExclusive), every value equally likely.
    // An empty range (max <= min) gives minInclusive.
    static int Range(int minInclusive, int maxExclusive);

    // A float in [min, max], both ends included (max < min works the same way
    // with the ends swapped). A NaN bound gives min, or 0 when min is NaN.
    static float Range(float min, float max);

    // A float in [0, 1], both ends included.
    static float value();

    // The next raw 64-bit output (for callers that need their own mapping).
    static std::uint64_t Next();
};

}  // namespace engine
