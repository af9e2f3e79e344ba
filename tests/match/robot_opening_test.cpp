// The robot's gentle opening of an offline match: a rally partner's returns
// in the first points, coming up to its level by points and by returns.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Random.h"
#include "match/RobotStrength.h"
#include "match_rig.h"

namespace {

using engine::Vec3;
using match_test::MatchRig;

// Each blended value must lie on the straight line between the opening's row and the level's, at
// the share the table gives.
TEST(RobotOpening, ComesUpToTheLevelEvenlyByPointsOrReturnsWhicheverIsNearer) {
    const robot::Strength& level = robot::StrengthOf(robot::kDefault);
    const robot::Strength& from = robot::kOpening;
    struct Case {
        int points, returns;
        float share;  // of the way from the opening's row to the level's
    };
    // The share is the larger of points/6 and returns/10, held between 0 and 1. For 2 points and 8
    // returns that is the larger of 0.33 and 0.8, so 0.8; negative counts give 0 and large ones
    // stay at 1.
    const Case cases[] = {
        {0, 0, 0}, {3, 0, 0.5f}, {0, 5, 0.5f}, {3, 2, 0.5f}, {2, 8, 0.8f},
        {6, 0, 1}, {0, 10, 1},   {40, 0, 1},   {0, 99, 1},   {-2, -1, 0},
    };
    for (const Case& c : cases) {
        const robot::Strength s = robot::Opening(level, c.points, c.returns);
        auto way = [&](float a, float b) { return a + (b - a) * c.share; };
        const std::string at =
            std::to_string(c.points) + " points, " + std::to_string(c.returns) + " returns";
        EXPECT_FLOAT_EQ(s.depth, way(from.depth, level.depth)) << at;
        EXPECT_FLOAT_EQ(s.sideFrom, way(from.sideFrom, level.sideFrom)) << at;
        EXPECT_FLOAT_EQ(s.sideTo, way(from.sideTo, level.sideTo)) << at;
        EXPECT_FLOAT_EQ(s.flatter, way(from.flatter, level.flatter)) << at;
        // The percentage is a whole number, so the blend is rounded to the nearest one before
        // comparing.
        EXPECT_EQ(s.offTargetPercent, std::lround(way(static_cast<float>(from.offTargetPercent),
                                                      static_cast<float>(level.offTargetPercent))))
            << at;
        // Its racket is the level's all along.
        EXPECT_EQ(s.level, level.level);
        EXPECT_FLOAT_EQ(s.moveScale, level.moveScale) << at;
        EXPECT_FLOAT_EQ(s.reach, level.reach) << at;
    }
}

// Checked against each level, both ends included, so changing any level's row cannot leave the
// opening harder than it. Side and depth may equal the level's, but the flatter value must be
// strictly lower.
TEST(RobotOpening, StartsOnTargetTowardsTheMiddleAndSlowerThanEveryLevel) {
    EXPECT_EQ(robot::kOpening.offTargetPercent, 0);
    for (int level = robot::kLowest; level <= robot::kHighest; ++level) {
        const robot::Strength& s = robot::StrengthOf(level);
        EXPECT_LE(robot::kOpening.sideTo, s.sideTo) << level;
        EXPECT_LE(robot::kOpening.depth, s.depth) << level;
        EXPECT_LT(robot::kOpening.flatter, s.flatter) << level;
    }
}

// The default robot's return aims in a seeded offline match scene.
class OpeningMatch : public ::testing::Test {
  protected:
    MatchRig rig;
    // Declared after the rig because it needs the built scene, and so destroyed before it.
    std::unique_ptr<Ball> ball = rig.NewBall({-6, 2.2f, 0.3f});

    // Runs after the rig member is constructed, which restores the constants and seeds the
    // generator itself; set any earlier, these values would be lost.
    OpeningMatch() {
        Constant::is_Robot = true;
        Constant::First_Hit = false;
        engine::Random::Seed(11);
    }

    struct Aims {
        int n = 0, off = 0;
        // The least starts at 99, above any expected aim, so the first on-target aim replaces it.
        // If no aim is on target, both starting values remain.
        float mostSide = 0, leastSide = 99;  // |z| of the on-target aims
        float depth = 0;                     // x of the last on-target aim
    };
    // Only asks for aims and never strikes, so the ball stays in place and its return count does
    // not grow between draws.
    Aims Draw(int n) {
        Aims a;
        for (int i = 0; i < n; ++i) {
            // The direction is relative to the ball, so adding the ball's position gives the point
            // aimed at on the court.
            const Vec3 aim = ball->SetTheDirectionOPP() + ball->position();
            ++a.n;
            if (ball->lastReturnOffTarget) {
                // Deliberate misses are counted but kept out of the extents, which would otherwise
                // not show the on-target range.
                ++a.off;
                continue;
            }
            a.mostSide = std::max(a.mostSide, std::fabs(aim.z));
            a.leastSide = std::min(a.leastSide, std::fabs(aim.z));
            a.depth = aim.x;
        }
        return a;
    }
};

TEST_F(OpeningMatch, TheFirstPointsReturnsAreAllOnTargetTowardsTheMiddle) {
    const Aims a = Draw(3000);
    EXPECT_EQ(a.off, 0);
    EXPECT_NEAR(a.depth, robot::kOpening.depth, 1e-4f);
    // The robot's swing adds up to 0.3 to the side.
    EXPECT_LE(a.mostSide, robot::kOpening.sideTo + 0.3f + 1e-4f);
}

// Each case ends the opening by a different route, and the aims must then show the level's own
// miss rate, depth and least sideways distance.
TEST_F(OpeningMatch, TheLevelsOwnPlayOnceTheOpeningIsOver) {
    const robot::Strength& level = robot::StrengthOf(robot::kDefault);
    struct Case {
        const char* when;
        std::function<void()> set;
    };
    // The first case has 2 + 4 = 6 points, the full share by points. The second has no points at
    // all, so the game already won must be what ends the opening.
    const Case cases[] = {
        {"six points into the first game",
         [] {
             Constant::player_score = 2;
             Constant::opp_score = 4;
         }},
        {"the second game's first point", [] { Constant::oppwin_set = 1; }},
        {"ten returns into the first rally", [this] { ball->robotReturns = 10; }},
        {"an online match against the robot", [] { Constant::_isLive = true; }},
    };
    for (const Case& c : cases) {
        // Puts back whatever the previous case changed, so that each case has only its own reason
        // for the opening to be over.
        Constant::player_score = Constant::opp_score = Constant::oppwin_set = 0;
        Constant::_isLive = false;
        ball->robotReturns = 0;
        c.set();
        const Aims a = Draw(3000);
        // With 3000 draws the standard error of a rate is at most about 0.009, so 0.02 leaves room
        // for chance, and the seed makes the draws repeatable.
        EXPECT_NEAR(a.off / double(a.n), level.offTargetPercent / 100.0, 0.02) << c.when;
        EXPECT_NEAR(a.depth, level.depth, 1e-4f) << c.when;
        // The swing can also pull an aim up to 0.3 back towards the middle, so the lower bound
        // gives way by that much.
        EXPECT_GE(a.leastSide, level.sideFrom - 0.3f - 1e-4f) << c.when;
    }
    Constant::_isLive = false;
}

TEST_F(OpeningMatch, ItsFirstReturnsAreLoopedHigherThanTheLevelsReturns) {
    // A rally ball that has bounced once on the robot's half, at its racket.
    auto launchElevation = [&](int returns) {
        // The racket stands 0.3 from where the ball is made, so the strike can happen in the
        // single call below without running any frames.
        rig.controller().Opp_user->setPosition({-6, 2.1f, 0});
        auto b = rig.NewBall({-6.3f, 2.2f, 0});
        b->robotReturns = returns;
        Constant::Game_start = true;
        Constant::game_stop = false;
        // Set on each launch because the strike hands the turn to the player; without it the
        // second launch would not begin on the robot's turn.
        Constant::turn = Turn::Opp_turn;
        Constant::First_Hit = Constant::first_serve_success = false;
        Constant::oSide_pitch_counter = 0;
        Constant::sSide_pitch_counter = 1;
        // The same seed before both launches gives them the same random choices, leaving the
        // return count as the difference between them.
        engine::Random::Seed(3);
        b->BallHitandMovement();
        EXPECT_EQ(Constant::turn, Turn::Player_turn);  // struck
        EXPECT_EQ(b->robotReturns, returns + 1);
        const Vec3 v = b->velocity();
        // Angle above the horizontal in degrees, from the upward speed against the speed along the
        // floor: 5 up with 3 and 4 across gives 45.
        return std::atan2(v.y, std::hypot(v.x, v.z)) * 180 / 3.14159265f;
    };
    const float opening = launchElevation(0);
    const float level = launchElevation(robot::kOpeningReturns);
    // Six degrees steeper against three flatter, up to the net's room.
    EXPECT_GT(opening, level + 5) << opening << " against " << level;
}

}  // namespace
