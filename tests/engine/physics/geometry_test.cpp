#include "engine/physics/Geometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine::physics {
namespace {

constexpr float kEps = 1e-4f;

void ExpectNear(Vec3 a, Vec3 b, float eps = kEps) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

const BoxShape kUnitBox{{0, 0, 0}, {1, 1, 1}, Quat::Identity()};

struct SweepCase {
    const char* what;
    Vec3 from;
    Vec3 delta;
    float radius;
    bool hits;
    float fraction;
    Vec3 normal;
    Vec3 point;
};

void PrintTo(const SweepCase& c, std::ostream* os) {
    *os << c.what;
}

class SweepBoxTest : public ::testing::TestWithParam<SweepCase> {};

TEST_P(SweepBoxTest, FirstTouch) {
    const SweepCase& c = GetParam();
    auto hit = SweepSphere(kUnitBox, c.from, c.delta, c.radius);
    ASSERT_EQ(hit.has_value(), c.hits) << c.what;
    if (!c.hits) return;
    EXPECT_NEAR(hit->fraction, c.fraction, kEps) << c.what;
    ExpectNear(hit->normal, c.normal);
    ExpectNear(hit->point, c.point);
    ExpectNear(hit->centre, c.from + c.delta * c.fraction);
}

const float kDiag = 1 / std::sqrt(2.f);
const float kCube = 1 / std::sqrt(3.f);

INSTANTIATE_TEST_SUITE_P(
    Cases, SweepBoxTest,
    ::testing::Values(
        // Straight onto the top face: touches when the centre is radius above it.
        SweepCase{"top face", {0, 3, 0}, {0, -4, 0}, 0.5f, true, 0.375f, {0, 1, 0}, {0, 1, 0}},
        SweepCase{"side face",
                  {-4, 0.5f, 0.2f},
                  {4, 0, 0},
                  0.5f,
                  true,
                  0.625f,
                  {-1, 0, 0},
                  {-1, 0.5f, 0.2f}},
        SweepCase{"stops short", {0, 3, 0}, {0, -1, 0}, 0.5f, false, 0, {}, {}},
        SweepCase{"passes beside", {2, 3, 0}, {0, -6, 0}, 0.5f, false, 0, {}, {}},
        SweepCase{"moving away", {0, 3, 0}, {0, 4, 0}, 0.5f, false, 0, {}, {}},
        // Through the corner of the grown box but 0.566 from the edge: a miss.
        SweepCase{"misses rounded edge", {0.4f, 2.4f, 0}, {2, -2, 0}, 0.5f, false, 0, {}, {}},
        // Straight down 0.45 beside the side face: the rounded top edge is met first.
        SweepCase{"beside side face",
                  {1.45f, 3, 0},
                  {0, -6, 0},
                  0.5f,
                  true,
                  (3 - (1 + std::sqrt(0.0475f))) / 6,
                  {0.9f, std::sqrt(0.0475f) / 0.5f, 0},
                  {1, 1, 0}},
        // Down onto the edge x = 1, y = 1 from straight above x = 1.3.
        SweepCase{"edge",
                  {1.3f, 3, 0},
                  {0, -4, 0},
                  0.5f,
                  true,
                  (3 - (1 + std::sqrt(0.25f - 0.09f))) / 4,
                  {0.6f, 0.8f, 0},
                  {1, 1, 0}},
        // Along the diagonal onto the corner.
        SweepCase{"corner",
                  {3, 3, 3},
                  {-3, -3, -3},
                  0.5f,
                  true,
                  (3 * std::sqrt(3.f) - std::sqrt(3.f) - 0.5f) / (3 * std::sqrt(3.f)),
                  {kCube, kCube, kCube},
                  {1, 1, 1}},
        SweepCase{"diagonal edge",
                  {3, 3, 0},
                  {-3, -3, 0},
                  0.5f,
                  true,
                  (3 * std::sqrt(2.f) - std::sqrt(2.f) - 0.5f) / (3 * std::sqrt(2.f)),
                  {kDiag, kDiag, 0},
                  {1, 1, 0}},
        // Already overlapping and moving in: touch at once.
        SweepCase{
            "overlap moving in", {0, 1.2f, 0}, {0, -1, 0}, 0.5f, true, 0, {0, 1, 0}, {0, 1, 0}},
        SweepCase{"overlap moving out", {0, 1.2f, 0}, {0, 1, 0}, 0.5f, false, 0, {}, {}},
        // A long, fast path through a box that is much thinner than the step.
        SweepCase{"fast through",
                  {-50, 0, 0},
                  {100, 0, 0},
                  0.02f,
                  true,
                  (49 - 0.02f) / 100,
                  {-1, 0, 0},
                  {-1, 0, 0}}));

TEST(SweepBox, RotatedBoxTurnsTheNormal) {
    // A box turned 90 degrees about y has its long axis along z.
    BoxShape box{{5, 0, 0}, {2, 0.5f, 0.1f}, Quat::AngleAxis(90, Vec3::up())};
    auto hit = SweepSphere(box, {0, 0, 0}, {10, 0, 0}, 0.1f);
    ASSERT_TRUE(hit);
    // The thin side (0.1) now faces -x.
    EXPECT_NEAR(hit->centre.x, 5 - 0.1f - 0.1f, kEps);
    ExpectNear(hit->normal, {-1, 0, 0});
    // Along z the box is 2 long: a path at z = 1.5 still hits it.
    EXPECT_TRUE(SweepSphere(box, {0, 0, 1.5f}, {10, 0, 0}, 0.1f));
    EXPECT_FALSE(SweepSphere(box, {0, 0, 2.5f}, {10, 0, 0}, 0.1f));
}

TEST(SweepBox, TiltedRacketFace) {
    // A racket face tilted 45 degrees about z: a ball falling straight down
    // meets the face with a normal half up and half sideways.
    BoxShape racket{{0, 0, 0}, {1, 0.05f, 1}, Quat::AngleAxis(45, {0, 0, 1})};
    auto hit = SweepSphere(racket, {0, 3, 0}, {0, -4, 0}, 0.1f);
    ASSERT_TRUE(hit);
    ExpectNear(hit->normal, {-kDiag, kDiag, 0});
}

TEST(SweepPlane, TouchesAtRadius) {
    PlaneShape floor{{0, 0, 0}, {0, 1, 0}};
    auto hit = SweepSphere(floor, {1, 2, 3}, {1, -4, 0}, 0.5f);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->fraction, 1.5f / 4, kEps);
    ExpectNear(hit->point, {1.375f, 0, 3});
    EXPECT_FALSE(SweepSphere(floor, {1, 2, 3}, {1, 4, 0}, 0.5f));
    EXPECT_FALSE(SweepSphere(floor, {1, 2, 3}, {1, -1, 0}, 0.5f));
    // Below the floor and sinking further: touch at once.
    auto below = SweepSphere(floor, {0, -1, 0}, {0, -1, 0}, 0.5f);
    ASSERT_TRUE(below);
    EXPECT_EQ(below->fraction, 0);
}

TEST(Nearest, BoxOutsideAndInside) {
    SurfacePoint out = NearestOnBox(kUnitBox, {3, 0.5f, 0});
    ExpectNear(out.point, {1, 0.5f, 0});
    ExpectNear(out.normal, {1, 0, 0});
    EXPECT_NEAR(out.distance, 2, kEps);
    SurfacePoint in = NearestOnBox(kUnitBox, {0.2f, 0.9f, 0});
    ExpectNear(in.point, {0.2f, 1, 0});
    ExpectNear(in.normal, {0, 1, 0});
    EXPECT_NEAR(in.distance, -0.1f, kEps);
    SurfacePoint plane = NearestOnPlane({{0, 1, 0}, {0, 1, 0}}, {4, 3, 2});
    ExpectNear(plane.point, {4, 1, 2});
    EXPECT_NEAR(plane.distance, 2, kEps);
}

TEST(CastRay, BoxPlaneSphere) {
    auto box = CastRay(kUnitBox, {-5, 0.5f, 0}, {1, 0, 0}, 100);
    ASSERT_TRUE(box);
    EXPECT_NEAR(box->distance, 4, kEps);
    ExpectNear(box->normal, {-1, 0, 0});
    EXPECT_FALSE(CastRay(kUnitBox, {-5, 0.5f, 0}, {1, 0, 0}, 3.9f));
    EXPECT_FALSE(CastRay(kUnitBox, {0, 0, 0}, {1, 0, 0}, 100)) << "starts inside";
    EXPECT_FALSE(CastRay(kUnitBox, {-5, 2, 0}, {1, 0, 0}, 100));

    PlaneShape floor{{0, 0, 0}, {0, 1, 0}};
    auto plane = CastRay(floor, {0, 10, 0}, Vec3{0, -1, 1}.normalized(), 100);
    ASSERT_TRUE(plane);
    EXPECT_NEAR(plane->distance, 10 * std::sqrt(2.f), 1e-3f);
    ExpectNear(plane->point, {0, 0, 10}, 1e-3f);
    EXPECT_FALSE(CastRay(floor, {0, -1, 0}, {0, -1, 0}, 100)) << "from behind";
    EXPECT_FALSE(CastRay(floor, {0, 1, 0}, {0, 1, 0}, 100)) << "away";

    auto sphere = CastRaySphere({0, 0, 5}, 1, {0, 0, 0}, {0, 0, 1}, 100);
    ASSERT_TRUE(sphere);
    EXPECT_NEAR(sphere->distance, 4, kEps);
    ExpectNear(sphere->normal, {0, 0, -1});
    EXPECT_FALSE(CastRaySphere({0, 0, 5}, 1, {0, 0, 5}, {0, 0, 1}, 100)) << "starts inside";
}

}  // namespace
}  // namespace engine::physics
