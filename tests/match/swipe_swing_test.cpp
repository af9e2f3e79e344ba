// Swing from the finger's path: segments of a drag, their bends, and when the
// rally state learns of them.
#include <gtest/gtest.h>

#include <vector>

#include "SwipeFixture.h"

namespace {

using engine::Vec3;
using swipe_test::SwipeFixture;

struct TouchPoint {
    float x, z;
};

struct SwingCase {
    const char* what;
    TouchPoint press;
    std::vector<TouchPoint> drags;
    bool swing;
    Vec3 swingVector;  // when swing
};

void PrintTo(const SwingCase& c, std::ostream* os) {
    *os << c.what;
}

const std::vector<SwingCase> kSwingCases = {
    {"a straight sideways swipe", {7, -1.5f}, {{7, -0.3f}, {7, 1.1f}}, false, {}},
    {"a straight diagonal swipe", {8, -1}, {{7.3f, -0.3f}, {6.2f, 0.8f}}, false, {}},
    {"a swipe bending towards the net",
     {7, -1.5f},
     {{6.5f, -0.4f}, {7, 1.1f}},
     true,
     {-0.5f, 0, 0}},
    {"a swipe bending away from the net",
     {6, -1.5f},
     {{6.3f, -0.5f}, {6, 1.1f}},
     true,
     {0.3f, 0, 0}},
    {"a forward swipe bending sideways", {8.5f, 0}, {{7.4f, 0.4f}, {6, 0}}, true, {0, 0, 0.4f}},
    {"a bend of 0.09 is too small", {7, -1.5f}, {{7.09f, -0.4f}, {7, 1.1f}}, false, {}},
    {"a bend of 0.12 counts", {7, -1.5f}, {{6.88f, -0.4f}, {7, 1.1f}}, true, {-0.12f, 0, 0}},
    {"small steps before the middle point do not count",
     {7, -1.5f},
     {{6.9f, -1.3f}, {6.8f, -1.0f}, {6.6f, -0.4f}, {6.8f, 0.3f}, {7, 1.1f}},
     true,
     {-0.4f, 0, 0}},
    {"a single jump past the segment's length has no middle", {7, -1.5f}, {{6, 1.2f}}, false, {}},
    {"a segment not yet complete gives no swing",
     {7, -1.5f},
     {{6.5f, -0.4f}, {6.6f, 0.5f}},
     false,
     {}},
};

class SwipeSwing : public SwipeFixture, public ::testing::WithParamInterface<SwingCase> {};

TEST_P(SwipeSwing, TheCompletedSegmentGivesTheSwingInTheNextFrame) {
    const SwingCase& c = GetParam();
    Press(c.press.x, c.press.z);
    for (const TouchPoint& p : c.drags) DragTo(p.x, p.z);
    // The offsets of a segment completed in this frame reach the rally state
    // in the next one.
    EXPECT_FALSE(Constant::swing) << c.what;
    Idle();
    ASSERT_EQ(Constant::swing, c.swing) << c.what;
    if (!c.swing) return;
    EXPECT_NEAR(Constant::swingVector.x, c.swingVector.x, 2e-3f) << c.what;
    EXPECT_NEAR(Constant::swingVector.y, c.swingVector.y, 2e-3f) << c.what;
    EXPECT_NEAR(Constant::swingVector.z, c.swingVector.z, 2e-3f) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Swipes, SwipeSwing, ::testing::ValuesIn(kSwingCases));

TEST_F(SwipeFixture, ASegmentKeepsItsStartMiddleAndEnd) {
    Press(7, -1.5f);
    DragTo(6.8f, -1.2f);  // 0.36 from the start: not yet the middle
    ASSERT_EQ(swipe->pointTrack.size(), 1u);
    DragTo(6.5f, -0.4f);  // 1.2 from the start: the middle point
    ASSERT_EQ(swipe->pointTrack.size(), 2u);
    EXPECT_TRUE(swipe->check);
    DragTo(6.6f, 0.3f);  // further, but the middle is taken
    ASSERT_EQ(swipe->pointTrack.size(), 2u);
    DragTo(7, 1.1f);  // 2.6 from the start: the segment is complete
    EXPECT_TRUE(swipe->kicked);
    EXPECT_FALSE(swipe->check);
    ASSERT_EQ(swipe->pointTrack.size(), 1u);  // the next segment starts here
    EXPECT_NEAR(swipe->pointTrack[0].z, 1.1f, 2e-3f);
    EXPECT_NEAR(swipe->SwingInitialPosition.z, 1.1f, 2e-3f);
    EXPECT_NEAR(swipe->direction.x, 0, 2e-3f);
    EXPECT_NEAR(swipe->direction.z, 2.6f, 2e-3f);
    ASSERT_EQ(swipe->curveOffsets.size(), 1u);
    Idle();
    EXPECT_FALSE(swipe->kicked);
}

TEST_F(SwipeFixture, TheNextSegmentsMiddlePointClearsTheSwing) {
    Press(7, -1.5f);
    DragTo(6.5f, -0.4f);
    DragTo(7, 1.1f);
    Idle();
    ASSERT_TRUE(Constant::swing);
    DragTo(7, 1.7f);  // 0.6 into the next segment
    EXPECT_TRUE(Constant::swing);
    DragTo(7, 2.3f);  // 1.2: its middle point
    EXPECT_FALSE(Constant::swing);
}

TEST_F(SwipeFixture, AStrokeUsesTheSwingOnceAndOldOffsetsDoNotComeBack) {
    Press(7, -1.5f);
    DragTo(6.5f, -0.4f);
    DragTo(7, 1.1f);
    Idle();
    ASSERT_TRUE(Constant::swing);
    Constant::swing = false;  // as the stroke takes it
    Idle(5);
    EXPECT_FALSE(Constant::swing);
}

TEST_F(SwipeFixture, APressStartsANewTrack) {
    Press(7, -1.5f);
    DragTo(6.5f, -0.4f);  // a middle point
    Release(6.5f, -0.4f);
    Press(5, 1);
    ASSERT_EQ(swipe->pointTrack.size(), 1u);
    EXPECT_FALSE(swipe->check);
    DragTo(5, 0.5f);
    DragTo(5, -1.7f);  // 2.7 from the new press, straight: no swing
    Idle();
    EXPECT_FALSE(Constant::swing);
}

TEST_F(SwipeFixture, SwingIsMeasuredWhoeverIsToHit) {
    Constant::turn = Turn::Opp_turn;
    Press(7, -1.5f);
    DragTo(6.5f, -0.4f);
    DragTo(7, 1.1f);
    Idle();
    EXPECT_TRUE(Constant::swing);
    EXPECT_FALSE(Constant::Swipe_detect);
}

}  // namespace
