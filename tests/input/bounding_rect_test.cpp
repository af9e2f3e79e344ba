// Screen rectangles of 3D objects and the explicit "no rectangle" state.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/graph/Camera.h"
#include "engine/graph/Primitives.h"
#include "engine/graph/Scene.h"
#include "input/GameEngine.h"
#include "input/_TrelvoInput.h"

namespace {

using Trelvo::Gaming::Engine::_TrelvoInput;
using Trelvo::Gaming::Engine::GameEngine;
using Trelvo::Gaming::Engine::ScreenRect;

struct View {
    View() {
        camera = &scene.root().Create<engine::graph::Camera>("cam");
        camera->orthographic = true;
        camera->orthographicSize = 5;  // 10 units over 720 pixels: 72 per unit
        box = &scene.root().Create<engine::graph::Node>("box");
        box->setMesh(engine::graph::MakeBox({2, 2, 2}));
        // Off centre by a different amount on each axis, so a swapped or flipped axis would show
        // in the expected numbers.
        box->setPosition({1, 2, 10});
    }
    engine::graph::Scene scene;
    // The scene owns both nodes, so these pointers are valid as long as the View is.
    engine::graph::Camera* camera;
    engine::graph::Node* box;
};

TEST(BoundingRect, SpansTheProjectedCornersWithTheTopLeftOrigin) {
    View v;
    ScreenRect r = GameEngine::GetBoundingRect(*v.box, *v.camera);
    ASSERT_TRUE(r.has());
    // x from 0 to 2 units right of centre; y from 1 to 3 units up, i.e. above
    // the middle, which is a small y with the origin at the top.
    EXPECT_NEAR(r.rect->x, 640, 0.5f);
    // Two units at 72 pixels each.
    EXPECT_NEAR(r.rect->width, 144, 0.5f);
    // The top edge is 3 units up: 360 - 216 = 144. The bottom edge, 1 unit up, is at 288, which
    // gives the height of 144 below.
    EXPECT_NEAR(r.rect->y, 360 - 3 * 72, 0.5f);
    EXPECT_NEAR(r.rect->height, 144, 0.5f);
}

TEST(BoundingRect, BufferWidensEachSide) {
    View v;
    ScreenRect plain = GameEngine::GetBoundingRect(*v.box, *v.camera);
    ScreenRect wide = GameEngine::GetBoundingRect(*v.box, *v.camera, engine::Rect{10, 20, 30, 40});
    ASSERT_TRUE(plain.has() && wide.has());
    // The buffer's four numbers act as left, top, right and bottom margins. The left 10 moves x,
    // and the width grows by 10 + 30 = 40; the top 20 moves y, and the height grows by 20 + 40 =
    // 60.
    EXPECT_NEAR(wide.rect->x, plain.rect->x - 10, 1e-3f);
    EXPECT_NEAR(wide.rect->y, plain.rect->y - 20, 1e-3f);
    EXPECT_NEAR(wide.rect->width, plain.rect->width + 40, 1e-3f);
    EXPECT_NEAR(wide.rect->height, plain.rect->height + 60, 1e-3f);
}

TEST(BoundingRect, NoMeshOrBehindTheCameraGivesNoRectangle) {
    View v;
    engine::graph::Node& bare = v.scene.root().Create<engine::graph::Node>("bare");
    // A node without a mesh has no corners to project.
    EXPECT_FALSE(GameEngine::GetBoundingRect(bare, *v.camera).has());
    // The box now spans z from -11 to -9, on the other side of the camera from where View puts it.
    v.box->setPosition({0, 0, -10});
    v.camera->orthographic = false;
    EXPECT_FALSE(GameEngine::GetBoundingRect(*v.box, *v.camera).has());
}

TEST(ScreenRectContains, NoRectangleAndInvalidTouchNeverMatch) {
    ScreenRect none = ScreenRect::None();
    // The points run from the origin to huge values on both sides, so that no coordinate can pass
    // for a match when there is no rectangle.
    const engine::Vec2 points[] = {
        {0, 0}, {-2147483648.f, -2147483648.f}, {-4294967296.f, -4294967296.f}, {1e30f, 1e30f}};
    for (engine::Vec2 p : points) EXPECT_FALSE(none.Contains(p));
    // A rectangle reaching far to the negative side still refuses InvalidTouch.
    ScreenRect huge{engine::Rect{-1e12f, -1e12f, 2e12f, 2e12f}};
    // Shows that the rectangle does take ordinary points, so the refusal below is due to
    // InvalidTouch itself.
    EXPECT_TRUE(huge.Contains({0, 0}));
    EXPECT_FALSE(huge.Contains(_TrelvoInput::InvalidTouch));
}

TEST(ScreenRectContains, EdgesAreInside) {
    // Covers x from 10 to 40 and y from 20 to 60. Both corners count as inside, while a point 0.1
    // beyond an edge does not.
    ScreenRect r{engine::Rect{10, 20, 30, 40}};
    struct Case {
        engine::Vec2 p;
        bool inside;
    } cases[] = {{{10, 20}, true},    {{40, 60}, true},     {{25, 40}, true},
                 {{9.9f, 40}, false}, {{40.1f, 40}, false}, {{25, 60.1f}, false}};
    for (const Case& c : cases) EXPECT_EQ(r.Contains(c.p), c.inside) << c.p.x << "," << c.p.y;
}

TEST(GameEngineStatics, StartValues) {
    // The statics keep what earlier tests in the process left in them, so the start values only
    // show after a reset.
    GameEngine::Reset();
    EXPECT_EQ(GameEngine::CurrentLayer, "Base");
    EXPECT_FALSE(GameEngine::IsMessageOn());
    EXPECT_FLOAT_EQ(GameEngine::DOUBLE_CLICK_THRESH_HOLD, 0.5f);
    EXPECT_EQ(GameEngine::SIZE, 8);
    EXPECT_FALSE(GameEngine::IsInternetConnection());
}

}  // namespace
