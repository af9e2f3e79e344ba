/*
 * Runs tweens on nodes through a real Runtime in fixed steps and checks the values they leave
 * behind. A call such as ScaleTo registers a tween under an owner object, and Runtime::Frame
 * advances it. A tween ends by completing, by being cancelled through its node, or when its node
 * or owner goes away, and the completion callback belongs to the first case.
 */
#include <gtest/gtest.h>

#include "TestTree.h"
#include "engine/Runtime.h"
#include "engine/Tween.h"
#include "engine/ui/NodeTweens.h"

namespace engine::ui {
namespace {

// Seconds per frame. Tests usually run a frame more than the duration needs, so rounding in the
// summed steps cannot leave a tween just short of its end.
constexpr float kFrame = 0.1f;

struct Owner : Object {};

class NodeTweensTest : public ::testing::Test {
  protected:
    void Frames(int n) {
        for (int i = 0; i < n; ++i) runtime.Frame(kFrame);
    }
    // Members are destroyed in reverse order, so the nodes and the owner go before the runtime
    // that steps their tweens.
    Runtime runtime;
    Owner owner;
    std::unique_ptr<Node> root = testing::StretchedRoot();
};

TEST_F(NodeTweensTest, ScaleAndMoveReachTheirEndExactly) {
    Node& panel = testing::Box(*root, "panel", {0, 0}, {100, 100});
    panel.localScale = {0, 0, 0};
    ScaleTo(owner, panel, {1, 1, 1}, 0.5f);
    MoveTo(owner, panel, {100, -20, 0}, 1.0f);
    Frames(1);
    EXPECT_GT(panel.localScale.x, 0);
    EXPECT_LT(panel.localScale.x, 1);
    // Now 0.6 s have passed: the 0.5 s scale is over while the 1 s move is still under way. The
    // comparison is exact, so the last step must land on the target itself.
    Frames(5);
    EXPECT_EQ(panel.localScale, (Vec3{1, 1, 1}));
    EXPECT_LT(panel.anchoredPosition.x, 100);
    Frames(5);
    EXPECT_EQ(panel.anchoredPosition, (Vec3{100, -20, 0}));
    EXPECT_FALSE(IsTweening(panel));
}

TEST_F(NodeTweensTest, StartsFromTheValueWhenItFirstSteps) {
    Node& panel = testing::Box(*root, "panel", {0, 0}, {100, 100});
    ScaleTo(owner, panel, {0, 0, 0}, 0.2f).setDelay(0.5f);
    // The start value is read when the delay ends, not at the call. Halfway from 2 to 0 is 1,
    // whereas a start of 1 remembered from the call would give 0.5.
    panel.localScale = {2, 2, 2};  // changed before the delay ends
    Frames(6);                     // 0.5 s delay, then 0.1 s of 0.2 s
    EXPECT_NEAR(panel.localScale.x, 1, 1e-4);
    Frames(2);
    EXPECT_EQ(panel.localScale, (Vec3{0, 0, 0}));
}

TEST_F(NodeTweensTest, AlphaTargetsGroupThenImageThenText) {
    Node& grouped = testing::ImageBox(*root, "grouped", {0, 0}, {10, 10});
    grouped.group.emplace();
    Node& picture = testing::ImageBox(*root, "picture", {0, 0}, {10, 10});
    Node& label = testing::Box(*root, "label", {0, 0}, {10, 10});
    label.text.emplace().color = {1, 0, 0, 1};
    // One call serves three kinds of node. A group takes precedence, so the image beside it keeps
    // alpha 1, and fading a text leaves its red channel alone.
    for (Node* n : {&grouped, &picture, &label}) AlphaTo(owner, *n, 0.25f, 0.3f);
    Frames(4);
    EXPECT_FLOAT_EQ(grouped.group->alpha, 0.25f);
    EXPECT_FLOAT_EQ(grouped.image->color.a, 1);
    EXPECT_FLOAT_EQ(picture.image->color.a, 0.25f);
    EXPECT_FLOAT_EQ(label.text->color.a, 0.25f);
    EXPECT_FLOAT_EQ(label.text->color.r, 1);

    ColourTo(owner, picture, {0, 0, 1, 1}, 0.2f);
    Frames(3);
    EXPECT_EQ(picture.image->color, (Color{0, 0, 1, 1}));
}

TEST_F(NodeTweensTest, CancelByNodeStopsWhereItIs) {
    Node& panel = testing::Box(*root, "panel", {0, 0}, {100, 100});
    bool completed = false;
    ScaleTo(owner, panel, {0, 0, 0}, 1.0f).setOnComplete([&] { completed = true; });
    Frames(3);
    Vec3 midway = panel.localScale;
    CancelTweens(panel);
    // Two seconds go well past the planned end, so a tween that survived the cancel would show up
    // as a changed scale or a completion call.
    Frames(20);
    EXPECT_EQ(panel.localScale, midway);
    EXPECT_FALSE(completed);
}

TEST_F(NodeTweensTest, DestroyedNodeOrOwnerEndsItsTweens) {
    Node& panel = testing::Box(*root, "panel", {0, 0}, {100, 100});
    bool completed = false;
    ScaleTo(owner, panel, {0, 0, 0}, 0.5f).setOnComplete([&] { completed = true; });
    Frames(1);
    panel.Destroy();
    Frames(10);  // a freed node is never written (the sanitizer build checks this)
    EXPECT_FALSE(completed);

    Node& other = testing::Box(*root, "other", {0, 0}, {100, 100});
    {
        // The node outlives this owner. Leaving the scope must stop the tween after its first
        // step, with the scale staying where it was.
        Owner shortLived;
        ScaleTo(shortLived, other, {3, 3, 3}, 0.5f);
        Frames(1);
    }
    Vec3 at = other.localScale;
    Frames(10);
    EXPECT_EQ(other.localScale, at);
}

TEST_F(NodeTweensTest, IgnoresTimeScaleWhenAsked) {
    Node& panel = testing::Box(*root, "panel", {0, 0}, {100, 100});
    // At time scale 0 ordinary tweens stand still, while one that ignores the scale still finishes
    // within 0.6 s.
    Time::setTimeScale(0);
    ScaleTo(owner, panel, {0, 0, 0}, 0.5f).setIgnoreTimeScale(true);
    Node& frozen = testing::Box(*root, "frozen", {0, 0}, {100, 100});
    ScaleTo(owner, frozen, {0, 0, 0}, 0.5f);
    Frames(6);
    EXPECT_EQ(panel.localScale, (Vec3{0, 0, 0}));
    EXPECT_EQ(frozen.localScale, (Vec3{1, 1, 1}));
    // The scale is set through a static call and not on this fixture's runtime, so it is put back
    // for the tests that follow.
    Time::setTimeScale(1);
}

}  // namespace
}  // namespace engine::ui
