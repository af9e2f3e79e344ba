/*
 * Builds small node trees and asks Raycast which node is on top at a point, without a Canvas
 * object, input or frames. Raycast works from the tree, the canvas size and the point alone, and
 * returns null where nothing takes the hit. Points are in canvas units with y pointing up, so a
 * node at {0, 0} under the root is centred at {640, 360}.
 */
#include <gtest/gtest.h>

#include "TestTree.h"
#include "engine/ui/HitTest.h"

namespace engine::ui {
namespace {

using testing::ImageBox;
using testing::kCanvas;

class HitTest : public ::testing::Test {
  protected:
    HitTest() : root(testing::StretchedRoot()) {}
    Node* At(Vec2 p) { return Raycast(*root, kCanvas, p); }
    std::unique_ptr<Node> root;
};

TEST_F(HitTest, LaterSiblingsAndChildrenAreOnTop) {
    Node& back = ImageBox(*root, "back", {0, 0}, {400, 400});
    Node& front = ImageBox(*root, "front", {0, 0}, {100, 100});
    Node& inner = ImageBox(back, "inner", {150, 0}, {50, 50});
    EXPECT_EQ(At({640, 360}), &front);
    // inner is clear of front, which spans x 590..690. Being a child of back, it lies above it.
    EXPECT_EQ(At({640 + 150, 360}), &inner);
    EXPECT_EQ(At({640 - 150, 360}), &back);
    EXPECT_EQ(At({10, 10}), nullptr);

    front.SetSiblingIndex(0);  // now drawn first: the back panel covers it
    EXPECT_EQ(At({640, 360}), &back);
}

TEST_F(HitTest, InactiveOrZeroScaleAncestorsHideTheirSubtree) {
    Node& below = ImageBox(*root, "below", {0, 0}, {300, 300});
    Node& screen = testing::Box(*root, "screen", {0, 0}, {300, 300});
    Node& button = testing::ButtonBox(screen, "button", {0, 0}, {100, 100});
    EXPECT_EQ(At({640, 360}), &button);

    struct Case {
        const char* what;
        bool active;
        Vec3 scale;
    };
    const Case hidden[] = {
        {"inactive", false, {1, 1, 1}},
        {"scale 0", true, {0, 0, 0}},
        {"x scale 0", true, {0, 1, 1}},
        {"y scale 0", true, {1, 0, 1}},
    };
    for (const Case& c : hidden) {
        screen.active = c.active;
        // Only the parent is changed: the button keeps its own active flag and scale, yet it
        // counts as invisible and the hit falls through to below.
        screen.localScale = c.scale;
        EXPECT_EQ(At({640, 360}), &below) << c.what;
        EXPECT_FALSE(button.visible()) << c.what;
    }
    screen.active = true;
    screen.localScale = {1, 1, 1};
    EXPECT_EQ(At({640, 360}), &button);
}

TEST_F(HitTest, NonTargetsAndPassThroughGroupsLetThePointerThrough) {
    Node& below = ImageBox(*root, "below", {0, 0}, {300, 300});
    Node& label = testing::Box(*root, "label", {0, 0}, {300, 300});
    label.text.emplace().value = "decoration";
    label.text->raycastTarget = false;
    Node& picture = ImageBox(*root, "picture", {0, 0}, {300, 300});
    picture.image->raycastTarget = false;
    EXPECT_EQ(At({640, 360}), &below);

    Node& overlay = ImageBox(*root, "overlay", {0, 0}, {300, 300});
    EXPECT_EQ(At({640, 360}), &overlay);
    // The flag on the group outweighs the overlay's own image, which still took the hit just
    // before.
    overlay.group.emplace().blocksRaycasts = false;
    EXPECT_EQ(At({640, 360}), &below);
}

TEST_F(HitTest, MasksAndScrollViewportsClipDescendants) {
    Node& below = ImageBox(*root, "below", {0, 0}, {1000, 600});
    Node& masked = ImageBox(*root, "masked", {0, 0}, {200, 200});
    masked.mask.emplace();
    // spill covers x 690..990 and its parent's mask ends at 740, so 730 lies in both and 840 only
    // in spill.
    Node& spill = ImageBox(masked, "spill", {200, 0}, {300, 100});  // sticks out to the right
    EXPECT_EQ(At({640 + 90, 360}), &spill);                         // inside the mask
    EXPECT_EQ(At({640 + 200, 360}), &below);                        // outside: clipped

    Node& scroll = ImageBox(*root, "scroll", {-300, 0}, {200, 200});
    scroll.scrollRect.emplace();
    Node& viewport = testing::Box(scroll, "Viewport", {0, 0}, {200, 100});
    Node& content = testing::Box(viewport, "Content", {0, 0}, {200, 400});
    // The row covers y 485..535 and the viewport 310..410. Moving the content down by 150 brings
    // the row to 335..385, inside the viewport.
    Node& row = ImageBox(content, "row", {0, 150}, {200, 50});  // above the viewport
    EXPECT_EQ(At({340, 360 + 150}), &below);                    // clipped by the viewport
    content.anchoredPosition.y = -150;                          // scrolled into view
    EXPECT_EQ(At({340, 360}), &row);
}

TEST_F(HitTest, RotatedNodesAreHitExactly) {
    Node& bar = ImageBox(*root, "bar", {0, 0}, {400, 20});
    // The point 150 above the centre is inside the turned bar and the one 150 to the side is not.
    // The unturned rectangle would give the opposite answers.
    bar.rotation = 90;  // now a vertical bar 20 wide, 400 tall
    EXPECT_EQ(At({640, 360 + 150}), &bar);
    EXPECT_EQ(At({640 + 150, 360}), nullptr);
}

TEST_F(HitTest, ClickAndDragTargetsWalkUp) {
    Node& scroll = testing::Box(*root, "scroll", {0, 0}, {400, 400});
    scroll.scrollRect.emplace().viewportPath = "";
    Node& button = testing::ButtonBox(scroll, "button", {0, 0}, {200, 100});
    Node& label = testing::Box(button, "label", {0, 0}, {200, 100});
    // The text takes the hit itself although it has no button. Click and drag targets are
    // therefore looked up through the parents, each stopping at the first node of its kind, or at
    // null when there is none.
    label.text.emplace().raycastTarget = true;
    EXPECT_EQ(At({640, 360}), &label);
    EXPECT_EQ(ClickTarget(&label), &button);
    EXPECT_EQ(DragTarget(&label), &scroll);
    EXPECT_EQ(ClickTarget(root.get()), nullptr);
}

}  // namespace
}  // namespace engine::ui
