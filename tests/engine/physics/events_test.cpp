// Collision callbacks: one enter per bounce with its contact points, stays
// while resting, exits on leaving, ignore pairs, frozen and disabled bodies,
// and changes made from inside a callback.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "TestCourt.h"
#include "engine/Log.h"

namespace engine::physics {
namespace {

using testing::Court;
using testing::kBallRadius;
using testing::kStep;
using testing::kTableTop;
using testing::Recorded;
using testing::Recorder;

// Detects each bounce independently from the sign change of the vertical velocity, then demands
// exactly one enter in that same step and none in the others.
TEST(Events, EveryBounceIsOneEnterWithOnePointOnTheSurface) {
    Court court;
    BodyId ball = court.world.AddSphere(testing::Ball({2, 1.5f, 0.3f}, {-1, 0, 0}));
    Recorder rec;
    rec.Attach(court.world, ball);
    int bounces = 0;
    for (int i = 0; i < 150; ++i) {
        float before = court.world.body(ball)->velocity().y;
        // The recorder keeps appending over the whole run, so this index marks where the events of
        // the coming step begin.
        size_t seen = rec.events.size();
        court.world.Step(kStep);
        // The 0.5 matches the speed below which the restitution cases in the motion tests expect
        // no rebound, so a slow settling touch is not counted as a bounce.
        bool bounced = before < -0.5f && court.world.body(ball)->velocity().y > 0;
        bounces += bounced;
        int enters = 0;
        for (size_t e = seen; e < rec.events.size(); ++e) {
            if (rec.events[e].kind != Recorded::Enter) continue;
            ++enters;
            const Recorded& r = rec.events[e];
            // "Plane" is the table, while "TennisCourt" is the floor below it.
            EXPECT_EQ(r.name, "Plane");
            ASSERT_EQ(r.contacts.size(), 1u);
            EXPECT_NEAR(r.contacts[0].point.y, kTableTop, 1e-4f);
            EXPECT_NEAR(r.contacts[0].normal.y, 1, 1e-5f);
            // By now the body itself already moves upwards, so a downward velocity here shows that
            // the event carries the value from before the bounce was resolved.
            EXPECT_LT(r.velocity.y, 0) << "the approach velocity";
        }
        EXPECT_EQ(enters, bounced ? 1 : 0) << "step " << i;
    }
    EXPECT_GE(bounces, 4);
    EXPECT_EQ(rec.Count(Recorded::Enter, "Plane"), bounces);
    // Equal totals also mean that the last touch has ended before the loop does.
    EXPECT_EQ(rec.Count(Recorded::Exit, "Plane"), bounces);
}

// The sign of the contact point's x tells which half was hit: positive is the local half. The
// cases take the middle of each half, a spot near the net and one near the table's end.
TEST(Events, ContactPointsTellTheHalfOfTheTable) {
    struct Case {
        float x;
        bool localHalf;
    };
    for (Case c : {Case{2.5f, true}, Case{-2.5f, false}, Case{0.4f, true}, Case{-4.9f, false}}) {
        Court court;
        BodyId ball = court.world.AddSphere(testing::Ball({c.x, 1.3f, 0}));
        Recorder rec;
        rec.Attach(court.world, ball);
        // 20 steps are 0.4 s: long enough to reach the table from this height, and short enough
        // for a single enter.
        for (int i = 0; i < 20; ++i) court.world.Step(kStep);
        ASSERT_EQ(rec.Count(Recorded::Enter, "Plane"), 1) << c.x;
        const Recorded& r = rec.events.front();
        EXPECT_EQ(r.contacts[0].point.x > 0, c.localHalf);
        EXPECT_NEAR(r.contacts[0].point.x, c.x, 1e-4f);
    }
}

// Runs two windows of 200 steps, 4 s each. The first covers the small bounces and the settling,
// the second must see nothing but stays.
TEST(Events, SettlingBallStopsEnteringOnceItRests) {
    Court court;
    // Low drop with a dead floor: a few small bounces, then rest.
    BodyId ball = court.world.AddSphere(testing::Ball({3, kTableTop + kBallRadius + 0.05f, 0}));
    Recorder rec;
    rec.Attach(court.world, ball);
    for (int i = 0; i < 200; ++i) court.world.Step(kStep);
    // The counts are taken before the events are cleared, since the limits on the settling phase
    // are checked at the end.
    int enters = rec.Count(Recorded::Enter, "Plane");
    int stays = rec.Count(Recorded::Stay, "Plane");
    rec.events.clear();
    for (int i = 0; i < 200; ++i) court.world.Step(kStep);
    EXPECT_EQ(rec.Count(Recorded::Enter, "Plane"), 0) << "no enter while resting";
    EXPECT_EQ(rec.Count(Recorded::Exit, "Plane"), 0);
    EXPECT_EQ(rec.Count(Recorded::Stay, "Plane"), 200) << "one stay per step";
    EXPECT_GE(enters, 1);
    EXPECT_LE(enters, 10);
    // More than 100 stays in 200 steps means that the ball lay on the table for over half of the
    // first window.
    EXPECT_GT(stays, 100);
}

TEST(Events, ManyTouchesOfOneColliderInOneStepComeInOneCallback) {
    // A ball racing diagonally between a floor and a low ceiling touches each
    // several times within one step; each collider gets one callback with all
    // its points, in the order they happened.
    World world;
    // Without gravity, and with full bounciness and no friction, the ball keeps its speed of 60 in
    // each direction, so the touches can be counted by hand.
    world.SetGravity({});
    world.AddPlane(testing::Plane("Floor", {0, 0, 0}, {0, 1, 0}, {1, 0}));
    world.AddBox(testing::Box("Ceiling", {0, 0.8f, 0}, {100, 0.5f, 100}, {1, 0}));
    SphereDesc desc = testing::Ball({0, 0.15f, 0}, {60, -60, 0}, 1);
    desc.material.friction = 0;
    BodyId ball = world.AddSphere(desc);
    Recorder rec;
    rec.Attach(world, ball);
    world.Step(kStep);  // 1.2 m up and down across a 0.26 gap
    // Two events for five touches: the later touches of a collider add points to its existing
    // event instead of starting another one.
    ASSERT_EQ(rec.events.size(), 2u);
    EXPECT_EQ(rec.events[0].name, "Floor");
    EXPECT_EQ(rec.events[1].name, "Ceiling");
    EXPECT_EQ(rec.events[0].kind, Recorded::Enter);
    EXPECT_EQ(rec.events[1].kind, Recorded::Enter);
    // The centre moves between y = 0.02 and 0.28. From 0.15 it meets the floor after 0.13 m of
    // vertical travel, then the ceiling at 0.39, the floor at 0.65, the ceiling at 0.91 and the
    // floor at 1.17. The step ends at 1.2, which gives three floor points and two ceiling points.
    EXPECT_EQ(rec.events[0].contacts.size(), 3u);
    EXPECT_EQ(rec.events[1].contacts.size(), 2u);
    for (const ContactPoint& c : rec.events[0].contacts) EXPECT_NEAR(c.point.y, 0, 1e-4f);
    // The ceiling's underside is its centre minus its half height, 0.8 - 0.5 = 0.3.
    for (const ContactPoint& c : rec.events[1].contacts) EXPECT_NEAR(c.point.y, 0.3f, 1e-4f);
    // The ball moves steadily towards +x, so a growing x proves that the points are stored in the
    // order of time.
    for (size_t i = 1; i < rec.events[0].contacts.size(); ++i) {
        EXPECT_GT(rec.events[0].contacts[i].point.x, rec.events[0].contacts[i - 1].point.x);
    }
    Vec3 p = world.body(ball)->position();
    // The last floor touch leaves 0.03 m of travel, so the ball ends near y = 0.05, still inside
    // the gap.
    EXPECT_GT(p.y, kBallRadius - 1e-4f);
    EXPECT_LT(p.y, 0.3f - kBallRadius + 1e-4f);
}

TEST(Events, CallbacksFollowTheOrderOfTheTouches) {
    // Into the net, back down onto the table, all in one step.
    Court court;
    // A dull net returns the ball slowly, and zero friction on both sides leaves its fall
    // unchanged, so it still reaches the table within the step.
    court.world.collider(court.net)->SetMaterial({0.2f, 0});
    SphereDesc desc = testing::Ball({0.3f, 1.3f, 0}, {-20, -15, 0});
    desc.material.friction = 0;
    desc.useGravity = false;
    BodyId ball = court.world.AddSphere(desc);
    Recorder rec;
    rec.Attach(court.world, ball);
    // One step covers up to 0.4 m sideways and 0.3 m down, enough to meet both colliders.
    court.world.Step(kStep);
    ASSERT_EQ(rec.events.size(), 2u);
    EXPECT_EQ(rec.events[0].name, "net");
    EXPECT_EQ(rec.events[1].name, "Plane");
    EXPECT_NEAR(rec.events[0].contacts[0].point.x, testing::kNetHalfThickness, 1e-4f);
    // The table is touched on the side the ball came from, so it bounced off the net and did not
    // pass through it.
    EXPECT_GT(rec.events[1].contacts[0].point.x, 0);
}

TEST(Events, FloorAfterTheTableEndInTheSameStep) {
    // Falling steeply past the table's end, off its end face and down to the
    // floor, all within one step.
    Court court;
    SphereDesc desc = testing::Ball({5.05f, 1.1f, 0}, {-10, -60, 0});
    desc.useGravity = false;
    BodyId ball = court.world.AddSphere(desc);
    Recorder rec;
    rec.Attach(court.world, ball);
    // At these speeds the ball can travel 0.2 m inwards and 1.2 m down in this single step.
    court.world.Step(kStep);
    ASSERT_EQ(rec.events.size(), 2u);
    EXPECT_EQ(rec.events[0].name, "Plane");
    // A normal along +x identifies the end face; a touch on the table top would have a normal
    // pointing up.
    EXPECT_NEAR(rec.events[0].contacts[0].normal.x, 1, 1e-3f);
    EXPECT_EQ(rec.events[1].name, "TennisCourt");
    EXPECT_GT(court.world.body(ball)->position().x, 5);
}

TEST(Events, IgnoredPairsPassThrough) {
    Court court;
    BodyId ball = court.world.AddSphere(testing::Ball({2, 1.5f, 0}));
    Recorder rec;
    rec.Attach(court.world, ball);
    court.world.IgnoreCollision(ball, court.table);
    EXPECT_TRUE(court.world.IsIgnoring(ball, court.table));
    // Starts above any height the ball can reach. The minimum has to be tracked during the run
    // because the ball bounces up again from the floor.
    float lowest = 10;
    for (int i = 0; i < 40; ++i) {
        court.world.Step(kStep);
        lowest = std::min(lowest, court.world.body(ball)->position().y);
    }
    EXPECT_EQ(rec.Count(Recorded::Enter, "Plane"), 0);
    EXPECT_EQ(rec.Count(Recorded::Enter, "TennisCourt"), 1);
    EXPECT_LT(lowest, 0.1f) << "fell through the table to the floor";

    // Passing false lifts the ignore. The ball is then put back above the table at rest, so the
    // same drop now has to end in a table touch.
    court.world.IgnoreCollision(ball, court.table, false);
    EXPECT_FALSE(court.world.IsIgnoring(ball, court.table));
    court.world.body(ball)->SetPosition({2, 1.5f, 0});
    court.world.body(ball)->SetVelocity({});
    for (int i = 0; i < 20; ++i) court.world.Step(kStep);
    // The recorder was not cleared, so this one enter is the first table touch of the whole test.
    EXPECT_EQ(rec.Count(Recorded::Enter, "Plane"), 1);
}

// The touch exists before the pair is ignored. Ignoring must not leave it open: the step that
// follows has to have delivered the exit and forgotten the contact.
TEST(Events, IgnoringWhileTouchingEndsTheTouch) {
    Court court;
    // The ball starts exactly at touching height, so gravity brings it into contact in the first
    // step.
    BodyId ball = court.world.AddSphere(testing::Ball({2, kTableTop + kBallRadius, 0}));
    Recorder rec;
    rec.Attach(court.world, ball);
    court.world.Step(kStep);
    ASSERT_TRUE(court.world.body(ball)->IsTouching(court.table));
    court.world.IgnoreCollision(ball, court.table);
    court.world.Step(kStep);
    EXPECT_EQ(rec.Count(Recorded::Exit, "Plane"), 1);
    EXPECT_FALSE(court.world.body(ball)->IsTouching(court.table));
}

TEST(Events, IgnoreWithUnknownHandlesIsReportedAndHarmless) {
    Court court;
    BodyId ball = court.world.AddSphere(testing::Ball({2, 1.5f, 0}));
    // The capture has to exist before the calls below, or their log messages would be missed.
    log::Capture capture;
    court.world.IgnoreCollision(BodyId::None, court.table);
    court.world.IgnoreCollision(ball, ColliderId{12345});
    EXPECT_TRUE(capture.Contains("IgnoreCollision"));
    // A refused call must not leave a pair behind for a handle that names no collider.
    EXPECT_FALSE(court.world.IsIgnoring(ball, ColliderId{12345}));
}

// Starts the ball overlapping the table with a downward velocity, so both the motion and the push
// out of the table would show if a kinematic body were simulated.
TEST(Events, KinematicBodyNeitherMovesNorCollides) {
    Court court;
    SphereDesc desc = testing::Ball({2, kTableTop, 0}, {0, -5, 0});  // half inside the table
    desc.isKinematic = true;
    BodyId ball = court.world.AddSphere(desc);
    Recorder rec;
    rec.Attach(court.world, ball);
    for (int i = 0; i < 10; ++i) court.world.Step(kStep);
    // Exact comparison is right here, because a step must not touch the position at all.
    EXPECT_EQ(court.world.body(ball)->position(), (Vec3{2, kTableTop, 0}));
    EXPECT_TRUE(rec.events.empty());
    // The game moves it by hand.
    court.world.body(ball)->SetPosition({3, 2, 0});
    court.world.Step(kStep);
    // A position set by hand also survives the step unchanged, without gravity pulling on it.
    EXPECT_EQ(court.world.body(ball)->position(), (Vec3{3, 2, 0}));
    // Released, it falls and bounces.
    court.world.body(ball)->SetKinematic(false);
    // 0.8 s of free motion from y = 2, starting at the position that was set by hand.
    for (int i = 0; i < 40; ++i) court.world.Step(kStep);
    EXPECT_EQ(rec.Count(Recorded::Enter, "Plane"), 1);
}

// Going kinematic clears the velocity at once and ends the old touch. The ball has not moved away,
// so the next step reports both the exit of the old touch and the enter of a new one.
TEST(Events, FreezingResetsMotionAndTouches) {
    Court court;
    BodyId ball = court.world.AddSphere(testing::Ball({2, kTableTop + kBallRadius, 0}));
    Recorder rec;
    rec.Attach(court.world, ball);
    court.world.Step(kStep);
    ASSERT_EQ(rec.Count(Recorded::Enter, "Plane"), 1);
    SphereBody* b = court.world.body(ball);
    // Gives the body some motion, so that the zero velocity checked below can only come from the
    // freeze.
    b->SetVelocity({1, 0, 0});
    // Frozen and released between two steps, as a stroke does.
    b->SetKinematic(true);
    EXPECT_EQ(b->velocity(), Vec3{});
    b->SetKinematic(false);
    court.world.Step(kStep);
    EXPECT_EQ(rec.Count(Recorded::Exit, "Plane"), 1);
    EXPECT_EQ(rec.Count(Recorded::Enter, "Plane"), 2) << "a touch after a release is new";
}

// Two switches in turn: a disabled body hangs in the air, and a disabled collider lets the ball
// fall through to what lies below.
TEST(Events, DisabledBodyAndDisabledCollider) {
    Court court;
    BodyId ball = court.world.AddSphere(testing::Ball({2, 1.5f, 0}));
    Recorder rec;
    rec.Attach(court.world, ball);
    court.world.body(ball)->SetEnabled(false);
    for (int i = 0; i < 20; ++i) court.world.Step(kStep);
    // After 0.4 s without falling the position is still exactly the starting one.
    EXPECT_EQ(court.world.body(ball)->position(), (Vec3{2, 1.5f, 0}));
    court.world.body(ball)->SetEnabled(true);
    // The body is enabled again before this, so the missing table enters come from the collider
    // alone.
    court.world.collider(court.table)->SetEnabled(false);
    for (int i = 0; i < 60; ++i) court.world.Step(kStep);
    EXPECT_EQ(rec.Count(Recorded::Enter, "Plane"), 0);
    EXPECT_EQ(rec.Count(Recorded::Enter, "TennisCourt"), 1);
}

// The callbacks are tied to the lifetime of the owner, not of the body. The body lives on and
// still reaches the table, but nothing may be called any more.
TEST(Events, NoCallbacksAfterTheOwnerIsGone) {
    Court court;
    BodyId ball = court.world.AddSphere(testing::Ball({2, 1.5f, 0}));
    // Declared outside the owner's scope, so the counter outlives the callback that refers to it.
    int calls = 0;
    {
        Object owner;
        court.world.body(ball)->SetCollisionCallbacks(
            owner, {.onCollisionEnter = [&calls](const Collision&) { ++calls; },
                    .onCollisionStay = nullptr,
                    .onCollisionExit = nullptr});
    }
    for (int i = 0; i < 60; ++i) court.world.Step(kStep);
    EXPECT_EQ(calls, 0);
}

// The body disappears while its own enter is being delivered. The later steps must neither call
// the callback again nor find the body through its old handle.
TEST(Events, RemovingTheBodyFromItsOwnCallbackIsSafe) {
    Court court;
    BodyId ball = court.world.AddSphere(testing::Ball({2, 1.5f, 0}));
    Object owner;
    int enters = 0;
    court.world.body(ball)->SetCollisionCallbacks(
        owner, {.onCollisionEnter =
                    [&](const Collision& c) {
                        ++enters;
                        EXPECT_EQ(c.name, "Plane");
                        court.world.RemoveBody(ball);
                        // A new ball in the same frame must not take the old one's place
                        // while the step is still delivering.
                        court.world.AddSphere(testing::Ball({-2, 3, 0}));
                    },
                .onCollisionStay = nullptr,
                .onCollisionExit = nullptr});
    for (int i = 0; i < 60; ++i) court.world.Step(kStep);
    EXPECT_EQ(enters, 1);
    // The ball added in the callback must not answer to the old handle, even if it takes over the
    // freed storage.
    EXPECT_EQ(court.world.body(ball), nullptr);
    // The one body left is the ball that was added inside the callback.
    EXPECT_EQ(court.world.bodyCount(), 1);
}

// The running callback replaces itself and removes the collider it is being told about. The
// delivery has to cope with both changes while it is still under way.
TEST(Events, ReplacingCallbacksAndRemovingCollidersInsideACallback) {
    Court court;
    BodyId ball = court.world.AddSphere(testing::Ball({2, 1.5f, 0}));
    Object owner;
    int firstCalls = 0, secondCalls = 0;
    court.world.body(ball)->SetCollisionCallbacks(
        owner, {.onCollisionEnter =
                    [&](const Collision&) {
                        ++firstCalls;
                        court.world.RemoveCollider(court.table);
                        court.world.body(ball)->SetCollisionCallbacks(
                            owner, {.onCollisionEnter = [&](const Collision&) { ++secondCalls; },
                                    .onCollisionStay = nullptr,
                                    .onCollisionExit = nullptr});
                    },
                .onCollisionStay = nullptr,
                .onCollisionExit = nullptr});
    // 1.6 s leave time for the fall to the table and, once that is gone, on to the floor.
    for (int i = 0; i < 80; ++i) court.world.Step(kStep);
    // Had the replacement not taken effect, the floor touch would have raised this to 2.
    EXPECT_EQ(firstCalls, 1);
    EXPECT_EQ(secondCalls, 1) << "the floor, once the table is gone";
    EXPECT_EQ(court.world.collider(court.table), nullptr);
    // The removed collider must vanish from the lookup by name as well as by handle.
    EXPECT_EQ(court.world.FindCollider("Plane"), ColliderId::None);
}

// A nested step would move the bodies while the outer one is still delivering its events. The call
// is expected to be turned down with a log message.
TEST(Events, StepFromACallbackIsRefused) {
    Court court;
    BodyId ball = court.world.AddSphere(testing::Ball({2, 1.5f, 0}));
    Object owner;
    log::Capture capture;
    court.world.body(ball)->SetCollisionCallbacks(
        owner, {.onCollisionEnter = [&](const Collision&) { court.world.Step(kStep); },
                .onCollisionStay = nullptr,
                .onCollisionExit = nullptr});
    // 0.6 s is enough for the ball to drop onto the table and trigger the callback.
    for (int i = 0; i < 30; ++i) court.world.Step(kStep);
    EXPECT_TRUE(capture.Contains("Step called from a collision callback"));
}

// Adds an object right after removing one, when reuse of the freed place is most likely. The old
// handle must differ from the new one and resolve to null, for colliders and bodies alike.
TEST(Events, HandlesOfRemovedObjectsNeverComeBack) {
    World world;
    ColliderId a = world.AddBox(testing::Box("a", {}, {1, 1, 1}, {}));
    world.RemoveCollider(a);
    ColliderId b = world.AddBox(testing::Box("b", {}, {1, 1, 1}, {}));
    EXPECT_NE(a, b);
    EXPECT_EQ(world.collider(a), nullptr);
    ASSERT_NE(world.collider(b), nullptr);
    EXPECT_EQ(world.collider(b)->name(), "b");
    BodyId x = world.AddSphere(testing::Ball({}));
    world.RemoveBody(x);
    BodyId y = world.AddSphere(testing::Ball({}));
    EXPECT_NE(x, y);
    EXPECT_EQ(world.body(x), nullptr);
    // None is a valid argument for a lookup and gives null.
    EXPECT_EQ(world.body(BodyId::None), nullptr);
    EXPECT_EQ(world.collider(ColliderId::None), nullptr);
}

}  // namespace
}  // namespace engine::physics

namespace engine::physics {
namespace {

TEST(Events, SlidingAlongTheTableIsOneEnterAndThenStays) {
    testing::Court court;
    // With no friction on either side the speed stays at 1. The bounciness has no effect here: one
    // step of gravity adds 9.81 x 0.02 = 0.196, which is below the bounce threshold of 0.5.
    court.world.collider(court.table)->SetMaterial({0.88f, 0});
    SphereDesc desc = testing::Ball({3, testing::kTableTop + testing::kBallRadius, 1}, {-1, 0, 0});
    desc.material.friction = 0;
    BodyId ball = court.world.AddSphere(desc);
    testing::Recorder rec;
    rec.Attach(court.world, ball);
    for (int i = 0; i < 100; ++i) court.world.Step(testing::kStep);  // 2 m along the table
    EXPECT_EQ(rec.Count(testing::Recorded::Enter, "Plane"), 1);
    EXPECT_EQ(rec.Count(testing::Recorded::Exit, "Plane"), 0);
    // 100 steps give one enter and then a stay in each of the other 99, with no gap between them.
    EXPECT_EQ(rec.Count(testing::Recorded::Stay, "Plane"), 99);
    // 100 steps of 0.02 s at speed 1 take the ball from x = 3 to x = 1.
    EXPECT_NEAR(court.world.body(ball)->position().x, 1, 1e-3f);
    EXPECT_NEAR(court.world.body(ball)->velocity().x, -1, 1e-4f);
}

// No gravity presses this ball onto the floor, and while it slides it has no speed towards it. The
// touch must therefore last through nearness alone.
TEST(Events, WeightlessBodySlidingOnASurfaceKeepsTouchingIt) {
    World world;
    ColliderId floor = world.AddPlane(testing::Plane("Floor", {}, {0, 1, 0}, {}));
    // The gap is 0.0001 and the step covers 0.1 x 0.02 = 0.002, so the ball arrives in the first
    // step. It is too slow to bounce off again.
    SphereDesc desc = testing::Ball({0, testing::kBallRadius + 0.0001f, 0}, {0, -0.1f, 0});
    desc.useGravity = false;
    BodyId ball = world.AddSphere(desc);
    world.Step(testing::kStep);
    ASSERT_TRUE(world.body(ball)->IsTouching(floor));
    world.body(ball)->SetVelocity({2, 0, 0});
    for (int i = 0; i < 10; ++i) world.Step(testing::kStep);
    EXPECT_TRUE(world.body(ball)->IsTouching(floor));
    // Moving off at speed 1 lifts the ball 0.02 above the floor in one step, which has to end the
    // touch.
    world.body(ball)->SetVelocity({0, 1, 0});
    world.Step(testing::kStep);
    EXPECT_FALSE(world.body(ball)->IsTouching(floor));
}

}  // namespace
}  // namespace engine::physics

namespace engine::physics {
namespace {

// Adds and removes one body at a time, the pattern in which the same storage is likely to be
// reused over and over.
TEST(Events, ABallPerRallyForAVeryLongSessionNeverRevivesAnOldHandle) {
    World world;
    BodyId first = world.AddSphere(testing::Ball({}));
    world.RemoveBody(first);
    BodyId last = first;
    // 70000 is more than the 65536 values of a 16-bit counter, so a reuse count of that width
    // would wrap and bring the first handle back.
    for (int i = 0; i < 70000; ++i) {
        last = world.AddSphere(testing::Ball({}));
        ASSERT_NE(last, first);
        world.RemoveBody(last);
    }
    EXPECT_EQ(world.body(first), nullptr);
    EXPECT_EQ(world.bodyCount(), 0);
}

}  // namespace
}  // namespace engine::physics
