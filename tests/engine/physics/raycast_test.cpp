// Ray casts: the first collider along the ray, its name and tag, and the
// filters (enabled flags, layers, one collider to look through, bodies).

#include <gtest/gtest.h>

#include "TestCourt.h"
#include "engine/Log.h"

namespace engine::physics {
namespace {

// The touch surface over the local half, as the swipe input uses it.
struct TouchCourt : testing::Court {
    // Centre x 4.5 with half extent 4.5 covers x from 0 to 9, and centre y 2.1 with half height
    // 0.01 puts the top face at 2.11, the height the tests below count on.
    ColliderId touch;
    TouchCourt() {
        touch = world.AddBox(testing::Box("SwipeSurface", {4.5f, 2.1f, 0}, {4.5f, 0.01f, 3}, {},
                                          Quat::Identity(), "RayCourt"));
    }
};

TEST(Raycast, FirstHitFromTheCameraIsTheTouchSurface) {
    TouchCourt court;
    Vec3 camera{12, 5, 0};
    Vec3 target{4, 2.11f, 1};
    // The direction goes in unnormalised, about 8.56 long, while the distance checked below is in
    // world units. A result scaled by the direction's length would come out near 1 and fail.
    auto hit = court.world.Raycast(camera, target - camera);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->tag, "RayCourt");
    EXPECT_EQ(hit->name, "SwipeSurface");
    EXPECT_EQ(hit->collider, court.touch);
    // A hit on a collider that belongs to no body leaves the body id at None; a hit on a body does
    // the reverse and leaves the collider at None.
    EXPECT_EQ(hit->body, BodyId::None);
    EXPECT_NEAR(hit->point.y, 2.11f, 1e-4f);
    EXPECT_NEAR(hit->point.x, 4, 1e-3f);
    EXPECT_NEAR(hit->point.z, 1, 1e-3f);
    EXPECT_NEAR(hit->normal.y, 1, 1e-5f);
    EXPECT_NEAR(hit->distance, Distance(camera, hit->point), 1e-3f);
}

struct OrderCase {
    const char* what;
    Vec3 origin;
    Vec3 direction;
    // Null means the ray must hit nothing.
    const char* firstName;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in OrderCase's namespace.
// Failures then show the case's text instead of its raw bytes.
void PrintTo(const OrderCase& c, std::ostream* os) {
    *os << c.what;
}

class RaycastOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(RaycastOrder, NearestColliderWins) {
    const OrderCase& c = GetParam();
    TouchCourt court;
    auto hit = court.world.Raycast(c.origin, c.direction);
    // The miss cases return here, before a null name could reach the string comparison.
    if (!c.firstName) {
        EXPECT_FALSE(hit);
        return;
    }
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->name, c.firstName);
}

// The rays differ by which side of the touch surface they use: it ends at x = 0, so at x = -3 the
// table is hit first; at height 1.5 a ray passes beneath it to the net, and at 2.2 it passes above
// 2.11 and meets the racket. The last case starts below the floor and goes up: a plane is not hit
// from behind.
INSTANTIATE_TEST_SUITE_P(
    Cases, RaycastOrder,
    ::testing::Values(
        OrderCase{"down onto the touch surface", {3, 10, 0}, {0, -1, 0}, "SwipeSurface"},
        OrderCase{"down onto the far half", {-3, 10, 0}, {0, -1, 0}, "Plane"},
        OrderCase{"down beside the table", {0, 10, 4}, {0, -1, 0}, "TennisCourt"},
        OrderCase{"along the table into the net", {-4, 1.2f, 0}, {1, 0, 0}, "net"},
        OrderCase{"under the touch surface", {8, 1.5f, 0}, {-1, 0, 0}, "net"},
        OrderCase{"racket in front", {9, 2.2f, 0}, {-1, 0, 0}, "Racket"},
        OrderCase{"into the sky", {0, 5, 0}, {0, 1, 0}, nullptr},
        OrderCase{"from under the floor", {20, -1, 20}, {0, 1, 0}, nullptr}));

TEST(Raycast, MaxDistanceLimitsTheHit) {
    TouchCourt court;
    // The surface's top is 10 - 2.11 = 7.89 away, so a limit of 7.8 falls short and 7.95 reaches
    // it. A negative limit gives no hit.
    EXPECT_FALSE(court.world.Raycast({3, 10, 0}, {0, -1, 0}, 7.8f));
    EXPECT_TRUE(court.world.Raycast({3, 10, 0}, {0, -1, 0}, 7.95f));
    EXPECT_FALSE(court.world.Raycast({3, 10, 0}, {0, -1, 0}, -1));
}

TEST(Raycast, DisabledCollidersAreLookedThrough) {
    TouchCourt court;
    // Switching colliders off from the top down uncovers the next one under the same ray: touch
    // surface, then table, then floor.
    court.world.collider(court.touch)->SetEnabled(false);
    auto hit = court.world.Raycast({3, 10, 0}, {0, -1, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->name, "Plane");
    court.world.collider(court.table)->SetEnabled(false);
    hit = court.world.Raycast({3, 10, 0}, {0, -1, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->name, "TennisCourt");
}

TEST(Raycast, LayersAndOneIgnoredCollider) {
    TouchCourt court;
    court.world.collider(court.touch)->SetLayer(2);
    RaycastFilter onlyTouch;
    // The mask has one bit per layer, so bit 2 admits only colliders on layer 2. The table under
    // the far half is on another layer and is passed through.
    onlyTouch.layerMask = 1u << 2;
    auto hit = court.world.Raycast({-3, 10, 0}, {0, -1, 0}, kInfinity, onlyTouch);
    EXPECT_FALSE(hit) << "nothing on layer 2 over the far half";
    hit = court.world.Raycast({3, 10, 0}, {0, -1, 0}, kInfinity, onlyTouch);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->tag, "RayCourt");

    RaycastFilter notTouch;
    // A single ignored id leaves the rest of the world visible, so the ray goes on to the table
    // below.
    notTouch.ignore = court.touch;
    hit = court.world.Raycast({3, 10, 0}, {0, -1, 0}, kInfinity, notTouch);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->name, "Plane");

    log::Capture capture;
    // An unusable layer number is refused with a log line and the collider keeps layer 2, set at
    // the start of the test.
    court.world.collider(court.touch)->SetLayer(40);
    EXPECT_EQ(court.world.collider(court.touch)->layer(), 2);
    EXPECT_TRUE(capture.Contains("layer"));
}

TEST(Raycast, BodiesOnlyWhenAskedFor) {
    TouchCourt court;
    BodyId ball = court.world.AddSphere(testing::Ball({3, 4, 0}));
    // The ball hangs at height 4, right in the ray's path, yet the default filter reports the
    // surface beneath it.
    auto hit = court.world.Raycast({3, 10, 0}, {0, -1, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->tag, "RayCourt");
    RaycastFilter withBodies;
    withBodies.bodies = true;
    hit = court.world.Raycast({3, 10, 0}, {0, -1, 0}, kInfinity, withBodies);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->body, ball);
    EXPECT_EQ(hit->collider, ColliderId::None);
    EXPECT_EQ(hit->name, "Ball");
    EXPECT_NEAR(hit->point.y, 4 + testing::kBallRadius, 1e-4f);
    // Bodies are still included, but this one is skipped, so the ray reaches the touch surface
    // again.
    withBodies.ignoreBody = ball;
    hit = court.world.Raycast({3, 10, 0}, {0, -1, 0}, kInfinity, withBodies);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->tag, "RayCourt");
}

TEST(Raycast, RotatedBoxIsHitOnItsTurnedFace) {
    World world;
    world.AddBox(
        testing::Box("Tilted", {0, 0, 0}, {1, 0.1f, 1}, {}, Quat::AngleAxis(30, {0, 0, 1})));
    auto hit = world.Raycast({0, 5, 0}, {0, -1, 0});
    ASSERT_TRUE(hit);
    // Turning up by 30 degrees about z gives about (-0.5, 0.866, 0).
    Vec3 expected = Quat::AngleAxis(30, {0, 0, 1}) * Vec3::up();
    EXPECT_NEAR(hit->normal.x, expected.x, 1e-5f);
    EXPECT_NEAR(hit->normal.y, expected.y, 1e-5f);
    // A vertical line through the centre leaves a slab of half thickness 0.1 at 0.1 / cos 30,
    // about 0.115, instead of at 0.1.
    EXPECT_NEAR(hit->point.y, 0.1f / std::cos(30 * kDeg2Rad), 1e-4f);
}

TEST(Raycast, BadRaysAreRefused) {
    TouchCourt court;
    // Capturing starts once the court is built, so the count covers just the four rays: a zero
    // direction, a NaN origin, an infinite direction and a NaN limit, one line each.
    log::Capture capture;
    EXPECT_FALSE(court.world.Raycast({3, 10, 0}, {0, 0, 0}));
    EXPECT_FALSE(court.world.Raycast({NAN, 10, 0}, {0, -1, 0}));
    EXPECT_FALSE(court.world.Raycast({3, 10, 0}, {0, INFINITY, 0}));
    EXPECT_FALSE(court.world.Raycast({3, 10, 0}, {0, -1, 0}, NAN));
    EXPECT_EQ(capture.lines().size(), 4u);
}

}  // namespace
}  // namespace engine::physics
