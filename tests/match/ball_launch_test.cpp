// The launch of a stroke: the ballistic velocity for an aim displacement,
// the launch angle of each height class, and the aim of the local stroke.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/Log.h"
#include "engine/Random.h"
#include "match/BasicStuff.h"
#include "match/Constant.h"
#include "match/MatchSettings.h"
#include "match/TennisBallHitSelection.h"
#include "match_rig.h"

namespace {

using engine::Vec3;

constexpr float kG = 9.81f;

// Height of a ball launched with v after covering the horizontal distance
// `dist` under gravity g (no drag).
float HeightAfter(Vec3 v, float dist, float g) {
    const float vh = std::hypot(v.x, v.z);
    const float t = dist / vh;
    return v.y * t - g * t * t / 2;
}

struct LaunchCase {
    Vec3 D;
    float angle;
};

// Aims from every corner of the reach windows: serves (30 degrees) to the
// server's own half, rally strokes at every height class to the far half,
// and the robot's aims at x = 1, 4 and 5.
constexpr LaunchCase kLaunches[] = {
    {{-3.0f, -0.7f, 0.0f}, 30},  {{-3.4f, -0.9f, 0.6f}, 30},  {{3.0f, -0.7f, -0.4f}, 30},
    {{-11.5f, -0.7f, 0.0f}, 21}, {{-13.0f, -1.5f, 2.4f}, 17}, {{-4.5f, -0.2f, 0.0f}, 35},
    {{-9.0f, -0.4f, -1.5f}, 33}, {{-6.0f, -1.1f, 1.0f}, 27},  {{11.5f, -0.7f, 1.5f}, 21},
    {{16.5f, -1.5f, 3.5f}, 17},  {{6.5f, -0.5f, -3.5f}, 34},  {{9.5f, -0.3f, 0.2f}, 19},
    {{-2.0f, -1.55f, 0.1f}, 17}, {{-0.8f, -1.5f, 0.0f}, 17},  {{-12.0f, 0.5f, 0.0f}, 20},
};

TEST(BallLaunch, ReachesTheAimHeightOverTheAimedDisplacement) {
    for (const LaunchCase& c : kLaunches) {
        SCOPED_TRACE(testing::Message()
                     << "D (" << c.D.x << ", " << c.D.y << ", " << c.D.z << ") at " << c.angle);
        const Vec3 v = BasicStuff::GetDirectionVector(c.D, c.angle, kG);
        ASSERT_TRUE(v.finite());
        const float dist = std::hypot(c.D.x, c.D.z);
        EXPECT_NEAR(HeightAfter(v, dist, kG), c.D.y, 1e-3f * dist);
        // Towards the aim point's horizontal direction, at the asked elevation.
        EXPECT_NEAR(v.x * c.D.z - v.z * c.D.x, 0, 1e-3f * v.magnitude() * dist);
        EXPECT_GT(v.x * c.D.x + v.z * c.D.z, 0);
        const float elevation = std::atan2(v.y, std::hypot(v.x, v.z)) * engine::kRad2Deg;
        EXPECT_NEAR(elevation, c.angle, 0.01f);
    }
}

TEST(BallLaunch, UsesTheGravityItIsGiven) {
    const Vec3 D{-11.5f, -0.7f, 0.5f};
    for (float g : {4.9f, 9.81f, 20.f}) {
        const Vec3 v = BasicStuff::GetDirectionVector(D, 21, g);
        EXPECT_NEAR(HeightAfter(v, std::hypot(D.x, D.z), g), D.y, 1e-3f);
    }
}

TEST(BallLaunch, AnAimAboveTheLaunchLineRaisesTheAngleAndSaysSo) {
    // 1.5 up over 2 along: out of reach at 17 and at 36 degrees, reached at 37.
    const Vec3 D{-2, 1.5f, 0};
    engine::log::Capture capture;
    const Vec3 v = BasicStuff::GetDirectionVector(D, 17, kG);
    ASSERT_TRUE(v.finite());
    ASSERT_GT(v.magnitude(), 0);
    const float elevation = std::atan2(v.y, std::hypot(v.x, v.z)) * engine::kRad2Deg;
    EXPECT_GE(elevation, 37.f - 0.01f);
    EXPECT_LT(elevation, 38.f);
    EXPECT_NEAR(HeightAfter(v, 2, kG), 1.5f, 1e-3f);
    EXPECT_TRUE(capture.Contains("out of reach at 17"));
}

TEST(BallLaunch, DegenerateAndBadInputNeverGiveNaN) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Bad {
        Vec3 D;
        float angle;
        float g;
    };
    const Bad cases[] = {
        {{0, -0.7f, 0}, 30, kG},  // straight down
        {{0, 2, 0}, 30, kG},      // straight up
        {{nan, 0, 0}, 30, kG},
        {{-3, inf, 0}, 30, kG},
        {{-3, -0.7f, 0}, nan, kG},
        {{-3, -0.7f, 0}, 30, 0},
        {{-3, -0.7f, 0}, 30, -9.81f},
        {{-1, 50, 0}, 30, kG},  // out of reach even at the steepest angle
    };
    engine::log::Capture capture;
    for (const Bad& c : cases) {
        const Vec3 v = BasicStuff::GetDirectionVector(c.D, c.angle, c.g);
        EXPECT_TRUE(v.finite());
        EXPECT_EQ(v, Vec3{});
    }
    EXPECT_GE(capture.lines().size(), std::size(cases));
}

struct AngleCase {
    BallAngle angle;
    float min, max;
};

TEST(BallLaunch, ThrowAngleFollowsTheHeightClassAndServesLeaveAt30) {
    const AngleCase cases[] = {
        {BallAngle::VERYLOW, 33, 35}, {BallAngle::LOW, 27, 30},      {BallAngle::MEDIUM, 21, 22},
        {BallAngle::HIGH, 18, 20},    {BallAngle::VERYHIGH, 17, 18},
    };
    Constant::RestoreInitialValues();
    engine::Random::Seed(11);
    for (const AngleCase& c : cases) {
        Constant::_shotangle = static_cast<int>(c.angle);
        Constant::First_Hit = false;
        float lo = 90, hi = 0;
        for (int i = 0; i < 400; ++i) {
            const float a = TennisBallHitSelection::GetBallThrowAngle();
            lo = std::min(lo, a);
            hi = std::max(hi, a);
        }
        EXPECT_GE(lo, c.min);
        EXPECT_LE(hi, c.max);
        EXPECT_LT(lo, c.min + 0.1f * (c.max - c.min));  // the whole range is used
        EXPECT_GT(hi, c.max - 0.1f * (c.max - c.min));
        Constant::First_Hit = true;
        EXPECT_EQ(TennisBallHitSelection::GetBallThrowAngle(), 30.f);
    }
    Constant::RestoreInitialValues();
}

// ---- the aim of the local stroke, on a ball in the match scene --------------

class LocalAim : public ::testing::Test {
  protected:
    match_test::MatchRig rig{match_test::RigOptions{.build = false}};
    std::unique_ptr<MatchScene> scene = std::make_unique<MatchScene>();
    std::unique_ptr<Ball> ball;

    Ball& BallAt(Vec3 p) {
        ball = std::make_unique<Ball>(*scene, p);
        return *ball;
    }
};

struct AimCase {
    Vec3 ball;
    Vec3 swipe;
    bool serve;
    bool swing;
    float swingSpeed;
    Vec3 D;       // expected aim displacement
    Vec3 target;  // expected BalltargetLocation
};

TEST_F(LocalAim, AimDisplacementAndWhereTheOpponentGoes) {
    // d is the distance to (2.5, 1.4, 0) for the serve (at most 3.5), else to (-4, 1.4, 0).
    const float dServe = std::sqrt(9.f + 0.49f);    // from (5.5, 2.1, 0)
    const float dRally = std::sqrt(121.f + 0.49f);  // from (7, 2.1, 0)
    const AimCase cases[] = {
        // straight serve
        {{5.5f, 2.1f, 0},
         {-1.2f, 0, 0},
         true,
         false,
         0,
         {-dServe, -0.7f, 0},
         {5.5f - (dServe + 9) * dServe / std::hypot(dServe, 0.7f), 2.1f, 0}},
        // a serve from far back is held to 3.5
        {{8.5f, 2.1f, 0}, {-1, 0, 0}, true, false, 0, {-3.5f, -0.7f, 0}, {}},
        // straight rally stroke
        {{7, 2.1f, 0}, {-1.2f, 0, 0}, false, false, 0, {-dRally, -0.7f, 0}, {}},
        // swing moves the aim sideways by SwingSpeed / 10
        {{7, 2.1f, 0}, {-1.2f, 0, 0}, false, true, 3, {-dRally, -0.7f, 0.3f}, {}},
        // a swipe pointing back is turned round
        {{7, 2.1f, 0}, {1.2f, 0, 0}, false, false, 0, {-dRally, -0.7f, 0}, {}},
        // more than 2.5 to the side is straightened
        {{7, 2.1f, 1}, {-1.2f, 0, -0.5f}, false, false, 0, {0, -0.7f, 0}, {}},
        // no direction at all: straight ahead
        {{7, 2.1f, 0}, {0, 0, 0}, false, false, 0, {-dRally, -0.7f, 0}, {}},
    };
    for (const AimCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "ball (" << c.ball.x << ", " << c.ball.z << ") swipe ("
                                        << c.swipe.x << ", " << c.swipe.z << ")");
        Ball& b = BallAt(c.ball);
        Constant::First_Hit = c.serve;
        b.PlayerSwing = c.swing;
        b.SwingSpeed = c.swingSpeed;
        const Vec3 D = b.SetTheDirection(c.swipe);
        if (c.D.x != 0) {
            EXPECT_NEAR(D.x, c.D.x, 1e-3f);
        }
        EXPECT_NEAR(D.y, c.D.y, 1e-4f);
        EXPECT_NEAR(D.z, c.D.z, 1e-3f);
        EXPECT_EQ(Constant::BalltargetLocation.y, 2.1f);
        if (c.target.x != 0) {
            EXPECT_NEAR(Constant::BalltargetLocation.x, c.target.x, 1e-3f);
        }
    }
}

TEST_F(LocalAim, AServeIsAlwaysLaunchedAt30WithinItsLimit) {
    for (float z : {-1.8f, -0.9f, 0.f, 1.2f, 1.8f}) {
        Ball& b = BallAt({5.5f, 2.1f, z});
        Constant::First_Hit = true;
        const float d = b.SetTheDistancePlayer();
        EXPECT_LE(d, 3.5f);
        const Vec3 D = b.SetTheDirection({-1.2f, 0, 0});
        const Vec3 v = TennisBallHitSelection::GetBallVelocity(D);
        EXPECT_NEAR(std::atan2(v.y, std::hypot(v.x, v.z)) * engine::kRad2Deg, 30, 0.01f);
        EXPECT_NEAR(HeightAfter(v, std::hypot(D.x, D.z), TennisBallHitSelection::Gravity()), D.y,
                    1e-3f);
    }
}

}  // namespace
