/*
 * Checks where the round shadow under a ball lands and how it changes with height. A fresh scene
 * with a floor, a table and a ball is built for a test or case; the test moves the ball and
 * computes the spots from the scene root. Floor and table are marked as receivers, and the ball
 * casts because it has a shadow radius.
 */
#include <gtest/gtest.h>

#include "engine/graph/BlobShadow.h"
#include "engine/graph/CourtMeshes.h"
#include "engine/graph/Primitives.h"
#include "graph_test_util.h"

using namespace engine;
using namespace engine::graph;

namespace {
struct Court {
    Scene scene;
    // Points into the scene above, so it is usable only while this Court lives.
    Node* ball;
    Court() {
        Node& floor = scene.root().Create("Floor");
        floor.setMesh(MakePlane(40, 40));
        floor.setReceivesShadows(true);
        Node& table = scene.root().Create("Table");
        table.setMesh(MakeTable());  // top at y = 1, x -4.6..4.6, z -2.6..2.6
        table.setReceivesShadows(true);
        ball = &scene.root().Create("Ball");
        ball->setMesh(MakeSphere(0.1f));
        ball->setShadowRadius(0.1f);
    }
};
}  // namespace

TEST(BlobShadow, FallsOnTheHighestReceiverBelow) {
    struct Case {
        Vec3 ball;
        float surface;
    } cases[] = {
        {{2, 2, 0}, 1.0f},                               // over the table
        {{-4.5f, 1.5f, 2.5f}, 1.0f}, {{6, 2, 0}, 0.0f},  // past the end: floor
        {{0, 3, 4}, 0.0f},                               // beside the table
        {{2, 0.5f, 0}, 0.0f},                            // under the table top
    };
    for (const Case& c : cases) {
        Court court;
        court.ball->setPosition(c.ball);
        auto spots = ComputeShadowSpots(court.scene.root());
        ASSERT_EQ(spots.size(), 1u);
        EXPECT_NEAR(spots[0].center.x, c.ball.x, 1e-5f);
        EXPECT_NEAR(spots[0].center.z, c.ball.z, 1e-5f);
        // The looser tolerance here leaves room for a spot drawn slightly off the surface.
        EXPECT_NEAR(spots[0].center.y, c.surface, 0.01f);
        EXPECT_NEAR(spots[0].height, c.ball.y - c.surface, 1e-4f);
    }
}

TEST(BlobShadow, HigherBallGivesAWiderFainterShadow) {
    Court court;
    // These starting values let the first height pass both comparisons.
    float lastRadius = 0, lastAlpha = 2;
    for (float h : {1.05f, 1.5f, 2.5f, 4.f}) {
        court.ball->setPosition({1, h, 0});
        auto spots = ComputeShadowSpots(court.scene.root());
        ASSERT_EQ(spots.size(), 1u);
        EXPECT_GT(spots[0].radius, lastRadius);
        EXPECT_LT(spots[0].alpha, lastAlpha);
        lastRadius = spots[0].radius;
        lastAlpha = spots[0].alpha;
    }
}

TEST(BlobShadow, NoShadowForHiddenBallOrWithoutReceiver) {
    Court court;
    court.ball->setPosition({1, 2, 0});
    court.ball->SetActive(false);
    EXPECT_TRUE(ComputeShadowSpots(court.scene.root()).empty());
    court.ball->SetActive(true);
    // The floor is 40 wide and centred, so it ends at x = 20.
    court.ball->setPosition({100, 2, 0});  // beyond the floor
    EXPECT_TRUE(ComputeShadowSpots(court.scene.root()).empty());
}

TEST(BlobShadow, RestingBallStillCastsAtFullDarkness) {
    Court court;
    // The centre is 0.05 above the table but the radius is 0.1, so the ball dips into the top,
    // which must still count as below it.
    court.ball->setPosition({1, 1.0f + 0.05f, 0});
    auto spots = ComputeShadowSpots(court.scene.root());
    ASSERT_EQ(spots.size(), 1u);
    EXPECT_GT(spots[0].alpha, 0.55f);
}
