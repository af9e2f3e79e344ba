// How a body moves: gravity, drag, bounces with restitution and friction.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "TestCourt.h"
#include "engine/physics/World.h"

namespace engine::physics {
namespace {

using testing::Box;
using testing::kBallRadius;
using testing::kStep;
using testing::Plane;

// Drops the ball with its underside 0.3 above the plane and follows it up to the second bounce,
// keeping the highest point in between.
TEST(Motion, DropFromThirtyCentimetresRisesAboutTwentyThree) {
    World world;
    world.AddPlane(Plane("Plane", {}, {0, 1, 0}, {0.88f, 0}));
    BodyId ball = world.AddSphere(testing::Ball({0, 0.3f + kBallRadius, 0}, {}, 0.88f));
    bool bounced = false;
    float highest = 0;
    for (int i = 0; i < 100; ++i) {
        float before = world.body(ball)->velocity().y;
        world.Step(kStep);
        float after = world.body(ball)->velocity().y;
        // A change from falling to rising within one step marks a bounce.
        if (before < 0 && after > 0) {
            if (bounced) break;  // the second bounce
            bounced = true;
        }
        // Measures the underside, like the drop height. Sampling each 0.02 s misses the peak by at
        // most 0.01 s, or 0.5 x 9.81 x 0.01^2 = 0.0005, well within the tolerance.
        if (bounced) highest = std::max(highest, world.body(ball)->position().y - kBallRadius);
    }
    ASSERT_TRUE(bounced);
    // 0.3 x 0.88^2 = 0.232
    EXPECT_NEAR(highest, 0.232f, 0.003f);
}

TEST(Motion, FreeFlightFollowsTheParabola) {
    World world;
    BodyId ball = world.AddSphere(testing::Ball({0, 10, 0}, {3, 4, 0}));
    for (int i = 0; i < 50; ++i) world.Step(kStep);
    float t = 50 * kStep;
    Vec3 p = world.body(ball)->position();
    EXPECT_NEAR(p.x, 3 * t, 1e-4f);
    // At t = 1 this is 10 + 4 - 4.905 = 9.095. Moving with the velocity from the end of each step
    // would land about 0.098 lower, so the tolerance demands a move that includes the half g t^2
    // term.
    EXPECT_NEAR(p.y, 10 + 4 * t - 0.5f * 9.81f * t * t, 1e-3f);
    EXPECT_NEAR(world.body(ball)->velocity().y, 4 - 9.81f * t, 1e-4f);
}

TEST(Motion, GravityIsSettableAndPerBody) {
    World world;
    world.SetGravity({0, -20, 0});
    BodyId falling = world.AddSphere(testing::Ball({0, 10, 0}));
    SphereDesc floating = testing::Ball({5, 10, 0});
    floating.useGravity = false;
    BodyId still = world.AddSphere(floating);
    world.Step(kStep);
    // One step of the new gravity gives -20 x 0.02 = -0.4.
    EXPECT_NEAR(world.body(falling)->velocity().y, -20 * kStep, 1e-6f);
    EXPECT_EQ(world.body(still)->velocity(), Vec3{});
    EXPECT_EQ(world.body(still)->position(), (Vec3{5, 10, 0}));
}

struct DragCase {
    float drag;
    int steps;
    float expectedSpeed;
};

class DragTest : public ::testing::TestWithParam<DragCase> {};

TEST_P(DragTest, VelocityShrinksByOneMinusDragTimesStep) {
    const DragCase& c = GetParam();
    World world;
    SphereDesc desc = testing::Ball({0, 5, 0}, {10, 0, 0});
    desc.useGravity = false;
    desc.drag = c.drag;
    BodyId ball = world.AddSphere(desc);
    for (int i = 0; i < c.steps; ++i) world.Step(kStep);
    EXPECT_NEAR(world.body(ball)->velocity().x, c.expectedSpeed, 1e-4f);
    EXPECT_GE(world.body(ball)->velocity().x, 0);
}

// The negative drag must leave the speed at 10, so it counts as no drag and never accelerates the
// body. Drag 5 gives 0.9 per step, so three steps end at 7.29.
INSTANTIATE_TEST_SUITE_P(Cases, DragTest,
                         ::testing::Values(DragCase{0, 5, 10}, DragCase{0.5f, 1, 9.9f},
                                           DragCase{0.5f, 10, 10 * std::pow(0.99f, 10.f)},
                                           DragCase{5, 3, 10 * std::pow(0.9f, 3.f)},
                                           // drag x dt beyond 1 stops the body, never reverses it
                                           DragCase{100, 1, 0}, DragCase{-3, 2, 10}));

TEST(Motion, DragAppliesBeforeTheMove) {
    World world;
    SphereDesc desc = testing::Ball({0, 5, 0}, {10, 0, 0});
    desc.useGravity = false;
    desc.drag = 100;
    BodyId ball = world.AddSphere(desc);
    world.Step(kStep);
    // Drag x step is 2, which stops the body. If the move came first, the ball would already be at
    // x = 0.2.
    EXPECT_EQ(world.body(ball)->position(), (Vec3{0, 5, 0}));
}

struct BounceCase {
    float ballBounciness, surfaceBounciness;
    float approach;
    float expectedRebound;
};

class RestitutionTest : public ::testing::TestWithParam<BounceCase> {};

// The two bounciness values are averaged: 1 and 0.5 give 0.75, so an approach at 4 returns at 3.
TEST_P(RestitutionTest, ReboundIsAverageBouncinessTimesApproach) {
    const BounceCase& c = GetParam();
    World world;
    world.AddPlane(Plane("Plane", {}, {0, 1, 0}, {c.surfaceBounciness, 0}));
    // The gap is only 0.001, and even the slowest case covers 0.4 x 0.02 = 0.008, so the touch
    // falls within the single step. Without gravity the speed at the touch is exactly the approach
    // speed.
    SphereDesc desc =
        testing::Ball({0, kBallRadius + 0.001f, 0}, {0, -c.approach, 0}, c.ballBounciness);
    desc.useGravity = false;
    BodyId ball = world.AddSphere(desc);
    world.Step(kStep);
    EXPECT_NEAR(world.body(ball)->velocity().y, c.expectedRebound, 1e-4f);
    // The ball must also end outside the plane, even in the cases without a rebound.
    EXPECT_GE(world.body(ball)->position().y, kBallRadius);
}

INSTANTIATE_TEST_SUITE_P(Cases, RestitutionTest,
                         ::testing::Values(BounceCase{0.88f, 0.88f, 5, 4.4f},
                                           BounceCase{1, 0.5f, 4, 3}, BounceCase{1, 1, 2, 2},
                                           BounceCase{0, 0, 5, 0},
                                           // below the bounce threshold (0.5) nothing bounces
                                           BounceCase{1, 1, 0.4f, 0}));

// Friction 0.1 may take 0.1 x 6 = 0.6 from the sliding speed of 3 and leaves 2.4. Friction 1 could
// take 6, but it stops at the 3 there is and never reverses the motion.
TEST(Motion, FrictionTakesAtMostMuTimesTheNormalImpulse) {
    struct Case {
        float friction;
        float along;
        float expectedAlong;
    };
    // approach 4, e = 0.5: impulse (1 + 0.5) x 4 = 6 per unit mass.
    for (Case c : {Case{0, 3, 3}, Case{0.1f, 3, 2.4f}, Case{0.4f, 3, 0.6f}, Case{1, 3, 0}}) {
        World world;
        world.AddPlane(Plane("Plane", {}, {0, 1, 0}, {0.5f, c.friction}));
        SphereDesc desc = testing::Ball({0, kBallRadius + 0.001f, 0}, {c.along, -4, 0}, 0.5f);
        // Ball and plane get the same friction, so averaging them gives that value.
        desc.material.friction = c.friction;
        desc.useGravity = false;
        BodyId ball = world.AddSphere(desc);
        world.Step(kStep);
        Vec3 v = world.body(ball)->velocity();
        EXPECT_NEAR(v.x, c.expectedAlong, 1e-4f) << "friction " << c.friction;
        // Friction acts along the surface only, so the rebound is 0.5 x 4 = 2 in each case.
        EXPECT_NEAR(v.y, 2, 1e-4f);
    }
}

TEST(Motion, BallComesToRestOnTheTableAndStaysThere) {
    testing::Court court;
    BodyId ball = court.world.AddSphere(testing::Ball({2, 1.5f, 0.5f}));
    for (int i = 0; i < 400; ++i) court.world.Step(kStep);
    const SphereBody* b = court.world.body(ball);
    EXPECT_NEAR(b->position().y, testing::kTableTop + kBallRadius, 1e-3f);
    EXPECT_LT(b->velocity().magnitude(), 1e-3f);
    // Another 2 s after settling would reveal a ball that slowly sinks or creeps upwards.
    for (int i = 0; i < 100; ++i) court.world.Step(kStep);
    EXPECT_NEAR(b->position().y, testing::kTableTop + kBallRadius, 1e-3f);
    EXPECT_TRUE(b->IsTouching(court.table));
}

// The ball starts 0.0001 above the table and slides without friction, so it keeps its speed of 2
// past the end. The 6 s also cover the fall and the bounces on the floor.
TEST(Motion, RollsOffTheTableEdgeOntoTheFloor) {
    testing::Court court;
    court.world.collider(court.table)->SetMaterial({0.88f, 0});
    SphereDesc desc = testing::Ball({4.5f, testing::kTableTop + kBallRadius + 1e-4f, 0}, {2, 0, 0});
    desc.material.friction = 0;
    BodyId ball = court.world.AddSphere(desc);
    for (int i = 0; i < 300; ++i) court.world.Step(kStep);
    Vec3 p = court.world.body(ball)->position();
    EXPECT_GT(p.x, 5);
    EXPECT_NEAR(p.y, kBallRadius, 2e-3f);
}

TEST(Motion, TiltedRacketSendsTheBallSideways) {
    World world;
    world.SetGravity({});
    // The racket face turned 45 degrees about y: a ball flying along -x
    // leaves along +z or -z, never back through the racket.
    world.AddBox(
        Box("Racket", {0, 2, 0}, {0.02f, 0.3f, 0.3f}, {1, 0}, Quat::AngleAxis(45, Vec3::up())));
    SphereDesc desc = testing::Ball({2, 2, 0}, {-10, 0, 0}, 1);
    desc.material.friction = 0;
    BodyId ball = world.AddSphere(desc);
    for (int i = 0; i < 20; ++i) world.Step(kStep);
    Vec3 v = world.body(ball)->velocity();
    // Full bounciness without friction mirrors the velocity, and at 45 degrees all of the speed of
    // 10 goes from x into z. The sign depends on which way the face is turned, so only the size is
    // checked.
    EXPECT_NEAR(std::fabs(v.z), 10, 1e-2f);
    EXPECT_NEAR(v.x, 0, 1e-2f);
    // A positive x means that the ball stayed on the side it came from.
    EXPECT_GT(world.body(ball)->position().x, 0);
}

// The racket is placed so that the ball's centre lies inside it, 0.01 from one face and 0.03 from
// the other. The next step has to resolve the overlap although the ball has no speed of its own.
TEST(Motion, RacketMovedOntoTheBallPushesItOut) {
    testing::Court court;
    BodyId ball = court.world.AddSphere(testing::Ball({7.5f, 3, 0}));
    // Without gravity, only the push can move the ball.
    court.world.body(ball)->SetUseGravity(false);
    court.world.collider(court.racket)->SetPosition({7.51f, 3, 0});
    court.world.Step(kStep);
    Vec3 p = court.world.body(ball)->position();
    // pushed out through the nearer face (-x side of the racket)
    EXPECT_NEAR(p.x, 7.51f - 0.02f - kBallRadius, 1e-3f);
    EXPECT_TRUE(court.world.body(ball)->IsTouching(court.racket));
}

}  // namespace
}  // namespace engine::physics
