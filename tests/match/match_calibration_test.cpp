// The court's calibration: over many seeded rallies the robot's on-target
// returns land on the local half, its off-target returns mostly miss, every
// straight local serve is good, and no ball goes through the net or the
// table even three times faster than the fastest stroke the game makes.
#include <gtest/gtest.h>

#include <cmath>

#include "match/BasicStuff.h"
#include "match/ShotRules.h"
#include "match/SwipeDetection.h"
#include "match_rig.h"

namespace {

using engine::Vec3;
using match_test::MatchRig;
using match_test::RigOptions;
using match_test::StandInPlayer;
using match_test::StrokeObserver;
using Landing = StrokeObserver::Landing;

TEST(Calibration, RobotReturnsLandWhereTheyAreAimed) {
    int onTarget = 0, onTargetIn = 0, offTarget = 0, offTargetOut = 0;
    for (std::uint64_t seed = 1; seed <= 8; ++seed) {
        MatchRig rig(RigOptions{.games = 3, .localServesFirst = seed % 2 == 0, .seed = seed});
        StandInPlayer player(seed);
        StrokeObserver observer;
        ASSERT_TRUE(rig.RunUntil([] { return Constant::game_stop; }, 5000, 0.1f));
        for (const StrokeObserver::Stroke& s : observer.strokes) {
            if (s.striker != Turn::Opp_turn || s.serve || s.landing == Landing::Pending) continue;
            if (s.offTarget) {
                ++offTarget;
                offTargetOut += s.landing != Landing::ReceiverHalf;
            } else {
                ++onTarget;
                onTargetIn += s.landing == Landing::ReceiverHalf;
            }
        }
    }
    ASSERT_GE(onTarget, 100);
    ASSERT_GE(offTarget, 100);
    EXPECT_GE(onTargetIn, 0.95 * onTarget) << onTargetIn << " of " << onTarget;
    EXPECT_GE(offTargetOut, 0.5 * offTarget) << offTargetOut << " of " << offTarget;
}

// A local serve struck straight from the serve position at sideways
// position z; true when it bounced on the local half and then on the far
// half, inside the table.
class Serve : public ::testing::Test {
  protected:
    MatchRig rig{RigOptions{.mode = GameMode::Online}};  // the controller idles

    bool StraightServeIsGood(float z) {
        auto ball = rig.NewBall({5.5f, 2.1f, z});
        Constant::RestoreInitialValues();
        Constant::Game_start = Constant::First_Hit = Constant::receive_Firsthit = true;
        Constant::turn = Constant::service_turn = Turn::Player_turn;
        Constant::able_to_service = Constant::Swipe_detect = true;
        Constant::SwipeDirection = {-1.2f, 0, 0};
        rig.controller().Current_user->setPosition({5.8f, 2.1f, z});
        rig.controller().ballfalldown = false;
        for (int step = 0; step < 400; ++step) {
            rig.Step();
            if (rig.controller().ballfalldown) return false;
            if (Constant::sSide_pitch_counter >= 1) return Constant::oSide_pitch_counter == 1;
        }
        return false;
    }
};

// The ball waits at (5.5, 2.1, 0) and follows the racket sideways, as far as
// the racket goes while the serve is prepared; the same straight swipe plays
// a good serve from anywhere there, beside the centre line as on it.
TEST_F(Serve, EveryStraightServeFromTheServePositionIsGood) {
    const float side = SwipeDetection::kServeSide * SwipeDetection::kSideGain;
    for (std::uint64_t seed = 1; seed <= 3; ++seed) {
        engine::Random::Seed(seed);
        for (float z = -side; z <= side + 1e-4f; z += side / 10)
            EXPECT_TRUE(StraightServeIsGood(z)) << "z " << z << " seed " << seed;
    }
}

// The fastest launch the game makes: every stroke the two players can make
// from their reach windows (with the serve's speed-up after its bounce).
float FastestLaunch() {
    const float g = BasicStuff::kDefaultGravity;
    float fastest = 0;
    auto consider = [&](Vec3 from, Vec3 aim, float angle, float factor = 1) {
        const Vec3 v = BasicStuff::GetDirectionVector(aim - from, angle, g);
        fastest = std::max(fastest, v.magnitude() * factor);
    };
    for (float y : {1.41f, 2.0f, 2.99f}) {
        const float angle = y > 2.5f ? 17 : (y > 1.7f ? 21 : 33);
        for (float z : {-3.f, 0.f, 3.f}) {
            for (float x : {0.f, 4.5f, 9.f}) {
                // local strokes towards (-4, 1.4, z +- 2.5)
                for (float dz : {-2.5f, 0.f, 2.5f})
                    consider({x, y, z}, {-4 - x, 1.4f, z + dz}, angle);
                consider({x, y, z}, {-20 - x, 1.4f, z}, angle);  // the longest aim
            }
            for (float x : {-0.5f, -6.f, -12.5f}) {
                for (float X : {1.f, 4.f, 5.f})
                    for (float Z : {-3.7f, 0.f, 3.7f}) consider({x, y, z}, {X, 1.4f, Z}, angle);
            }
        }
    }
    // serves, sped up 1.7 times after their first bounce
    consider({5.5f, 2.1f, 1.8f}, {2.5f, 1.4f, 1.8f}, shots::kServeAngle, 1.7f);
    consider({-5.5f, 2.1f, 3.f}, {-2.5f, 1.4f, 0.5f}, shots::kServeAngle, 1.7f);
    return fastest;
}

class Tunnelling : public ::testing::Test {
  protected:
    MatchRig rig{RigOptions{.mode = GameMode::Online}};
    const MatchSettings& court = rig.objects().settings();
    const float speed = 3 * FastestLaunch();

    std::unique_ptr<Ball> Launch(Vec3 from, Vec3 direction) {
        auto ball = rig.NewBall(from);
        ball->SetBallKinematic(false);
        ball->SetVelocity(direction.normalized() * speed);
        return ball;
    }
};

TEST_F(Tunnelling, TheFastestStrokesAreRealistic) {
    EXPECT_GT(speed, 3 * 12.f);
    EXPECT_LT(speed, 3 * 40.f);
}

TEST_F(Tunnelling, NoBallPassesThroughTheNet) {
    const float r = court.ballRadius;
    const float low = court.tableTop + r + 0.02f;
    const float high = court.tableTop + court.netHeight - r - 0.05f;
    for (float y = low; y <= high; y += (high - low) / 4) {
        for (float z : {-2.5f, 0.f, 1.3f}) {
            for (float dy : {-0.04f, 0.f, 0.04f}) {
                for (Vec3 from : {Vec3{1.0f, y, z}, Vec3{-1.0f, y, z}}) {
                    const float side = from.x > 0 ? 1.f : -1.f;
                    auto ball = Launch(from, {-side, dy, 0.02f});
                    for (int step = 0; step < 30; ++step) {
                        rig.Step();
                        ASSERT_GT(ball->position().x * side, 0)
                            << "through the net from (" << from.x << ", " << y << ", " << z << ")";
                    }
                }
            }
        }
    }
}

TEST_F(Tunnelling, NoBallPassesThroughTheTable) {
    const float r = court.ballRadius;
    for (float x : {-4.4f, -2.f, 0.7f, 3.f, 4.4f}) {
        for (float z : {-2.3f, 0.f, 2.3f}) {
            for (Vec3 dir : {Vec3{0, -1, 0}, Vec3{0.3f, -1, 0.2f}, Vec3{-0.25f, -1, -0.3f}}) {
                auto ball = Launch({x, court.tableTop + 1.2f, z}, dir);
                for (int step = 0; step < 30; ++step) {
                    rig.Step();
                    const Vec3 p = ball->position();
                    if (court.OnTable(p)) {
                        ASSERT_GE(p.y, court.tableTop + r - 1e-3f)
                            << "through the table at (" << x << ", " << z << ")";
                    }
                }
            }
        }
    }
}

}  // namespace
