// The interface drag handler: an object slides on the plane facing the camera.
#include <gtest/gtest.h>

#include <vector>

#include "engine/Log.h"
#include "engine/graph/Camera.h"
#include "engine/graph/Node.h"
#include "match/Swipedetect.h"

namespace {

using engine::Vec2;
using engine::Vec3;

// Listeners are registered with an owner, and their lifetime is tied to it. This empty object
// stands for whatever holds the callbacks.
struct Owner : engine::Object {};

class SwipedetectTest : public ::testing::Test {
  protected:
    SwipedetectTest() {
        // The camera looks down at the object from above and behind.
        camera.setPosition({0, 6, -8});
        // From (0, 6, -8) to the origin is a distance of 10, so forward is (0, -0.6, 0.8). The
        // drag plane is therefore tilted, and a pointer moving up the screen changes both y and z
        // on it.
        camera.LookAt({0, 0, 0});
        drag.OnSwipeStart.AddListener(owner, [this](Vec2 v) { starts.push_back(v); });
        drag.OnSwipe.AddListener(owner, [this](Vec2 v) { moves.push_back(v); });
        drag.OnSwipeEnd.AddListener(owner, [this](Vec2 v) { ends.push_back(v); });
    }
    Vec2 ScreenOf(Vec3 p) const {
        Vec3 s = camera.WorldToScreenPoint(p);
        return {s.x, s.y};
    }
    // Where a pointer at `screen` meets the plane of the drag.
    Vec3 OnPlane(Vec2 screen) const {
        engine::graph::Ray ray = camera.ScreenPointToRay(screen);
        float d = 0;
        // Uses the plane the drag itself set up, so it is meaningful only after OnBeginDrag.
        EXPECT_TRUE(drag.plane.Raycast(ray, d));
        return ray.GetPoint(d);
    }

    engine::graph::Camera camera;
    engine::graph::Node object{"Racket"};
    engine::graph::Node ball{"Ball"};
    // Must come after camera and object, which its initializer uses; members are built in the
    // order they are declared.
    Swipedetect drag{object, camera};
    Owner owner;
    std::vector<Vec2> starts, moves, ends;
};

TEST_F(SwipedetectTest, TheObjectFollowsThePointerAtItsOwnHeight) {
    engine::log::Capture capture;
    const Vec2 grab = ScreenOf({0, 0, 0});
    // Grabbing the object at its own origin gives a zero offset, so the later positions can be
    // compared with the plane hit directly.
    drag.OnBeginDrag(grab);
    EXPECT_TRUE(drag.ObjectMouseDown);
    EXPECT_TRUE(capture.Contains("Begin darg"));
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0], grab);
    EXPECT_NEAR(drag.v3Offset.magnitude(), 0, 1e-3f);
    // The plane goes through the object and faces along the camera's forward.
    EXPECT_NEAR(engine::Dot(drag.plane.normal, camera.forward()), 1, 1e-5f);

    const Vec2 to = grab + Vec2{120, 40};
    const Vec3 hit = OnPlane(to);
    drag.OnDrag(to);
    EXPECT_NEAR(object.position().x, hit.x, 1e-3f);
    // The hit on the tilted plane has another height; only its x and z are taken, and the object
    // keeps its own y.
    EXPECT_NEAR(object.position().y, 0, 1e-6f);
    EXPECT_NEAR(object.position().z, hit.z, 1e-3f);
    EXPECT_TRUE(capture.Contains("drag"));
    ASSERT_EQ(moves.size(), 1u);
    // OnSwipe reports the movement since the previous pointer position, here (120, 40) and then
    // (-20, 5), while the start and end events report the screen position itself.
    EXPECT_EQ(moves[0], (Vec2{120, 40}));

    drag.OnDrag(to + Vec2{-20, 5});
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_NEAR(moves[1].x, -20, 1e-3f);
    EXPECT_NEAR(moves[1].y, 5, 1e-3f);

    drag.OnEndDrag(to);
    EXPECT_FALSE(drag.ObjectMouseDown);
    EXPECT_TRUE(capture.Contains("end darg"));
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0], to);
}

TEST_F(SwipedetectTest, TheGrabOffsetIsKeptSideways) {
    object.setPosition({1, 0.5f, 2});
    const Vec2 grab = ScreenOf({1.3f, 0.5f, 2});
    drag.OnBeginDrag(grab);
    const Vec3 grabbed = OnPlane(grab);
    // The grab point is 0.3 to the right of the object, so the offset is about 1 - 1.3 = -0.3.
    // Without it the object would jump under the pointer on the first drag.
    EXPECT_NEAR(drag.v3Offset.x, 1 - grabbed.x, 1e-3f);
    // Dragging back to the grab point leaves the object where it was, at its height.
    drag.OnDrag(grab);
    EXPECT_NEAR(drag.v3Offset.y, 0, 1e-6f);
    EXPECT_NEAR(object.position().x, 1, 1e-3f);
    EXPECT_NEAR(object.position().y, 0.5f, 1e-6f);
    EXPECT_NEAR(object.position().z, 2, 1e-3f);
}

TEST_F(SwipedetectTest, TheBallIsMovedAlong) {
    drag.ball = &ball;
    drag.OnBeginDrag(ScreenOf({0, 0, 0}));
    drag.OnDrag(ScreenOf({0.8f, 0, 0.3f}));
    EXPECT_EQ(ball.position(), object.position());
    // The target does not lie on the plane through the origin, so the ray meets the plane a little
    // earlier, at x of about 0.78 instead of 0.8. Hence the loose bound.
    EXPECT_GT(object.position().x, 0.5f);
}

TEST_F(SwipedetectTest, ADragWithoutAStartMovesNothing) {
    drag.OnDrag(ScreenOf({1, 0, 1}));
    EXPECT_EQ(object.position(), Vec3{});
    EXPECT_TRUE(moves.empty());
    drag.OnBeginDrag(ScreenOf({0, 0, 0}));
    // Ending the drag must bring back the state before any start, so the same move is tried once
    // before a grab and once after the release.
    drag.OnEndDrag(ScreenOf({0, 0, 0}));
    drag.OnDrag(ScreenOf({1, 0, 1}));
    EXPECT_EQ(object.position(), Vec3{});
    EXPECT_TRUE(moves.empty());
}

TEST_F(SwipedetectTest, AnObjectBehindTheCameraCannotBeGrabbed) {
    engine::log::Capture capture;
    // Relative to the camera this is (0, 2, -4), which is -4.4 along its forward direction. The
    // plane through the object lies behind the camera and the pointer's ray never reaches it, so
    // no drag starts and no event is sent.
    object.setPosition({0, 8, -12});
    drag.OnBeginDrag({640, 360});
    EXPECT_FALSE(drag.ObjectMouseDown);
    EXPECT_TRUE(starts.empty());
    EXPECT_TRUE(capture.Contains("misses the drag plane"));
    drag.OnDrag({700, 300});
    EXPECT_EQ(object.position(), (Vec3{0, 8, -12}));
}

TEST_F(SwipedetectTest, ListenersOfADestroyedOwnerAreDropped) {
    auto other = std::make_unique<Owner>();
    int calls = 0;
    drag.OnSwipeEnd.AddListener(*other, [&](Vec2) { ++calls; });
    EXPECT_EQ(drag.OnSwipeEnd.listenerCount(), 2);
    other.reset();
    // The end event is sent even without a drag in progress, which lets the test fire it directly.
    // The callback holds a reference to a local, so it must not run once its owner is gone; the
    // fixture's own listener still does.
    drag.OnEndDrag({1, 2});
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(ends.size(), 1u);
    EXPECT_EQ(drag.OnSwipeEnd.listenerCount(), 1);
}

TEST(SwipePlaneTest, RaysParallelToThePlaneOrPointingAwayMiss) {
    // The plane is given as a point and a normal. A ray along z from the origin meets it at
    // distance 5, one along x is parallel and has no solution, and one along -z would need
    // distance -5, which counts as a miss.
    SwipePlane plane{{0, 0, 5}, {0, 0, 1}};
    float d = -1;
    EXPECT_TRUE(plane.Raycast({{0, 0, 0}, {0, 0, 1}}, d));
    EXPECT_FLOAT_EQ(d, 5);
    EXPECT_FALSE(plane.Raycast({{0, 0, 0}, {1, 0, 0}}, d));
    EXPECT_FALSE(plane.Raycast({{0, 0, 0}, {0, 0, -1}}, d));
}

}  // namespace
