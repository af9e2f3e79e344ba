/*
 * Checks a seeded random generator: that its sequence repeats, that its raw output is pinned, and
 * that integer, float and unit draws keep to their bounds and spread evenly. The generator's state
 * is shared by the whole program, so each test whose result depends on the drawn values seeds it
 * first and does not rely on test order. The statistical checks therefore see the same draws on
 * every run.
 */
#include "engine/Random.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

using namespace engine;

namespace {

TEST(Random, TheSameSeedGivesTheSameSequence) {
    Random::Seed(1234);
    std::vector<std::uint64_t> first;
    for (int i = 0; i < 20; ++i) first.push_back(Random::Next());
    Random::Seed(1234);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(Random::Next(), first[i]);
    Random::Seed(1235);
    EXPECT_NE(Random::Next(), first[0]);
}

// Fixed outputs pin the generator: a change of algorithm (or a platform that
// computes differently) fails here.
TEST(Random, SequenceIsFixedForASeed) {
    Random::Seed(0);
    // xoshiro256** seeded from splitmix64(0), as the reference code computes it.
    const std::array<std::uint64_t, 3> expected = {0x99ec5f36cb75f2b4ull, 0xbf6e1f784956452aull,
                                                   0x1a5f849d4933e6e0ull};
    for (std::uint64_t e : expected) EXPECT_EQ(Random::Next(), e);
}

struct IntCase {
    int min;
    int max;
};

class IntRange : public ::testing::TestWithParam<IntCase> {};

TEST_P(IntRange, StaysInsideAndReachesEveryValue) {
    Random::Seed(99);
    const IntCase c = GetParam();
    // The maximum is exclusive, so max - min slots are enough: {0, 2} yields just 0 and 1.
    std::vector<int> seen(c.max - c.min, 0);
    for (int i = 0; i < 20000; ++i) {
        int v = Random::Range(c.min, c.max);
        ASSERT_GE(v, c.min);
        ASSERT_LT(v, c.max);
        ++seen[v - c.min];
    }
    for (std::size_t i = 0; i < seen.size(); ++i) {
        // Uniform: each value near its share (20000 / n), well inside 25 %.
        const double share = 20000.0 / seen.size();
        // This also proves that every value turns up, since a count of 0 is outside the band. For
        // {1, 24} there are 23 values with a share of about 870, give or take 217.
        EXPECT_NEAR(seen[i], share, share * 0.25) << "value " << c.min + int(i);
    }
}

INSTANTIATE_TEST_SUITE_P(Ranges, IntRange,
                         ::testing::Values(IntCase{0, 2}, IntCase{0, 5}, IntCase{-3, 4},
                                           IntCase{1, 24}, IntCase{10, 11}));

TEST(Random, AnEmptyIntRangeGivesItsMinimum) {
    EXPECT_EQ(Random::Range(5, 5), 5);
    // A reversed integer range counts as empty and is not swapped, unlike the float version.
    EXPECT_EQ(Random::Range(5, 2), 5);
}

TEST(Random, FloatRangeIsInclusiveAndCoversTheSpan) {
    Random::Seed(7);
    float lowest = 10;
    float highest = -10;
    for (int i = 0; i < 100000; ++i) {
        float v = Random::Range(1.f, 3.f);
        ASSERT_GE(v, 1.f);
        ASSERT_LE(v, 3.f);
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
    }
    // The last 0.001 at each end is 1/2000 of the span, so about 50 of the 100000 draws should
    // land there.
    EXPECT_LT(lowest, 1.001f);
    EXPECT_GT(highest, 2.999f);
    EXPECT_EQ(Random::Range(2.f, 2.f), 2.f);
    float swapped = Random::Range(3.f, 1.f);
    EXPECT_GE(swapped, 1.f);
    EXPECT_LE(swapped, 3.f);
    // A NaN bound gives 0 instead of spreading into the caller's values.
    EXPECT_EQ(Random::Range(std::nanf(""), 1.f), 0.f);
}

TEST(Random, ValueIsWithinZeroAndOne) {
    Random::Seed(3);
    double sum = 0;
    for (int i = 0; i < 100000; ++i) {
        float v = Random::value();
        ASSERT_GE(v, 0.f);
        ASSERT_LE(v, 1.f);
        sum += v;
    }
    // The mean of this many uniform draws has a standard error of about 0.0009, so 0.01 leaves
    // wide room.
    EXPECT_NEAR(sum / 100000, 0.5, 0.01);
}

}  // namespace
