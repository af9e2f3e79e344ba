/*
 * Checks the easing curves from outside, through Evaluate and EaseName alone. One parameterised
 * suite runs the rules shared by all curves over kAllEases, so a curve added to that list is
 * tested without further work here. A second suite compares single points with known values, and
 * the plain tests cover names, overshoot and NaN input.
 */
#include "engine/Ease.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

using namespace engine;

namespace {

class EveryEase : public ::testing::TestWithParam<Ease> {};

TEST_P(EveryEase, StartsAtZeroAndEndsAtOneExactly) {
    EXPECT_EQ(Evaluate(GetParam(), 0.f), 0.f);
    EXPECT_EQ(Evaluate(GetParam(), 1.f), 1.f);
    // Times outside 0 to 1 are held at the nearer end, so a late last step still lands exactly on
    // the target.
    EXPECT_EQ(Evaluate(GetParam(), -0.5f), 0.f);
    EXPECT_EQ(Evaluate(GetParam(), 1.5f), 1.f);
}

TEST_P(EveryEase, IsFiniteAndNearTheEndsCloseToThem) {
    for (int i = 0; i <= 1000; ++i) {
        float v = Evaluate(GetParam(), i / 1000.f);
        ASSERT_TRUE(std::isfinite(v)) << i;
        ASSERT_GT(v, -1.f) << i;  // Back and Elastic overshoot, but not wildly
        ASSERT_LT(v, 2.5f) << i;
    }
    EXPECT_NEAR(Evaluate(GetParam(), 0.001f), 0.f, 0.05f);
    EXPECT_NEAR(Evaluate(GetParam(), 0.999f), 1.f, 0.05f);
}

INSTANTIATE_TEST_SUITE_P(Curves, EveryEase, ::testing::ValuesIn(kAllEases),
                         [](const ::testing::TestParamInfo<Ease>& info) {
                             // GoogleTest builds the test name from this text, so it has to be
                             // unique and made of letters, digits or underscores.
                             return std::string(EaseName(info.param));
                         });

struct MidCase {
    Ease ease;
    float t;
    float expected;
};

class KnownValues : public ::testing::TestWithParam<MidCase> {};

TEST_P(KnownValues, MatchTheCurve) {
    EXPECT_NEAR(Evaluate(GetParam().ease, GetParam().t), GetParam().expected, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(
    Curves, KnownValues,
    ::testing::Values(
        MidCase{Ease::Linear, 0.25f, 0.25f}, MidCase{Ease::InQuad, 0.5f, 0.25f},
        MidCase{Ease::OutQuad, 0.5f, 0.75f}, MidCase{Ease::InOutQuad, 0.25f, 0.125f},
        MidCase{Ease::InCubic, 0.5f, 0.125f}, MidCase{Ease::OutCubic, 0.5f, 0.875f},
        MidCase{Ease::InQuart, 0.5f, 0.0625f}, MidCase{Ease::InQuint, 0.5f, 0.03125f},
        MidCase{Ease::InOutCubic, 0.5f, 0.5f}, MidCase{Ease::OutSine, 0.5f, 0.70710678f},
        MidCase{Ease::InOutSine, 0.5f, 0.5f}, MidCase{Ease::OutExpo, 0.5f, 0.96875f},
        MidCase{Ease::InExpo, 0.5f, 0.03125f}, MidCase{Ease::InOutExpo, 0.5f, 0.5f},
        MidCase{Ease::OutCirc, 0.5f, 0.8660254f}, MidCase{Ease::InBack, 0.5f, -0.0876975f},
        MidCase{Ease::OutBounce, 0.5f, 0.765625f}, MidCase{Ease::InOutBounce, 0.5f, 0.5f},
        MidCase{Ease::OutElastic, 0.5f, 1.015625f}));

TEST(Ease, EveryCurveHasItsOwnName) {
    std::set<std::string> names;
    // The set drops repeats, so two curves sharing a name make it smaller than kAllEases.
    for (Ease e : kAllEases) names.insert(std::string(EaseName(e)));
    EXPECT_EQ(names.size(), kAllEases.size());
}

TEST(Ease, BackAndSpringOvershoot) {
    EXPECT_LT(Evaluate(Ease::InBack, 0.2f), 0.f);
    EXPECT_GT(Evaluate(Ease::OutBack, 0.8f), 1.f);
    float highest = 0;
    // The peak is searched for over 101 samples, so the test does not depend on when the spring
    // reaches it.
    for (int i = 0; i <= 100; ++i) highest = std::max(highest, Evaluate(Ease::Spring, i / 100.f));
    EXPECT_GT(highest, 1.f);
}

TEST(Ease, NaNGivesTheStart) {
    // NaN compares false with every number, so plain range checks can let it through; the result
    // has to be a real 0.
    EXPECT_EQ(Evaluate(Ease::OutExpo, std::nanf("")), 0.f);
}

}  // namespace
