/*
 * Checks the 4x4 matrix type by comparing its results with ones found another way: a product with
 * the inverse against identity, a rotation against its quaternion, and transforms and projections
 * against points worked out by hand. The tests build their own matrices and share no state, so
 * they can run in any order.
 */
#include <gtest/gtest.h>

#include "engine/graph/Matrix4.h"
#include "graph_test_util.h"

using namespace engine;
using namespace engine::graph;

TEST(Matrix4, InverseUndoesTransforms) {
    const Matrix4 cases[] = {
        Matrix4::TRS({1, 2, 3}, Quat::Euler(10, 20, 30), {2, 3, 4}),
        Matrix4::TRS({-5, 0, 7}, Quat::Euler(0, -90, 0), {1, 1, 1}),
        Matrix4::Perspective(60, 16.f / 9.f, 0.3f, 100),
        Matrix4::Orthographic(5, 1.5f, 0.1f, 50),
    };
    for (const Matrix4& m : cases) {
        bool ok = false;
        Matrix4 id = m * m.Inverse(&ok);
        ASSERT_TRUE(ok);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) EXPECT_NEAR(id.at(r, c), r == c ? 1.f : 0.f, 1e-4f);
    }
}

TEST(Matrix4, SingularInverseReportsAndGivesIdentity) {
    bool ok = true;
    // A zero y scale makes the determinant 0, so no inverse exists. The flag starts true so that
    // the call has to write the failure.
    Matrix4 inv = Matrix4::Scale({1, 0, 1}).Inverse(&ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(inv.m, Matrix4::Identity().m);
}

TEST(Matrix4, RotationMatchesQuaternion) {
    const Quat qs[] = {Quat::Euler(0, 90, 0), Quat::Euler(45, 0, 0), Quat::Euler(12, -70, 33),
                       Quat::AngleAxis(200, {1, 1, 0})};
    const Vec3 v{0.3f, -1.2f, 2.5f};
    for (const Quat& q : qs) ExpectNear(Matrix4::Rotation(q).TransformPoint(v), q * v);
}

TEST(Matrix4, TrsAppliesScaleThenRotationThenTranslation) {
    Matrix4 m = Matrix4::TRS({10, 0, 0}, Quat::Euler(0, 90, 0), {2, 1, 1});
    // (1,0,0) scaled to (2,0,0), turned about y by +90 into (0,0,-2), moved by +10 x.
    ExpectNear(m.TransformPoint({1, 0, 0}), {10, 0, -2});
    ExpectNear(m.TransformDirection({1, 0, 0}), {0, 0, -2});
}

TEST(Matrix4, PerspectiveMapsNearAndFarToClipRange) {
    Matrix4 p = Matrix4::Perspective(90, 1, 1, 10);
    // The view looks down -z, so near 1 and far 10 are the points z = -1 and z = -10, which land
    // at depth -1 and 1.
    ExpectNear(p.Project({0, 0, -1}), {0, 0, -1});
    ExpectNear(p.Project({0, 0, -10}), {0, 0, 1});
    // At 90 degrees the edge of the view at distance d is at height d.
    EXPECT_NEAR(p.Project({0, 5, -5}).y, 1.f, 1e-5f);
}
