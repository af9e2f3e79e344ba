/*
 * Checks the camera's mapping between world, screen and viewport, and how a Scene picks and orders
 * its cameras. Most tests place one camera at the match view and project known points, or send a
 * projected point back through a ray and compare it with the start. The rest cover resizing,
 * unusable settings, and tags, depth and inactive parents. Screen numbers such as 640 and 360 rely
 * on the scene's initial 1280x720 view.
 */
#include "engine/graph/Camera.h"

#include <gtest/gtest.h>

#include "engine/graph/Scene.h"
#include "graph_test_util.h"

using namespace engine;
using namespace engine::graph;

namespace {
// The match view: behind the local half (x > 0), looking towards the net.
Camera& MatchCamera(Scene& scene) {
    Camera& cam = scene.root().Create<Camera>("Main Camera");
    cam.setTag("MainCamera");
    cam.setPosition({13, 5, 0});
    // The yaw of -90 faces the camera along -x and the pitch of 18 degrees tilts it down. Over the
    // 13 units to x = 0 the axis falls by about 4.2, from height 5 to about 0.8.
    cam.setRotation(Quat::Euler(18, -90, 0));
    return cam;
}
}  // namespace

TEST(Camera, PointOnTheAxisProjectsToTheCentreAtItsDistance) {
    Scene scene;
    Camera& cam = MatchCamera(scene);
    Vec3 ahead = cam.position() + cam.forward() * 7.f;
    Vec3 s = cam.WorldToScreenPoint(ahead);
    EXPECT_NEAR(s.x, 640, 1e-2f);
    EXPECT_NEAR(s.y, 360, 1e-2f);
    // z is the depth along the camera's forward axis in world units, not a normalised depth.
    EXPECT_NEAR(s.z, 7, 1e-4f);
}

TEST(Camera, SidesAndHeightLandOnTheExpectedSideOfTheScreen) {
    Scene scene;
    Camera& cam = MatchCamera(scene);
    // Looking along -x, +z is on the right and +y is up.
    struct Case {
        Vec3 world;
        bool right, above;
    } cases[] = {
        {{0, 1, 2}, true, true},
        {{0, 1, -2}, false, true},
        {{8, -3, 1}, true, false},
        {{8, -3, -1}, false, false},
    };
    Vec3 centre = cam.WorldToScreenPoint(cam.position() + cam.forward() * 10.f);
    for (const Case& c : cases) {
        Vec3 s = cam.WorldToScreenPoint(c.world);
        EXPECT_EQ(s.x > centre.x, c.right) << c.world.z;
        EXPECT_GT(s.z, 0);
    }
    // The far end of the table is higher on the screen than the near end.
    EXPECT_GT(cam.WorldToScreenPoint({-4, 1, 0}).y, cam.WorldToScreenPoint({4, 1, 0}).y);
}

TEST(Camera, PointBehindHasNegativeDepth) {
    Scene scene;
    Camera& cam = MatchCamera(scene);
    // The point lies 7 units along +x from a camera that looks along -x, so its depth is about -7
    // * cos 18, or -6.7.
    EXPECT_LT(cam.WorldToScreenPoint({20, 5, 0}).z, 0);
}

TEST(Camera, RayThroughAProjectedPointPassesThroughIt) {
    const Vec3 points[] = {{0, 1, 0}, {-4, 1.4f, 2}, {7.5f, 2.1f, -3}, {2.5f, 1.4f, 0}};
    // Both projections are tried because their rays differ: perspective rays spread from the
    // camera, orthographic ones run parallel.
    for (bool ortho : {false, true}) {
        Scene scene;
        Camera& cam = MatchCamera(scene);
        cam.orthographic = ortho;
        for (Vec3 p : points) {
            Vec3 s = cam.WorldToScreenPoint(p);
            Ray ray = cam.ScreenPointToRay({s.x, s.y});
            EXPECT_NEAR(ray.direction.magnitude(), 1.f, 1e-5f);
            // For a direction of unit length this is the distance to the ray's point closest to p,
            // so GetPoint(along) equals p only if the ray really passes through it.
            float along = Dot(p - ray.origin, ray.direction);
            ExpectNear(ray.GetPoint(along), p, 2e-3f);
            ExpectNear(cam.ScreenToWorldPoint(s), p, 2e-3f);
        }
    }
}

TEST(Camera, RayStartsOnTheNearPlane) {
    Scene scene;
    Camera& cam = MatchCamera(scene);
    Ray ray = cam.ScreenPointToRay({640, 360});
    // The origin lies nearClipPlane ahead of the camera, so distances along a ray are not
    // distances from the camera itself.
    ExpectNear(ray.origin, cam.position() + cam.forward() * cam.nearClipPlane);
    ExpectNear(ray.direction, cam.forward());
}

TEST(Camera, ViewSizeChangesScreenPointsButNotViewportPoints) {
    Scene scene;
    Camera& cam = MatchCamera(scene);
    Vec3 p{-2, 1, 1.5f};
    // Taken before the resize: viewport points are fractions of the view, so the same value must
    // come back at 1920x1080 and scale to pixels there.
    Vec3 vp = cam.WorldToViewportPoint(p);
    scene.SetViewSize(1920, 1080);
    Vec3 s = cam.WorldToScreenPoint(p);
    ExpectNear(cam.WorldToViewportPoint(p), vp);
    EXPECT_NEAR(s.x, vp.x * 1920, 1e-2f);
    EXPECT_NEAR(s.y, vp.y * 1080, 1e-2f);
    cam.SetPixelSize(0, 0);  // a minimised window: ignored
    EXPECT_EQ(cam.pixelWidth(), 1920);
    EXPECT_EQ(cam.pixelHeight(), 1080);
}

TEST(Camera, BadFieldOfViewAndClipPlanesStillGiveAUsableProjection) {
    Scene scene;
    Camera& cam = MatchCamera(scene);
    // Used as they stand, a zero angle and negative planes give no valid projection, so an
    // invertible matrix shows that they were replaced by usable values.
    cam.fieldOfView = 0;
    cam.nearClipPlane = -1;
    cam.farClipPlane = -5;
    bool ok = false;
    cam.projectionMatrix().Inverse(&ok);
    EXPECT_TRUE(ok);
    // A NaN coordinate must not spread into the direction, where it would spoil every later hit
    // test.
    Ray r = cam.ScreenPointToRay({NAN, 3});
    EXPECT_TRUE(r.direction.finite());
}

TEST(Scene, MainCameraPrefersTheTagAndCamerasSortByDepth) {
    Scene scene;
    Camera& ui = scene.root().Create<Camera>("GUI");
    ui.depth = 5;
    ui.setTag("GUICamera");
    Camera& main = scene.root().Create<Camera>("Main");
    main.depth = 0;
    // The GUI camera was created first, but depth 0 draws before depth 5.
    EXPECT_EQ(scene.mainCamera(), &main);  // no tag yet: first in drawing order
    Node& holder = scene.root().Create("holder");
    Camera& tagged = holder.Create<Camera>("Tagged");
    tagged.setTag("MainCamera");
    tagged.depth = 2;
    EXPECT_EQ(scene.mainCamera(), &tagged);
    auto cams = scene.cameras();
    ASSERT_EQ(cams.size(), 3u);
    EXPECT_EQ(cams[0], &main);
    EXPECT_EQ(cams[1], &tagged);
    EXPECT_EQ(cams[2], &ui);
    // Only the parent is switched off, yet the tagged camera below it no longer counts, and the
    // choice falls back to the lowest depth.
    holder.SetActive(false);
    EXPECT_EQ(scene.mainCamera(), &main);
    EXPECT_EQ(scene.FindWithTag("GUICamera"), &ui);
}
