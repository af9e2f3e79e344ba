// How much a finger's path bends: curve offsets of a completed segment.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "match/SwipeCurve.h"

namespace {

using engine::Vec3;

// Compares the bends found in a finger's track with a table of expected offsets. Each row holds a
// track and one offset per bend, measured from the chord between the track's ends; no offsets
// means the track counts as straight. CurveOffsets is run once per row through a parameterized
// test, and BendSide, which tells the two sides of a chord apart, is checked directly.
struct CurveCase {
    const char* what;
    std::vector<Vec3> track;
    std::vector<Vec3> offsets;
};

// Stands for a broken touch sample. It is defined ahead of the table because a row there uses it.
const float kNan = std::numeric_limits<float>::quiet_NaN();

// Tracks on the horizontal touch surface (y constant) and, for the bend
// sides, in the x-y plane.
const std::vector<CurveCase> kCurveCases = {
    {"no points", {}, {}},
    {"two points make no segment to bend", {{7, 2, 0}, {7, 2, 2.5f}}, {}},
    {"a straight sideways segment", {{7, 2, 0}, {7, 2, 1}, {7, 2, 2.5f}}, {}},
    {"a straight diagonal segment", {{7, 2, 0}, {6, 2, 1}, {4.5f, 2, 2.5f}}, {}},
    {"middle point 0.09 off the chord is not a bend", {{7, 2, 0}, {7.09f, 2, 1}, {7, 2, 2.5f}}, {}},
    {"middle point 0.11 off the chord bends",
     {{7, 2, 0}, {7.11f, 2, 1}, {7, 2, 2.5f}},
     {{0.11f, 0, 0}}},
    {"a bend towards the net", {{7, 2, -1}, {6.4f, 2, 0.2f}, {7, 2, 1.5f}}, {{-0.6f, 0, 0}}},
    {"a bend of a forward segment", {{8, 2, 0}, {6.5f, 2, 0.5f}, {5.5f, 2, 0}}, {{0, 0, 0.5f}}},
    {"a duplicated end point adds no bend", {{7, 2, 0}, {7, 2, 2.5f}, {7, 2, 2.5f}}, {}},
    {"a point that is not a number is skipped", {{7, 2, 0}, {kNan, 2, 1}, {7, 2, 2.5f}}, {}},
    // In the x-y plane the bend axis separates the two sides of the chord.
    {"one side: the largest offset of the bend is kept",
     {{0, 0, 0}, {1, 0.2f, 0}, {2, 0.5f, 0}, {3, 0.3f, 0}, {4, 0, 0}},
     {{0, 0.5f, 0}}},
    {"two sides make two bends, each with its largest offset",
     {{0, 0, 0},
      {1, 0.3f, 0},
      {2, 0.4f, 0},
      {3, -0.2f, 0},
      {4, -0.6f, 0},
      {5, -0.05f, 0},
      {6, 0, 0}},
     {{0, 0.4f, 0}, {0, -0.6f, 0}}},
    {"a side met again opens a third bend",
     {{0, 0, 0}, {1, 0.3f, 0}, {2, -0.3f, 0}, {3, 0.2f, 0}, {4, 0, 0}},
     {{0, 0.3f, 0}, {0, -0.3f, 0}, {0, 0.2f, 0}}},
    {"small wobbles inside a bend do not split it",
     {{0, 0, 0}, {1, 0.3f, 0}, {2, 0.05f, 0}, {3, 0.4f, 0}, {4, 0, 0}},
     {{0, 0.4f, 0}}},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// CurveCase. A failing row is then shown by its name.
void PrintTo(const CurveCase& c, std::ostream* os) {
    *os << c.what;
}

class SwipeCurve : public ::testing::TestWithParam<CurveCase> {};

TEST_P(SwipeCurve, OffsetsOfTheBends) {
    const CurveCase& c = GetParam();
    std::vector<Vec3> got = swipe::CurveOffsets(c.track);
    // Has to be an ASSERT: with differing sizes the loop below could index past the end of the
    // expected offsets.
    ASSERT_EQ(got.size(), c.offsets.size()) << c.what;
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x, c.offsets[i].x, 1e-4f) << c.what << " bend " << i;
        EXPECT_NEAR(got[i].y, c.offsets[i].y, 1e-4f) << c.what << " bend " << i;
        EXPECT_NEAR(got[i].z, c.offsets[i].z, 1e-4f) << c.what << " bend " << i;
    }
}

// Turns every row into a test of its own, so one failing track does not hide the others.
INSTANTIATE_TEST_SUITE_P(Tracks, SwipeCurve, ::testing::ValuesIn(kCurveCases));

TEST(SwipeCurveSide, SidesOfAChordInTheXYPlane) {
    // For a chord along positive x, an offset towards positive y is side 1. Reversing either the
    // offset or the chord gives -1, so the side depends on the direction of travel.
    EXPECT_EQ(swipe::BendSide({4, 0, 0}, {0, 0.3f, 0}), 1);
    EXPECT_EQ(swipe::BendSide({4, 0, 0}, {0, -0.3f, 0}), -1);
    EXPECT_EQ(swipe::BendSide({-4, 0, 0}, {0, 0.3f, 0}), -1);
    // Nothing to tell the sides apart counts as the first side.
    EXPECT_EQ(swipe::BendSide({0, 0, 0}, {0, 0.3f, 0}), 1);
}

}  // namespace
