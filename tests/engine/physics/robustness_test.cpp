// Bad values from the game are refused with a log line; nothing non-finite
// ever enters the world.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "TestCourt.h"
#include "engine/Log.h"

namespace engine::physics {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(Robustness, NonFiniteBodyValuesAreRefused) {
    testing::Court court;
    // The velocity is non-zero so that a refused call, which keeps the old value, can be told from
    // one that resets it to zero.
    BodyId id = court.world.AddSphere(testing::Ball({2, 1.5f, 0}, {1, 2, 3}));
    SphereBody* ball = court.world.body(id);
    log::Capture capture;
    ball->SetVelocity({kNaN, 0, 0});
    ball->SetVelocity({0, kInf, 0});
    ball->SetPosition({0, 0, -kInf});
    ball->SetRadius(kNaN);
    ball->SetRadius(-1);
    ball->SetMass(0);
    ball->SetDrag(kNaN);
    // Seven refused setters, one line each. Zero mass and negative radius count as bad values
    // although they are finite.
    EXPECT_EQ(capture.lines().size(), 7u);
    EXPECT_TRUE(capture.Contains("non-finite velocity"));
    EXPECT_EQ(ball->velocity(), (Vec3{1, 2, 3}));
    EXPECT_EQ(ball->position(), (Vec3{2, 1.5f, 0}));
    EXPECT_EQ(ball->radius(), testing::kBallRadius);
    EXPECT_EQ(ball->mass(), 0.0027f);
    EXPECT_EQ(ball->drag(), 0);
}

TEST(Robustness, BodyCreatedWithBadValuesGetsSafeDefaults) {
    World world;
    SphereDesc desc;
    desc.position = {kNaN, 1, 1};
    desc.velocity = {kInf, 0, 0};
    desc.radius = 0;
    // Creation has no earlier value to fall back on, so a NaN bounciness and a negative friction
    // both become 0.
    desc.material = {kNaN, -2};
    log::Capture capture;
    BodyId id = world.AddSphere(desc);
    const SphereBody* b = world.body(id);
    ASSERT_NE(b, nullptr);
    // One bad component discards the whole vector: (NaN, 1, 1) becomes (0, 0, 0), not (0, 1, 1).
    EXPECT_EQ(b->position(), Vec3{});
    EXPECT_EQ(b->velocity(), Vec3{});
    EXPECT_EQ(b->radius(), 0.5f);
    EXPECT_EQ(b->material().bounciness, 0);
    EXPECT_EQ(b->material().friction, 0);
    EXPECT_GE(capture.lines().size(), 3u);
}

TEST(Robustness, OverflowingMotionStopsTheBodyAtItsLastFinitePosition) {
    testing::Court court;
    // 1e10 m/s over 1e30 s is a move of 1e40, beyond float's largest value of about 3.4e38, so the
    // new position would be infinite.
    BodyId id = court.world.AddSphere(testing::Ball({2, 3, 0}, {1e10f, 1e10f, 0}));
    log::Capture capture;
    court.world.Step(1e30f);  // finite, but the move overflows
    const SphereBody* b = court.world.body(id);
    EXPECT_EQ(b->position(), (Vec3{2, 3, 0}));
    EXPECT_EQ(b->velocity(), Vec3{});
    EXPECT_TRUE(capture.Contains("non-finite"));
    // The velocity was zeroed along with the refused move, so ordinary steps carry on from finite
    // values and add no further log lines.
    for (int i = 0; i < 10; ++i) court.world.Step(testing::kStep);
    EXPECT_TRUE(b->position().finite());
    EXPECT_TRUE(b->velocity().finite());
    EXPECT_EQ(capture.lines().size(), 1u) << "reported once, not every step";
}

TEST(Robustness, BadStepsAndWorldSettingsAreRefused) {
    testing::Court court;
    BodyId id = court.world.AddSphere(testing::Ball({2, 3, 0}));
    log::Capture capture;
    court.world.Step(kNaN);
    court.world.Step(-0.02f);
    court.world.Step(kInf);
    // Gravity is on, so a step that had been carried out would have moved the ball.
    EXPECT_EQ(court.world.body(id)->position(), (Vec3{2, 3, 0}));
    // A zero step is valid and does nothing. It adds no log line: the six counted below are three
    // steps, the gravity and the two settings.
    court.world.Step(0);
    EXPECT_EQ(court.world.body(id)->position(), (Vec3{2, 3, 0}));
    court.world.SetGravity({0, kNaN, 0});
    EXPECT_EQ(court.world.gravity(), (Vec3{0, -9.81f, 0}));
    court.world.SetBounceThreshold(-1);
    court.world.SetContactOffset(kNaN);
    EXPECT_EQ(court.world.bounceThreshold(), 0.5f);
    EXPECT_EQ(court.world.contactOffset(), 0.002f);
    EXPECT_EQ(capture.lines().size(), 6u);
}

TEST(Robustness, BadColliderValuesAreRefused) {
    World world;
    log::Capture capture;
    ColliderId box = world.AddBox(testing::Box("box", {1, 2, 3}, {1, 1, 1}, {2, -1}));
    Collider* c = world.collider(box);
    EXPECT_EQ(c->material().bounciness, 1) << "clamped";
    EXPECT_EQ(c->material().friction, 0) << "clamped";
    c->SetPosition({kNaN, 0, 0});
    // A zero quaternion has no direction to normalise. The pose is refused as a whole, so the
    // position stays at (1, 2, 3) even though the one given here is finite.
    c->SetPose({0, 0, 0}, {0, 0, 0, 0});
    c->SetHalfExtents({0, 1, 1});
    c->SetHalfExtents({kInf, 1, 1});
    // Plane data does not apply to a box, so this call is refused like the four before it, making
    // five lines.
    c->SetPlane({}, {0, 1, 0});
    EXPECT_EQ(c->position(), (Vec3{1, 2, 3}));
    EXPECT_EQ(c->halfExtents(), (Vec3{1, 1, 1}));
    EXPECT_EQ(capture.lines().size(), 5u);
    c->SetHalfExtents({-2, 1, 1});
    EXPECT_EQ(c->halfExtents(), (Vec3{2, 1, 1})) << "a negative size is its size";

    ColliderId plane = world.AddPlane(testing::Plane("plane", {0, 0, 0}, {0, 0, 0}, {}));
    // The normal falls back to straight up.
    EXPECT_EQ(world.collider(plane)->normal(), (Vec3{0, 1, 0})) << "a zero normal is refused";
}

TEST(Robustness, MovedColliderPoseIsUsedAndRotationNormalised) {
    World world;
    // Without gravity the bounce alone can change the ball's velocity.
    world.SetGravity({});
    ColliderId racket =
        world.AddBox(testing::Box("Racket", {0, 0, 0}, {0.02f, 0.3f, 0.3f}, {1, 0}));
    // A rotation given at twice unit length is normalised.
    world.collider(racket)->SetPose({5, 2, 0}, {0, 0, 0, 2});
    EXPECT_EQ(world.collider(racket)->rotation(), Quat::Identity());
    SphereDesc desc = testing::Ball({7, 2, 0}, {-10, 0, 0}, 1);
    desc.material.friction = 0;
    BodyId ball = world.AddSphere(desc);
    // Fifteen steps of 0.02 s carry the ball 3 m, from x = 7 to x = 4 if nothing is in the way.
    // Ending beyond x = 5 at +10 m/s shows that it bounced off the racket's new place, not the one
    // it was created at.
    for (int i = 0; i < 15; ++i) world.Step(testing::kStep);
    EXPECT_GT(world.body(ball)->position().x, 5);
    EXPECT_NEAR(world.body(ball)->velocity().x, 10, 1e-3f);
}

TEST(Robustness, PlaneTurnedByItsPose) {
    World world;
    ColliderId wall = world.AddPlane(testing::Plane("Wall", {0, 0, 0}, {0, 1, 0}, {}));
    // A plane's normal is its rotation applied to up, so 90 degrees about z turns (0, 1, 0) into
    // (-1, 0, 0).
    world.collider(wall)->SetPose({3, 0, 0}, Quat::AngleAxis(90, {0, 0, 1}));
    Vec3 n = world.collider(wall)->normal();
    EXPECT_NEAR(n.x, -1, 1e-5f);
    EXPECT_NEAR(n.y, 0, 1e-5f);
    // The other way round: given a normal, SetPlane must find a rotation that takes up onto it.
    // The normal's length of 2 is normalised away.
    world.collider(wall)->SetPlane({0, 1, 0}, {0, 0, 2});
    EXPECT_NEAR((world.collider(wall)->rotation() * Vec3::up()).z, 1, 1e-5f);
}

}  // namespace
}  // namespace engine::physics
