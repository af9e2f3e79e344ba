// The ball's rules on a ball of the match scene, stepped by hand: bounce
// counting, the floor, the serve speed-up and the slowed net serve, the local
// stroke, and what happens to bad values.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/Runtime.h"
#include "match_recorders.h"
#include "match_rig.h"

namespace {

using engine::Vec3;
using engine::physics::Collision;
using engine::physics::ContactPoint;
using match_test::MatchRig;
using match_test::Recorders;
using match_test::RigOptions;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The controller stays idle (an online match waiting for its overview), but
// the rules run as offline.
class BallRules : public ::testing::Test {
  protected:
    // Runs after the rig is built, so these values replace what the scene's start set. Game_start
    // has to be true because bounces count only while a point is being played.
    void SetUp() override {
        Constant::_isLive = false;
        Constant::Game_start = true;
    }
    // The rig comes before the recorder here, so sounds and calls made while the scene is built
    // are not in the lists the tests compare.
    MatchRig rig{RigOptions{.mode = GameMode::Online}};
    Recorders hooks;

    // The points are copied into the fixture first, so they outlive this call however contacts
    // refers to them. The next call overwrites them, so use each collision before making another.
    Collision Contact(const char* name, const std::vector<ContactPoint>& points) {
        points_ = points;
        Collision c;
        c.name = name;
        c.contacts = points_;
        return c;
    }
    std::vector<ContactPoint> points_;
};

// The sign of a contact's x picks the half: positive raises oSide_pitch_counter, negative
// sSide_pitch_counter. The two ints are the counts expected after one collision.
struct BounceCase {
    std::vector<float> xs;  // contact points of one collision
    int o, s;
};

// Several contacts on one half still make one bounce, while 0.5 and -0.5 together give one to each
// half. A contact at exactly 0 belongs to neither, and a NaN contact is skipped without spoiling
// the others: {NaN, 3.0, 3.1} counts once.
TEST_F(BallRules, OneCollisionIsOneBounceOnEachHalfItTouched) {
    const BounceCase cases[] = {
        {{2.0f}, 1, 0},        {{2.0f, 2.1f}, 1, 0}, {{-1.0f, -1.2f, -1.3f}, 0, 1},
        {{0.5f, -0.5f}, 1, 1}, {{0.0f}, 0, 0},       {{kNaN, 3.0f, 3.1f}, 1, 0},
    };
    auto ball = rig.NewBall({3, 2.1f, 0});
    for (const BounceCase& c : cases) {
        std::vector<ContactPoint> points;
        for (float x : c.xs) points.push_back({{x, 1.3f, 0}, {0, 1, 0}});
        // The same ball serves all cases, so the counters must start from zero each time.
        Constant::oSide_pitch_counter = Constant::sSide_pitch_counter = 0;
        ball->OnCollisionEnter(Contact("Plane", points));
        EXPECT_EQ(Constant::oSide_pitch_counter, c.o) << c.xs.size() << " points";
        EXPECT_EQ(Constant::sSide_pitch_counter, c.s) << c.xs.size() << " points";
    }
    // Each collision sounds once, however many contacts it had, and so does the one at x 0 that
    // counted nothing.
    EXPECT_EQ(hooks.effects, std::vector<int>(std::size(cases), kBounceSound));
}

// With the point over, the table still sounds, but the net neither sounds nor sets net_hit.
TEST_F(BallRules, AfterThePointBouncesSoundButCountNothing) {
    auto ball = rig.NewBall({3, 2.1f, 0});
    Constant::Game_start = false;
    ball->OnCollisionEnter(Contact("Plane", {{{2, 1.3f, 0}, {0, 1, 0}}}));
    ball->OnCollisionEnter(Contact("net", {{{0, 1.5f, 0}, {1, 0, 0}}}));
    EXPECT_EQ(Constant::oSide_pitch_counter, 0);
    EXPECT_FALSE(Constant::net_hit);
    EXPECT_EQ(hooks.effects, std::vector<int>{kBounceSound});
}

// The ball reaches the floor without a bounce on the far half, so the point goes to the opponent.
// The second floor contact comes after Game_start has been cleared and must not score again.
TEST_F(BallRules, TheFloorEndsThePointOnceAgainstTheStriker) {
    auto ball = rig.NewBall({3, 2.1f, 0});
    Constant::turn = Turn::Opp_turn;  // the local player struck a rally ball straight out
    ball->OnCollisionEnter(Contact("TennisCourt", {{{-9, 0, 0}, {0, 1, 0}}}));
    ball->OnCollisionEnter(Contact("TennisCourt", {{{-9.5f, 0, 0}, {0, 1, 0}}}));
    EXPECT_TRUE(rig.controller().ballfalldown);
    EXPECT_FALSE(Constant::Game_start);
    EXPECT_TRUE(Constant::who_out);
    EXPECT_EQ(Constant::opp_score, 1);
    EXPECT_EQ(Constant::player_score, 0);
    EXPECT_EQ(rig.gs().gameInfo.OppScore, 1);
}

// The boost starts from the stored launch velocity, not the current one: (-4, 2, 0.5) times 1.7 is
// (-6.8, 3.4, 0.85), whatever the bounce left. Clearing receive_Firsthit is what keeps the second
// call from boosting again.
TEST_F(BallRules, ServeSpeedsUpOnceAfterItsOwnBounce) {
    auto ball = rig.NewBall({2, 1.5f, 0});
    ball->SetBallKinematic(false);
    ball->SetVelocity({-3, 1, 0});
    Constant::turn = Turn::Opp_turn;
    Constant::first_serve_success = true;
    Constant::receive_Firsthit = true;
    Constant::oSide_pitch_counter = 1;
    Constant::ballVelocity = {-4, 2, 0.5f};
    ball->BallHitandMovement();
    EXPECT_EQ(ball->velocity(), (Vec3{-4, 2, 0.5f} * 1.7f));
    EXPECT_FALSE(Constant::receive_Firsthit);
    ball->SetVelocity({-3, 1, 0});
    ball->BallHitandMovement();
    EXPECT_EQ(ball->velocity(), (Vec3{-3, 1, 0}));
}

// Only the direction is kept: (-6, 8, 0) has length 10, so scaling to 3 gives x -1.8. A zero
// velocity has no direction, and dividing by its length would give NaN, so it has to stay zero.
TEST_F(BallRules, ANetServeGoesOnAtFixedSpeedAndAStillOneStaysStill) {
    auto ball = rig.NewBall({0.5f, 1.6f, 0});
    ball->SetBallKinematic(false);
    Constant::turn = Turn::Opp_turn;
    Constant::first_serve_success = true;
    Constant::net_hit = true;
    ball->SetVelocity({-6, 8, 0});
    ball->BallHitandMovement();
    EXPECT_NEAR(ball->velocity().magnitude(), 3, 1e-5f);
    EXPECT_NEAR(ball->velocity().x, -1.8f, 1e-5f);
    ball->SetVelocity({});
    ball->BallHitandMovement();
    EXPECT_TRUE(ball->velocity().finite());
    EXPECT_EQ(ball->velocity(), Vec3{});
}

// A rally ball from the opponent has bounced once on the local half and is
// within reach of the local racket.
class LocalStroke : public BallRules {
  protected:
    // The base SetUp must be called by hand, since this one overrides it. The ball is 0.2 in front
    // of the racket, 0.2 above it and 0.4 to the side, all within reach.
    void SetUp() override {
        BallRules::SetUp();
        ball = rig.NewBall({7.3f, 2.3f, 0.4f});  // racket at (7.5, 2.1, 0)
        ball->SetBallKinematic(false);
        ball->SetVelocity({6, -1, 0});
        Constant::turn = Turn::Player_turn;
        Constant::able_to_service = true;
        Constant::oSide_pitch_counter = 1;
        Constant::Swipe_detect = true;
        Constant::SwipeDirection = {-1.2f, 0, 0};
    }
    // As a member of the derived class the ball is destroyed before the rig whose scene it belongs
    // to.
    std::unique_ptr<Ball> ball;
};

// An offset of 0.4 falls in the GOOD band (above 0.2, up to 0.5), which also sets the time scale
// to 1.4. The bounce counters start again for the new flight, and the launch velocity is
// remembered in ballVelocity, which the serve speed-up reads later.
TEST_F(LocalStroke, StrikesTowardsTheFarHalf) {
    Constant::tutorialStopTimer = true;
    ball->BallHitandMovement();
    EXPECT_EQ(Constant::turn, Turn::Opp_turn);
    EXPECT_FALSE(Constant::Swipe_detect);
    EXPECT_TRUE(Constant::Start_movement);
    EXPECT_EQ(Constant::oSide_pitch_counter, 0);
    EXPECT_EQ(Constant::_shotType, static_cast<int>(BallHitType::GOOD));  // 0.4 to the side
    EXPECT_EQ(Constant::_shotangle, static_cast<int>(BallAngle::HIGH));   // 2.3 high
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.4f);
    EXPECT_EQ(rig.controller().shottype[static_cast<int>(BallHitType::GOOD)], 1.f);
    EXPECT_EQ(rig.controller().shottype[static_cast<int>(BallHitType::GREAT)], 0.f);
    const Vec3 v = ball->velocity();
    EXPECT_LT(v.x, -5);
    EXPECT_GT(v.y, 0);
    EXPECT_EQ(Constant::ballVelocity, v);
    EXPECT_FALSE(ball->BallBody()->isKinematic());
    EXPECT_FALSE(Constant::first_serve_success);
    EXPECT_EQ(hooks.effects, std::vector<int>{kHitSound});
    EXPECT_EQ(hooks.Count("StopTutorials"), 1);
    EXPECT_FALSE(Constant::tutorialStopTimer);
    EXPECT_TRUE(hooks.strokes.empty());  // nothing is reported offline
}

// First_Hit lifts the need for a bounce and is used up by the stroke; first_serve_success then
// marks the flight as a serve, where a rally stroke leaves it false.
TEST_F(LocalStroke, AServeStruckOutOfTheHandIsMarked) {
    Constant::First_Hit = true;
    Constant::oSide_pitch_counter = 0;
    ball->BallHitandMovement();
    EXPECT_TRUE(Constant::first_serve_success);
    EXPECT_FALSE(Constant::First_Hit);
}

// The swipe is not used up: Swipe_detect stays true, so it can still strike once the ball has
// bounced.
TEST_F(LocalStroke, NothingHappensWhenTheBounceRuleSaysNo) {
    Constant::oSide_pitch_counter = 0;  // not bounced yet
    Constant::sSide_pitch_counter = 1;  // and it touched the striker's own half: out, but not now
    const Vec3 v = ball->velocity();
    ball->BallHitandMovement();
    EXPECT_EQ(Constant::turn, Turn::Player_turn);
    EXPECT_TRUE(Constant::Swipe_detect);
    EXPECT_EQ(ball->velocity(), v);
    EXPECT_FALSE(rig.controller().ballfalldown);  // the in-flight rules wait for the next step
}

// Unlike a swipe that comes too early, a bad one is dropped, so it is not tried again at every
// step. The turn and the ball stay as they were, and a new swipe has to raise Swipe_detect again.
TEST_F(LocalStroke, ASwipeWithANonFiniteDirectionIsRefused) {
    engine::log::Capture capture;
    Constant::SwipeDirection = {kNaN, 0, 0};
    const Vec3 v = ball->velocity();
    ball->BallHitandMovement();
    EXPECT_TRUE(capture.Contains("non-finite direction"));
    EXPECT_EQ(Constant::turn, Turn::Player_turn);
    EXPECT_FALSE(Constant::Swipe_detect);
    EXPECT_EQ(ball->velocity(), v);
    EXPECT_TRUE(hooks.effects.empty());
    // The next good swipe strikes.
    Constant::SwipeDirection = {-1.2f, 0, 0.1f};
    Constant::Swipe_detect = true;
    ball->BallHitandMovement();
    EXPECT_EQ(Constant::turn, Turn::Opp_turn);
    EXPECT_TRUE(ball->velocity().finite());
}

// A refused setter returns false, logs, and keeps the old value. The values are compared before
// stepping, because the physics then moves the ball.
TEST_F(BallRules, NonFiniteValuesNeverReachTheBall) {
    auto ball = rig.NewBall({3, 2.1f, 0});
    ball->SetBallKinematic(false);
    ball->SetVelocity({1, 2, 3});
    engine::log::Capture capture;
    EXPECT_FALSE(ball->SetVelocity({kNaN, 0, 0}));
    EXPECT_FALSE(ball->SetPosition({0, std::numeric_limits<float>::infinity(), 0}));
    EXPECT_EQ(ball->velocity(), (Vec3{1, 2, 3}));
    EXPECT_EQ(ball->position(), (Vec3{3, 2.1f, 0}));
    EXPECT_GE(capture.lines().size(), 2u);
    rig.Step(10);
    EXPECT_TRUE(ball->position().finite());
}

// The first 5 steps let the ball land and count its one bounce. After 45 steps the point is still
// open, and after 65 the rest counts as a second bounce, so the local player, who had to return
// the ball, loses the point.
TEST_F(BallRules, ABallLyingStillOnTheTableCountsAsBouncingAgain) {
    // The robot's ball has bounced once on the local half and lies there.
    const float rest = rig.objects().settings().BallOnTableHeight();
    auto ball = rig.NewBall({3, rest + 0.001f, 0.5f});
    ball->SetBallKinematic(false);
    Constant::turn = Turn::Player_turn;
    Constant::able_to_service = true;
    rig.Step(5);
    ASSERT_EQ(Constant::oSide_pitch_counter, 1);
    rig.Step(40);
    EXPECT_EQ(Constant::oSide_pitch_counter, 1);
    EXPECT_FALSE(rig.controller().ballfalldown);
    rig.Step(20);  // past a second at rest
    EXPECT_TRUE(rig.controller().ballfalldown);
    EXPECT_EQ(Constant::Out_player, Turn::Player_turn);
    EXPECT_EQ(Constant::opp_score, 1);
}

}  // namespace
