// The robot: its racket mover, its aim and swing, the chase after the
// bounce, and its serve.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Random.h"
#include "match/BasicStuff.h"
#include "match/ObjectMover.h"
#include "match/RobotStrength.h"
#include "match_recorders.h"
#include "match_rig.h"

namespace {

using engine::Vec3;
using match_test::MatchRig;
using match_test::Recorders;
using match_test::RigOptions;

// Drives the robot side of a match through a rig whose controller idles, so what moves or strikes
// comes from the calls a test makes. Most tests place the racket and a ball, set the shared rally
// state in Constant (turn, First_Hit, bounce counters, robot_speed) and then call one ball or
// controller method. That state must be set before the call, because the methods read it to choose
// between serve, chase and stroke. Random choices are checked as shares over thousands of draws,
// and the last test plays a real serve from start to second bounce.
constexpr float kStep = engine::Runtime::kFixedStep;

// The controller idles; frames of exactly one fixed step.
class Robot : public ::testing::Test {
  protected:
    // Declared before ps and racket, which are references into its controller: members are
    // initialised in declaration order, so moving the rig below them would bind them to an object
    // not yet built.
    MatchRig rig{RigOptions{.mode = GameMode::Online}};
    Recorders hooks;
    PlayingScript& ps = rig.controller();
    engine::graph::Node& racket = *rig.controller().Opp_user;

    // Half a step is taken off the duration so that it never falls on a step boundary, where
    // rounding in n * kStep could decide whether one frame more or less is run.
    void Steps(int n) { rig.Run(n * kStep - kStep / 2, kStep); }
};

TEST(RobotSpeed, ByTheLengthOfTheMove) {
    const std::pair<float, float> cases[] = {
        {0, 5}, {2.5f, 5}, {2.51f, 7}, {4.5f, 7}, {4.51f, 8}, {7.5f, 8}, {7.51f, 9}, {20, 9},
    };
    for (auto [distance, speed] : cases)
        EXPECT_EQ(ObjectMover::SpeedFor(distance), speed) << distance;
}

struct ClampCase {
    Vec3 end, held;
};

TEST_F(Robot, EndPointsAreHeldInsideTheOpponentsLines) {
    const ClampCase cases[] = {
        {{-3, 2.1f, 1}, {-3, 2.1f, 1}},    {{-0.2f, 2.1f, 0}, {-0.5f, 2.1f, 0}},
        {{4, 1.7f, 0}, {-0.5f, 1.7f, 0}},  {{-14, 2.1f, 0}, {-11.5f, 2.1f, 0}},
        {{-6, 2.1f, 3.5f}, {-6, 2.1f, 3}}, {{-6, 2.5f, -4}, {-6, 2.5f, -3}},
    };
    for (const ClampCase& c : cases) {
        ps.MoveObject(racket, racket.position(), c.end);
        EXPECT_EQ(ps.oppMover().target(), c.held);
    }
}

TEST_F(Robot, AMoveGoesAtItsSpeedAndEndsExactlyOnItsPoint) {
    racket.setPosition({-7.5f, 2.1f, 0});
    // MoveObject takes the first step itself, so the counts below are one higher than the Steps
    // calls suggest: 1 + 3 steps of 0.1 give 0.4, and 7 more give 1.1.
    ps.MoveObject(racket, racket.position(), {-7.5f, 2.1f, 2});  // 2 units: 5 per second
    EXPECT_NEAR(racket.position().z, 5 * kStep, 1e-4f);          // the first step at once
    Steps(3);
    EXPECT_NEAR(racket.position().z, 0.4f, 1e-4f);
    // The lean is 65 degrees per unit of z, here 26 degrees, and is capped at 65 once z passes 1.
    EXPECT_NEAR(racket.localRotation().eulerAngles().x, 65 * 0.4f, 0.05f);  // leans with z
    Steps(7);
    EXPECT_NEAR(racket.position().z, 1.1f, 1e-4f);
    EXPECT_NEAR(racket.localRotation().eulerAngles().x, 65, 0.05f);  // 71.5, held at 65
    // The 0.9 units left need nine steps. The surplus shows that the racket stops on the point and
    // does not run past it.
    Steps(30);
    EXPECT_EQ(racket.position(), (Vec3{-7.5f, 2.1f, 2}));
    EXPECT_FALSE(ps.oppMover().moving());
}

TEST_F(Robot, ANewMoveReplacesTheRunningOne) {
    racket.setPosition({-7.5f, 2.1f, 0});
    ps.MoveObject(racket, racket.position(), {-7.5f, 2.1f, 2.5f});
    Steps(3);
    const Vec3 b{-9, 2.1f, -1};
    ps.MoveObject(racket, racket.position(), b);
    // Measured after MoveObject has already made its first step towards b, so the loop compares
    // positions of the new move alone.
    float last = engine::Distance(racket.position(), b);
    // About 2 units remain at 0.1 a step, some 21 steps, so 100 leaves ample time to arrive. If
    // the old move were still running, its pull towards z = 2.5 would make the distance grow in
    // some step.
    for (int i = 0; i < 100; ++i) {
        Steps(1);
        const float now = engine::Distance(racket.position(), b);
        EXPECT_LE(now, last + 1e-5f);  // never pulled back towards the first point
        last = now;
    }
    EXPECT_EQ(racket.position(), b);
    EXPECT_FALSE(ps.oppMover().moving());
}

TEST_F(Robot, AMoveEndsWithinItsToleranceEvenWhenNudged) {
    racket.setPosition({-7.5f, 2.1f, 0});
    ps.MoveObject(racket, racket.position(), {-6, 2.1f, 0});
    Steps(5);
    // Six steps of 0.1 are done and 0.9 of the 1.5 units remain. The nudge takes the racket off
    // the straight line, so an end test that waited for an exact match along the way could miss
    // it.
    racket.setPosition(racket.position() +
                       Vec3{0, 0.002f, 0.003f});  // moved a hair by someone else
    Steps(20);
    EXPECT_FALSE(ps.oppMover().moving());
    // Exact equality: the mover puts the racket on the end point itself, which also removes what
    // is left of the nudge in y and z.
    EXPECT_EQ(racket.position(), (Vec3{-6, 2.1f, 0}));
}

TEST_F(Robot, AtTheDefaultLevelItsShareOfReturnsGoesOffTargetHalfOfThemLong) {
    const robot::Strength& level = robot::StrengthOf(robot::kDefault);
    auto ball = rig.NewBall({-6, 2.2f, 0.3f});
    Constant::is_Robot = true;
    ASSERT_EQ(Constant::robot_speed, robot::kDefault);
    // Marks the ball as a return. With First_Hit set, the same method aims a serve instead.
    Constant::First_Hit = false;
    Constant::player_score = robot::kOpeningPoints;  // past the match's gentle opening
    engine::Random::Seed(5);
    const int n = 20000;
    int off = 0, longOnes = 0, left = 0;
    for (int i = 0; i < n; ++i) {
        // SetTheDirectionOPP gives the way from the ball to the aim, so adding the ball's position
        // recovers the point on the court.
        const Vec3 aim = ball->SetTheDirectionOPP() + ball->position();
        EXPECT_FLOAT_EQ(aim.y, 1.4f);
        if (ball->lastReturnOffTarget) {
            ++off;
            EXPECT_TRUE(std::fabs(aim.x - 1) < 1e-5f || std::fabs(aim.x - 5) < 1e-5f);
            // Off-target returns aim at x = 1 or x = 5, and 5 is the long one, past the table's
            // end at 4.6.
            longOnes += std::fabs(aim.x - 5) < 1e-5f;
            EXPECT_LE(std::fabs(aim.z), 3.5f + 1e-5f);
        } else {
            // Deep and towards a side line, inside the table.
            EXPECT_NEAR(aim.x, level.depth, 1e-5f);
            EXPECT_GE(std::fabs(aim.z), level.sideFrom - 1e-5f);
            EXPECT_LE(std::fabs(aim.z), level.sideTo + 1e-5f);
            left += aim.z < 0;
        }
    }
    EXPECT_NEAR(off / double(n), level.offTargetPercent / 100.0, 0.02);
    // Divided by the off-target returns and not by n, since long is a choice made within that
    // group. The corner share below likewise counts just the on-target ones.
    EXPECT_NEAR(longOnes / double(off), 0.5, 0.03);
    EXPECT_NEAR(left / double(n - off), 0.5, 0.02);  // both corners alike
}

TEST_F(Robot, TheLevelSetsTheShareOfOffTargetReturns) {
    auto ball = rig.NewBall({-6, 2.2f, 0});
    Constant::First_Hit = false;
    // Points of either side carry the match past its opening: opp_score does it here, player_score
    // in the test before.
    Constant::opp_score = robot::kOpeningPoints;
    struct Case {
        int level;
        bool robot;
        double share;
    };
    // Levels outside the table are held at its ends, so 0 and -3 miss like level 1 and 12 like
    // level 10. The last case is no robot at all, and its returns are never off target.
    for (Case c : {Case{1, true, 1.0}, Case{0, true, 1.0}, Case{-3, true, 1.0}, Case{4, true, 0.3},
                   Case{10, true, 0.03}, Case{12, true, 0.03}, Case{5, false, 0.0}}) {
        Constant::robot_speed = c.level;
        Constant::is_Robot = c.robot;
        int off = 0;
        for (int i = 0; i < 5000; ++i) {
            ball->SetTheDirectionOPP();
            off += ball->lastReturnOffTarget;
        }
        // With 5000 draws a share of 0.3 has a standard deviation of about 0.0065, so 0.02 leaves
        // room for three of them.
        EXPECT_NEAR(off / 5000.0, c.share, 0.02) << "level " << c.level;
    }
}

TEST(RobotLevels, AStrongerLevelIsNeverWorseInAnyRespect) {
    // Comparing neighbours is enough: if no level is worse than the one below it, the order holds
    // across the whole range.
    for (int level = robot::kLowest + 1; level <= robot::kHighest; ++level) {
        const robot::Strength& weaker = robot::StrengthOf(level - 1);
        const robot::Strength& s = robot::StrengthOf(level);
        EXPECT_EQ(s.level, level);
        EXPECT_LE(s.offTargetPercent, weaker.offTargetPercent) << level;
        EXPECT_GE(s.moveScale, weaker.moveScale) << level;
        EXPECT_GE(s.reach, weaker.reach) << level;
        EXPECT_GE(s.depth, weaker.depth) << level;
        EXPECT_GE(s.sideFrom, weaker.sideFrom) << level;
        EXPECT_GE(s.flatter, weaker.flatter) << level;
        // On-target returns stay on the table (it ends at x = 4.6, sides +-2.5)
        // even with the swing's 0.2 sideways.
        EXPECT_LE(s.sideFrom, s.sideTo) << level;
        // Leaves sideTo at most 2.2, so that a return with the full sideways swing still lands at
        // least 0.1 inside the side line.
        EXPECT_LE(s.sideTo + 0.2f, 2.4f) << level;
        EXPECT_LT(s.depth, 4.5f) << level;
        // The reach never grows beyond the racket's own.
        EXPECT_LE(s.reach, 1.f) << level;
    }
    EXPECT_EQ(robot::StrengthOf(robot::kLowest).offTargetPercent, 100);
    // Addresses are compared, not values: a level out of range must give the very entry at the end
    // of the table.
    EXPECT_EQ(&robot::StrengthOf(-5), &robot::StrengthOf(robot::kLowest));
    EXPECT_EQ(&robot::StrengthOf(99), &robot::StrengthOf(robot::kHighest));
}

TEST_F(Robot, AWeakerRobotMovesSlowerAndReachesLessFar) {
    Constant::is_Robot = true;
    racket.setPosition({-7.5f, 2.1f, 0});
    for (int level : {1, 5, 10}) {
        Constant::robot_speed = level;
        // The racket is not put back between levels. Each move leaves it a little closer, but the
        // distance stays within 2.5, so the base speed is 5 for all of them.
        ps.MoveObject(racket, racket.position(), {-7.5f, 2.1f, 2});
        EXPECT_FLOAT_EQ(ps.oppMover().speed(), 5 * robot::StrengthOf(level).moveScale) << level;
    }
    ps.oppMover().Stop();
    Constant::is_Robot = false;  // a remote player's racket goes at the mover's speed
    ps.MoveObject(racket, racket.position(), {-7.5f, 2.1f, 2});
    EXPECT_FLOAT_EQ(ps.oppMover().speed(), 5);
    ps.oppMover().Stop();

    // A ball 0.8 to the side of the racket: within the default robot's reach,
    // beyond the weakest one's.
    Constant::is_Robot = true;
    auto ball = rig.NewBall({-6.3f, 2.0f, 0.8f});
    racket.setPosition({-6, 2.1f, 0});
    Constant::First_Hit = true;  // no chase
    Constant::robot_speed = 5;
    EXPECT_TRUE(ball->CheckOppBallhit());
    Constant::robot_speed = 1;
    EXPECT_FALSE(ball->CheckOppBallhit());
}

TEST_F(Robot, ServesToItsOwnHalfFirst) {
    // z = 0.8 lies outside the serve's aim of at most 0.5 either side, so the loop also shows that
    // the aim does not simply keep the ball's z.
    auto ball = rig.NewBall({-5.5f, 2.1f, 0.8f});
    Constant::First_Hit = true;
    Constant::is_Robot = true;
    for (int i = 0; i < 1000; ++i) {
        const Vec3 aim = ball->SetTheDirectionOPP() + ball->position();
        EXPECT_FLOAT_EQ(aim.x, -2.5f);
        EXPECT_LE(std::fabs(aim.z), 0.5f + 1e-5f);
    }
}

TEST_F(Robot, SwingOnAThirdOfTheReturnsAwayFromItsSide) {
    auto ball = rig.NewBall({-6, 2.2f, 0});
    Constant::First_Hit = false;
    int swings = 0;
    // Both sides are tried because the sign of the swing comes from the racket's z: at z = 1 it is
    // -2, at z = -1 it is +2, back across the middle.
    for (float z : {-1.f, 1.f}) {
        racket.setPosition({-6, 2.1f, z});
        for (int i = 0; i < 3000; ++i) {
            ball->CheckOppBallSwing();
            swings += ball->OppSwing;
            if (ball->OppSwing) {
                EXPECT_EQ(ball->SwingSpeed, z > 0 ? -2.f : 2.f);
            }
            EXPECT_LE(std::fabs(ball->SwingSpeed), 2.f);
        }
    }
    EXPECT_NEAR(swings / 6000.0, 1 / 3.0, 0.03);
    Constant::First_Hit = true;  // never on the serve
    // The last draw of the loop above may have left the flag set, so it is cleared to make sure a
    // swing seen below is a new one.
    ball->OppSwing = false;
    for (int i = 0; i < 100; ++i) ball->CheckOppBallSwing();
    EXPECT_FALSE(ball->OppSwing);
}

TEST_F(Robot, ChasesABallOnceAfterItsBounce) {
    auto ball = rig.NewBall({-3, 1.6f, 0.5f});
    ball->SetBallKinematic(false);
    ball->SetVelocity({-6, 3, 0});
    Constant::Game_start = true;
    Constant::turn = Turn::Opp_turn;
    // One bounce on the robot's half is what lets the chase begin.
    Constant::sSide_pitch_counter = 1;
    racket.setPosition({-6, 2.1f, 0});
    EXPECT_FALSE(ball->CheckOppBallhit());
    EXPECT_TRUE(ball->Movetohit);
    // The chase aims 1.3 units ahead of the ball along its flight: the direction (-0.894, 0.447,
    // 0) gives about (-4.16, 2.18, 0.5). The racket keeps its own height of 2.1 in place of the
    // 2.18.
    const Vec3 m = Vec3{-3, 1.6f, 0.5f} + Vec3{-6, 3, 0}.normalized() * 1.3f;
    EXPECT_NEAR(ps.oppMover().target().x, m.x, 1e-4f);
    EXPECT_EQ(ps.oppMover().target().y, 2.1f);
    EXPECT_NEAR(ps.oppMover().target().z, m.z, 1e-4f);
    EXPECT_TRUE(ball->oppmove.running());
    // Stopped first, so that a moving mover after the next call could come only from a second
    // chase. Movetohit, set by the first call, marks the chase as used.
    ps.oppMover().Stop();
    ball->CheckOppBallhit();  // once only
    EXPECT_FALSE(ps.oppMover().moving());
}

TEST_F(Robot, DoesNotChaseALocalNetServe) {
    auto ball = rig.NewBall({-2, 1.6f, 0});
    ball->SetBallKinematic(false);
    ball->SetVelocity({-3, 1, 0});
    Constant::turn = Turn::Opp_turn;
    Constant::sSide_pitch_counter = 1;
    Constant::first_serve_success = true;
    Constant::net_hit = true;
    ball->CheckOppBallhit();
    // The chase counts as used even though the mover was not started, so later calls for this ball
    // do not begin one either.
    EXPECT_TRUE(ball->Movetohit);
    EXPECT_FALSE(ps.oppMover().moving());
}

TEST_F(Robot, HeadsForTheLocalStrokeWhileTheBallIsAway) {
    auto ball = rig.NewBall({3, 2.5f, 0});
    ball->SetBallKinematic(false);
    ball->SetVelocity({-10, 3, 0});
    Constant::Game_start = true;
    Constant::turn = Turn::Opp_turn;
    Constant::Start_movement = true;
    Constant::BalltargetLocation = {-5.5f, 2.1f, -0.7f};
    ball->BallHitandMovement();
    // The flag is a one-time request: taking up the move clears it, so later frames do not restart
    // the move to the same point.
    EXPECT_FALSE(Constant::Start_movement);
    EXPECT_EQ(ps.oppMover().target(), (Vec3{-5.5f, 2.1f, -0.7f}));
}

TEST_F(Robot, StrikesABallInReachThatHasBouncedOnItsHalf) {
    auto ball = rig.NewBall({-6.3f, 2.0f, 0.2f});
    ball->SetBallKinematic(false);
    ball->SetVelocity({-5, 1, 0});
    Constant::Game_start = true;
    Constant::turn = Turn::Opp_turn;
    Constant::sSide_pitch_counter = 1;
    Constant::is_Robot = true;
    racket.setPosition({-6, 2.1f, 0});
    // One call does the whole stroke: it finds the ball in reach, turns its flight round, hands
    // the turn over, clears the bounce count for the next flight and copies velocity and position
    // into Constant.
    ball->BallHitandMovement();
    EXPECT_EQ(Constant::turn, Turn::Player_turn);
    EXPECT_EQ(Constant::sSide_pitch_counter, 0);
    EXPECT_GT(ball->velocity().x, 5);  // back towards the local half
    EXPECT_EQ(Constant::ballVelocity, ball->velocity());
    EXPECT_EQ(Constant::ball_pos, ball->position());
    EXPECT_EQ(hooks.effects, std::vector<int>{kHitSound});
    // No label for the opponent's strokes.
    for (float s : ps.shottype) EXPECT_EQ(s, 0.f);
}

TEST(RobotServe, TheRobotServesAfterItsWaitAndTheBallComesOver) {
    MatchRig rig(RigOptions{.games = 1, .localServesFirst = false, .seed = 9});
    Recorders hooks;
    // The ball is created some time after the match starts, so the test waits for it before
    // reading Ball::Inst.
    ASSERT_TRUE(rig.RunUntil([] { return Ball::Inst != nullptr; }, 1));
    const Vec3 start = Ball::Inst->position();
    EXPECT_EQ(start, (Vec3{-5.5f, 2.1f, 0}));
    EXPECT_TRUE(Constant::able_to_service);
    EXPECT_TRUE(Ball::Inst->BallBody()->isKinematic());
    // Together with the next wait this brackets the start of the rally: not within 1.4 seconds of
    // the ball's appearance, but no later than about 1.7.
    rig.Run(1.4f);
    EXPECT_FALSE(Constant::Game_start);
    ASSERT_TRUE(rig.RunUntil([] { return Constant::Game_start; }, 0.3f));
    EXPECT_EQ(Constant::turn, Turn::Opp_turn);
    // The stroke is bracketed the same way, between 1.9 and 3.4 seconds after the rally starts.
    rig.Run(1.9f);
    EXPECT_TRUE(Constant::First_Hit);  // still waiting
    EXPECT_FALSE(Constant::first_serve_success);
    ASSERT_TRUE(rig.RunUntil([] { return !Constant::First_Hit; }, 1.5f));
    EXPECT_TRUE(Constant::first_serve_success);
    EXPECT_EQ(Constant::turn, Turn::Player_turn);
    EXPECT_EQ(Constant::service_count, 1);
    ASSERT_TRUE(rig.RunUntil([] { return Constant::oSide_pitch_counter == 1; }, 3));
    // Checked at the moment the ball first bounces on the local half. The count of 1 here shows
    // that it had already bounced once on the robot's side.
    EXPECT_EQ(Constant::sSide_pitch_counter, 1);  // its own half first
}

}  // namespace
