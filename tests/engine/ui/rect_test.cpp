/*
 * Checks the rectangle arithmetic that turns anchors, pivot, position, size, scale and rotation
 * into canvas coordinates. Tests set fields on a node below a stretched root and compare WorldRect
 * with figures worked out by hand. Nothing is cached from the tests' point of view: a field
 * changed between two calls shows in the next result. The origin is the lower-left corner and y
 * points up.
 */
#include <gtest/gtest.h>

#include "TestTree.h"
#include "engine/ui/RectMath.h"

namespace engine::ui {
namespace {

using testing::kCanvas;
using testing::StretchedRoot;

// Compares with a tolerance, since scaling and rotation bring in float rounding, and labels each
// side with the case.
void ExpectRect(const Rect& got, const Rect& want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 1e-3) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3) << what;
    EXPECT_NEAR(got.width, want.width, 1e-3) << what;
    EXPECT_NEAR(got.height, want.height, 1e-3) << what;
}

TEST(RectMath, AnchorsPivotAndSizeTable) {
    struct Case {
        const char* what;
        Vec2 anchorMin, anchorMax, pivot;
        Vec2 pos, size;
        Rect want;
    };
    // The size is the anchor span plus sizeDelta, and the pivot lands at the anchor point plus the
    // position. Stretched with margins: 1280 - 40 = 1240 and 720 - 20 = 700, centred, so it starts
    // at (20, 10). Bottom-right: the pivot is at (1280 - 10, 10) = (1270, 10), and a width of 50
    // to its left gives x 1220.
    const Case cases[] = {
        {"centred",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {200, 100},
         {540, 310, 200, 100}},
        {"centred, moved",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {100, -50},
         {200, 100},
         {640, 260, 200, 100}},
        {"top-left corner, pivot top-left",
         {0, 1},
         {0, 1},
         {0, 1},
         {20, -30},
         {100, 40},
         {20, 650, 100, 40}},
        {"bottom-right, pivot bottom-right",
         {1, 0},
         {1, 0},
         {1, 0},
         {-10, 10},
         {50, 50},
         {1220, 10, 50, 50}},
        {"stretched with margins",
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {0, 0},
         {-40, -20},
         {20, 10, 1240, 700}},
        {"top strip", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 80}, {0, 640, 1280, 80}},
        {"left half", {0, 0}, {0.5f, 1}, {0, 0.5f}, {0, 0}, {0, 0}, {0, 0, 640, 720}},
    };
    for (const Case& c : cases) {
        // A new tree for each case keeps fields from carrying over.
        auto root = StretchedRoot();
        Node& n = root->CreateChild("n");
        n.anchorMin = c.anchorMin;
        n.anchorMax = c.anchorMax;
        n.pivot = c.pivot;
        n.anchoredPosition = {c.pos.x, c.pos.y, 0};
        n.sizeDelta = c.size;
        ExpectRect(WorldRect(n, kCanvas), c.want, c.what);
    }
}

TEST(RectMath, ScaleActsAroundThePivotAndCarriesToChildren) {
    auto root = StretchedRoot();
    Node& panel = testing::Box(*root, "panel", {0, 0}, {400, 200});
    panel.localScale = {0.5f, 0.5f, 1};
    ExpectRect(WorldRect(panel, kCanvas), {540, 310, 200, 100}, "half size about the centre");

    // Both the offset and the size are scaled by the parent: the centre lands at x 690, and half
    // of the scaled 50 gives a left edge of 665.
    Node& child = testing::Box(panel, "child", {100, 0}, {100, 100});
    // 100 units right of the panel's centre at half scale: 50 canvas units.
    ExpectRect(WorldRect(child, kCanvas), {665, 335, 50, 50}, "child of a scaled panel");

    // The position now places the corner instead of the centre, so the lower-left corner moves to
    // (640, 360) and the halved panel extends up and right from it.
    panel.pivot = {0, 0};  // scale about the lower-left corner now
    ExpectRect(WorldRect(panel, kCanvas), {640, 360, 200, 100}, "pivot at the corner");
}

TEST(RectMath, RotationGivesTheBoundingBox) {
    auto root = StretchedRoot();
    Node& n = testing::Box(*root, "n", {0, 0}, {200, 100});
    // Rotation is in degrees. Turned about its centre (640, 360), the 200x100 box covers 100x200,
    // so it starts at (590, 260).
    n.rotation = 90;
    ExpectRect(WorldRect(n, kCanvas), {590, 260, 100, 200}, "quarter turn");
}

TEST(RectMath, ChildAnchorsUseTheParentsRectangle) {
    auto root = StretchedRoot();
    Node& panel = testing::Box(*root, "panel", {0, 0}, {400, 200});  // 440..840, 260..460
    Node& corner = panel.CreateChild("corner");
    // Anchor (1, 1) is the panel's upper-right corner at (840, 460), not the canvas's. The pivot
    // hangs the 40x40 box inwards from there.
    corner.anchorMin = corner.anchorMax = {1, 1};
    corner.pivot = {1, 1};
    corner.sizeDelta = {40, 40};
    ExpectRect(WorldRect(corner, kCanvas), {800, 420, 40, 40}, "upper-right of the panel");
}

TEST(RectMath, ZeroScaleCannotBeInverted) {
    auto root = StretchedRoot();
    Node& n = testing::Box(*root, "n", {0, 0}, {100, 100});
    n.localScale = {0, 1, 1};
    // The point is the node's own centre, yet a hit test has to map it back through the scale, and
    // a zero axis has no inverse. The answer must be a plain miss.
    EXPECT_FALSE(Contains(PlaceInCanvas(n, kCanvas), {640, 360}));
    // One zero axis is enough to count as zero scale.
    EXPECT_TRUE(IsZeroScale(n.localScale));
}

}  // namespace
}  // namespace engine::ui
