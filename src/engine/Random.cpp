/*
 * Keeps one process-wide generator state and derives integers and floats from it. Every draw goes
 * through Next(), which advances that state, so the order of calls across the program decides what
 * each caller receives.
 */
#include "engine/Random.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

struct Xoshiro256 {
    std::uint64_t s[4];
};

constexpr std::uint64_t kDefaultSeed = 0x7ab1e7e4a15ull;

std::uint64_t SplitMix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

constexpr std::uint64_t RotateLeft(std::uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}

Xoshiro256 Seeded(std::uint64_t seed) {
    Xoshiro256 g{};
    // SplitMix advances seed by reference, so the four words differ even for seed 0. An all-zero
    // state must not occur: Next() would return zero forever.
    for (auto& word : g.s) word = SplitMix(seed);
    return g;
}

Xoshiro256& State() {
    static Xoshiro256 state = Seeded(kDefaultSeed);
    return state;
}

}  // namespace

void Random::Seed(std::uint64_t seed) {
    State() = Seeded(seed);
}

std::uint64_t Random::Next() {
    auto& s = State().s;
    const std::uint64_t result = RotateLeft(s[1] * 5, 7) * 9;
    const std::uint64_t t = s[1] << 17;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = RotateLeft(s[3], 45);
    return result;
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // Widened before subtracting because the span may not fit an int: INT_MIN to INT_MAX spans
    // 4294967295. The early return above keeps it non-zero for the modulo.
    const std::uint64_t span =
        static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
    // Rejection keeps every value equally likely: draws from the incomplete
    // last block of `span` values are thrown away.
    const std::uint64_t limit = UINT64_MAX - (UINT64_MAX % span);
    std::uint64_t draw = Next();
    while (draw >= limit) draw = Next();
    return static_cast<int>(minInclusive + static_cast<std::int64_t>(draw % span));
}

float Random::value() {
    // 24 random bits over 2^24 - 1 steps: 0 and 1 are both reachable.
    constexpr float kSteps = static_cast<float>((1u << 24) - 1);
    return static_cast<float>(Next() >> 40) / kSteps;
}

float Random::Range(float min, float max) {
    if (std::isnan(min) || std::isnan(max)) return std::isnan(min) ? 0.f : min;
    const float t = value();
    // Returned directly because min + (max - min) can round to something other than max.
    if (t == 1.f) return max;
    const float r = min + (max - min) * t;
    // Rounding must not step outside the range.
    return min <= max ? std::clamp(r, min, max) : std::clamp(r, max, min);
}

}  // namespace engine
