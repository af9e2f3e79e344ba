// What a new player's first strokes meet in a real match scene: a serve
// flicked forward without the pull-back is told so and the pulled-back one
// goes; a racket held still in the ball's path is told why it missed while a
// moving one strikes; after a stroke the racket goes back out of the ball's
// way; the stroke's label goes with its point.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

#include "engine/Input.h"
#include "match/AutoForecast.h"
#include "match/SwipeDetection.h"
#include "match_rig.h"

namespace {

using engine::Vec3;

class StrokeFeedback : public ::testing::Test {
  protected:
    explicit StrokeFeedback(bool localServes = false)
        : rig(match_test::RigOptions{.games = 1, .localServesFirst = localServes, .seed = 21}) {
        swipe = std::make_unique<SwipeDetection>(rig.objects(), ServeHint::MakeOverlay(root));
    }

    void Press(float x, float z) {
        engine::Input::BeginFrame();
        engine::Input::InjectPointerDown(rig.TouchScreenOf(x, z));
        rig.clock().Frame(1.f / 60);
    }
    void DragTo(float x, float z) {
        engine::Input::BeginFrame();
        engine::Input::InjectPointerMove(rig.TouchScreenOf(x, z));
        rig.clock().Frame(1.f / 60);
    }
    engine::graph::Node& racket() { return rig.objects().localRacket(); }
    const std::string& message() { return swipe->hint().message(); }

    // Waits for the robot's serve to bounce on the local half and returns
    // where the racket must stand to meet it as it rises through the reach.
    Vec3 RacketPlaceForTheServe() {
        EXPECT_TRUE(rig.InputFramesUntil(match_test::RobotServeBouncedOnItsHalf, 1200));
        AutoForecast forecast(rig.objects());
        const AutoForecast::Path& path =
            forecast.Predict(Ball::Inst->position(), Ball::Inst->velocity(), 200, 0.02f);
        for (int k = 20; k < static_cast<int>(path.points.size()); ++k) {
            const Vec3 p = path.points[k];
            if (path.LocalBouncesBy(k) == 1 && p.y > 1.9f && p.y < 2.6f && p.x > 4 && p.x < 8.4f &&
                p.x > path.points[k - 1].x)
                return {p.x + 0.25f, 2.1f, p.z};
        }
        ADD_FAILURE() << "the serve does not come within reach";
        return {};
    }

    engine::ui::Node root{"Canvas"};
    match_test::MatchRig rig;
    std::unique_ptr<SwipeDetection> swipe;
};

TEST_F(StrokeFeedback, ARacketHeldStillInThePathIsToldItDidNotMove) {
    const Vec3 place = RacketPlaceForTheServe();
    racket().setPosition(place);  // put there, then held still: no touch at all
    ASSERT_TRUE(rig.InputFramesUntil(
        [] { return !Ball::Inst || Ball::Inst->lastMiss != MissReason::None; }, 240));
    ASSERT_NE(Ball::Inst, nullptr);
    EXPECT_EQ(Ball::Inst->lastMiss, MissReason::RacketNotMoving);
    EXPECT_EQ(message(), "racket not moving");
    EXPECT_EQ(Constant::turn, Turn::Player_turn);  // never struck
}

TEST_F(StrokeFeedback, AMovingRacketStrikesAndThenGoesBackOutOfTheBallsWay) {
    const Vec3 place = RacketPlaceForTheServe();
    const float touchZ = place.z / SwipeDetection::kSideGain;
    Press(place.x + 0.3f, touchZ);
    DragTo(place.x, touchZ);
    ASSERT_TRUE(rig.InputFramesUntil([] { return Constant::turn == Turn::Opp_turn; }, 120));
    EXPECT_LT(Constant::ballVelocity.x, 0);
    EXPECT_EQ(message(), "");
    // The finger follows through to the net; the racket does not.
    DragTo(1.5f, touchZ);
    ASSERT_TRUE(
        rig.InputFramesUntil([] { return !Ball::Inst || Ball::Inst->position().x < 0; }, 120));
    EXPECT_GE(racket().position().x, SwipeDetection::kRecallLine - 1e-4f);
    EXPECT_GT(racket().position().x, Ball::Inst->position().x + 6);
}

TEST_F(StrokeFeedback, TheStrokeLabelGoesWithItsPoint) {
    const Vec3 place = RacketPlaceForTheServe();
    const float touchZ = place.z / SwipeDetection::kSideGain;
    Press(place.x + 0.3f, touchZ);
    DragTo(place.x, touchZ);
    ASSERT_TRUE(rig.InputFramesUntil([] { return Constant::turn == Turn::Opp_turn; }, 120));
    float shown = 0;
    for (float s : rig.controller().shottype) shown += s;
    EXPECT_EQ(shown, 1);  // the stroke's class is shown
    ASSERT_TRUE(rig.InputFramesUntil([&] { return rig.controller().ballfalldown; }, 1200));
    for (float s : rig.controller().shottype) EXPECT_EQ(s, 0);
}

class LocalServe : public StrokeFeedback {
  protected:
    LocalServe() : StrokeFeedback(true) {}
};

TEST_F(LocalServe, AFlickWithoutThePullBackIsToldAndThePulledBackOneServes) {
    ASSERT_TRUE(rig.InputFramesUntil(
        [] { return Constant::Game_start && Constant::First_Hit && Ball::Inst; }, 600));
    ASSERT_EQ(Constant::turn, Turn::Player_turn);
    // The hint is up within the serve's first second.
    EXPECT_TRUE(rig.InputFramesUntil([&] { return swipe->hint().running(); }, 60));
    const Vec3 start = racket().position();
    Press(start.x, 0);
    for (float x = start.x; x >= 5; x -= 0.4f) DragTo(x, 0);
    EXPECT_EQ(message(), SwipeDetection::kPullBackText);
    EXPECT_TRUE(Constant::First_Hit);  // nothing served
    // Pulled back to the far end, then forward.
    DragTo(8.6f, 0);
    DragTo(8.7f, 0);
    ASSERT_TRUE(Constant::able_to_service);
    for (float x = 8.3f; x >= 5 && Constant::First_Hit; x -= 0.4f) DragTo(x, 0);
    rig.InputFramesUntil([] { return !Constant::First_Hit; }, 6);
    EXPECT_FALSE(Constant::First_Hit);
    EXPECT_FALSE(swipe->hint().running());
}

}  // namespace
