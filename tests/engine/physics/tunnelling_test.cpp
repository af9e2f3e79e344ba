// However fast the ball flies, it never passes through the net, the table or
// the floor. The fastest stroke is about 30 m/s; these shots fly at 100 m/s
// with the game's step of 0.02 s, so one step covers 2 m: two hundred times
// the net's thickness.

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "TestCourt.h"

namespace engine::physics {
namespace {

using testing::kBallRadius;
using testing::kNetHalfThickness;
using testing::kStep;
using testing::kTableTop;

constexpr float kSpeed = 100;

struct Shot {
    Vec3 from;
    Vec3 target;
};

void PrintTo(const Shot& s, std::ostream* os) {
    *os << "from (" << s.from.x << ", " << s.from.y << ", " << s.from.z << ") to (" << s.target.x
        << ", " << s.target.y << ", " << s.target.z << ")";
}

class NetTunnelling : public ::testing::TestWithParam<Shot> {};

TEST_P(NetTunnelling, BallStaysOnItsSideOfTheNet) {
    const Shot& shot = GetParam();
    testing::Court court;
    Vec3 v = (shot.target - shot.from).normalized() * kSpeed;
    BodyId ball = court.world.AddSphere(testing::Ball(shot.from, v));
    testing::Recorder recorder;
    recorder.Attach(court.world, ball);
    float side = shot.from.x > 0 ? 1.f : -1.f;
    for (int i = 0; i < 30; ++i) {
        court.world.Step(kStep);
        Vec3 p = court.world.body(ball)->position();
        ASSERT_GE(p.x * side, kNetHalfThickness + kBallRadius - 1e-3f) << "step " << i;
        ASSERT_TRUE(p.finite());
    }
    EXPECT_EQ(recorder.Count(testing::Recorded::Enter, "net"), 1);
}

// From both halves, high and low, straight and at steep angles across the
// table, aimed at points all over the net's face.
INSTANTIATE_TEST_SUITE_P(
    Shots, NetTunnelling,
    ::testing::Values(Shot{{3, 1.25f, 0}, {0, 1.25f, 0}}, Shot{{-3, 1.25f, 0}, {0, 1.25f, 0}},
                      Shot{{3, 1.1f, -2}, {0, 1.2f, 2}}, Shot{{3, 4, 0}, {0, 1.1f, 0}},
                      Shot{{0.5f, 3, 0}, {0, 1.3f, 0.1f}},
                      Shot{{1, 1.05f, 2.4f}, {0, 1.05f, -2.4f}},
                      Shot{{-0.2f, 1.4f, -2}, {0, 1.4f, 2.5f}}, Shot{{-6, 2.5f, 1}, {0, 1.45f, -1}},
                      Shot{{8, 2.6f, 0.5f}, {0, 1.2f, 0}}, Shot{{-8, 2.1f, 3}, {0, 1.15f, -2.7f}},
                      Shot{{0.05f, 1.3f, -3}, {0, 1.3f, 2}}, Shot{{4, 1.02f, 0}, {0, 1.3f, 0}}));

struct Fall {
    const char* what;
    Vec3 from;
    Vec3 direction;
    float surface;  // the height the ball's bottom must never go below
};

void PrintTo(const Fall& f, std::ostream* os) {
    *os << f.what;
}

class SurfaceTunnelling : public ::testing::TestWithParam<Fall> {};

TEST_P(SurfaceTunnelling, BallNeverSinksBelowTheSurface) {
    const Fall& fall = GetParam();
    testing::Court court;
    BodyId ball =
        court.world.AddSphere(testing::Ball(fall.from, fall.direction.normalized() * kSpeed));
    for (int i = 0; i < 50; ++i) {
        court.world.Step(kStep);
        Vec3 p = court.world.body(ball)->position();
        bool overTable = std::fabs(p.x) < 5 && std::fabs(p.z) < 2.5f;
        if (fall.surface > 0 && !overTable) break;  // bounced off the table's side
        ASSERT_GE(p.y - kBallRadius, fall.surface - 1e-3f) << "step " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Falls, SurfaceTunnelling,
    ::testing::Values(Fall{"table straight down", {2, 2.5f, 0}, {0, -1, 0}, kTableTop},
                      Fall{"table steep", {3, 2.5f, 1}, {-0.3f, -1, -0.2f}, kTableTop},
                      Fall{"table shallow", {4.5f, 1.3f, 0}, {-1, -0.05f, 0}, kTableTop},
                      Fall{"table near its edge", {4.95f, 2, 2.45f}, {0, -1, 0}, kTableTop},
                      Fall{"table far half", {-2, 2, -1}, {0.2f, -1, 0.5f}, kTableTop},
                      Fall{"floor straight down", {8, 3, 0}, {0, -1, 0}, 0},
                      Fall{"floor slanting", {9, 4, 4}, {1, -1, 1}, 0},
                      Fall{"floor grazing", {7, 0.5f, -4}, {1, -0.01f, 0}, 0}));

TEST(Tunnelling, ThinBoxHeldAtEveryOrientation) {
    // A racket-thin box turned in steps about two axes, hit dead centre at
    // 100 m/s: the ball always comes back on the side it came from.
    for (int yaw = 0; yaw < 180; yaw += 15) {
        for (int tilt = -60; tilt <= 60; tilt += 30) {
            World world;
            world.SetGravity({});
            Quat q =
                Quat::AngleAxis(float(yaw), Vec3::up()) * Quat::AngleAxis(float(tilt), {0, 0, 1});
            ColliderId plate =
                world.AddBox(testing::Box("plate", {0, 0, 0}, {0.005f, 0.5f, 0.5f}, {0.9f, 0}, q));
            Vec3 normal = q * Vec3{1, 0, 0};
            Vec3 from = normal * 1.5f;
            BodyId ball = world.AddSphere(testing::Ball(from, normal * -kSpeed));
            for (int i = 0; i < 5; ++i) world.Step(kStep);
            float side = Dot(world.body(ball)->position(), normal);
            EXPECT_GT(side, 0) << "yaw " << yaw << " tilt " << tilt;
            EXPECT_TRUE(world.body(ball)->IsTouching(plate) || side > 0.1f);
        }
    }
}

}  // namespace
}  // namespace engine::physics
