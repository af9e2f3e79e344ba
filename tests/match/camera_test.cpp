// The match camera and the small movers.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Input.h"
#include "match/Move.h"
#include "match/Rotate.h"
#include "match/Tests.h"
#include "match_rig.h"

namespace {

using engine::Vec3;
using match_test::MatchRig;
using match_test::RigOptions;

constexpr float kStep = engine::Runtime::kFixedStep;

class Camera : public ::testing::Test {
  protected:
    void SetUp() override {
        Constant::Game_start = true;
        Constant::First_Hit = false;
        Constant::turn = Turn::Player_turn;  // the ball comes towards the local player
    }
    MatchRig rig{RigOptions{.mode = GameMode::Online}};
    CameraMovement& mover = rig.scene().cameraMovement();
    engine::graph::Node& camera = mover.camera();
    const Vec3 home = camera.position();

    void Follow(Vec3 ball, int steps) {
        for (int i = 0; i < steps; ++i) mover.FixedStep(kStep, &ball);
    }
};

// The player aims while the ball comes: a camera that slid after it would
// move the picture under the finger.
TEST_F(Camera, StaysOnTheCentreLineWhileTheBallComesWide) {
    for (Vec3 ball : {Vec3{3, 2, 1.5f}, Vec3{4, 2, -3.2f}, Vec3{-3, 2, 2.5f}}) {
        Follow(ball, 100);
        EXPECT_EQ(camera.position(), home) << ball.x << ", " << ball.z;
    }
}

TEST_F(Camera, RecentresOnceWhileTheBallGoesAway) {
    camera.setPosition(home + Vec3{0, 0, 1.5f});
    Constant::turn = Turn::Opp_turn;
    const Vec3 ball{-2, 2, 0};
    mover.FixedStep(kStep, &ball);
    ASSERT_TRUE(mover.recentring());
    // The step goes on calling; the one re-centring keeps its time.
    rig.Run(0.45f, kStep);
    for (int i = 0; i < 20; ++i) mover.FixedStep(kStep, &ball);
    EXPECT_FLOAT_EQ(camera.position().z, 1.5f);  // still waiting its half second
    rig.Run(0.2f, kStep);
    EXPECT_LT(camera.position().z, 1.5f);
    ASSERT_TRUE(rig.RunUntil([&] { return !mover.recentring(); }, 15, kStep));
    EXPECT_EQ(camera.position().z, 0);
    mover.FixedStep(kStep, &ball);
    EXPECT_FALSE(mover.recentring());  // centred: nothing more to do
}

TEST_F(Camera, StandsStillOutsideARally) {
    Constant::Game_start = false;
    Follow({3, 2, 2}, 10);
    EXPECT_EQ(camera.position(), home);
}

TEST(SmallMovers, RotateSpinsAHundredDegreesASecond) {
    MatchRig rig(RigOptions{.build = false});
    engine::graph::Node node("Coin");
    node.setLocalEulerAngles({10, 20, 0});
    Rotate rotate(node);
    rig.Run(0.5f + engine::testing::kFrame / 2);
    EXPECT_NEAR(rotate.angles().y, 20 + 50 + 100 * engine::testing::kFrame, 0.5f);
    EXPECT_NEAR(node.localEulerAngles().x, 10, 1e-3f);
}

TEST(SmallMovers, MoveTurnsTheObjectWithTheDrag) {
    MatchRig rig(RigOptions{.build = false});
    engine::graph::Node node("Preview");
    Move move(node);
    engine::Input::BeginFrame();
    engine::Input::InjectPointerDown({100, 100});
    engine::Input::BeginFrame();
    engine::Input::InjectPointerMove({150, 100});  // "Mouse X" reads 5
    move.OnMouseDrag();
    EXPECT_NEAR(node.eulerAngles().y, 5 * 10 * 0.017453292f, 1e-3f);
}

TEST(SmallMovers, TestsSetsItsSampleText) {
    engine::graph::Node node("Sample");
    Tests tests(node);
    ASSERT_TRUE(node.text());
    EXPECT_EQ(node.text()->text, "\xE2\x80\xA2<indent=3em>Hello there!");
}

}  // namespace
