/*
 * Checks how layout groups place and size their children. Each test builds a tree under a
 * stretched root, fills in a node's layout settings, runs ApplyLayouts and then reads the outcome
 * with WorldRect. ApplyLayouts has to run again after children change, because it is what moves
 * them.
 */
#include <gtest/gtest.h>

#include "TestTree.h"
#include "engine/ui/LayoutGroups.h"
#include "engine/ui/RectMath.h"

namespace engine::ui {
namespace {

using testing::kCanvas;

// Builds the list the first three tests share. The padding is left 5, right 5, top 20 and bottom
// 5, so the children get x 445..835 and y 215..490. The uneven top padding exposes any mix-up of
// the sides.
Node& Rows(Node& parent, LayoutKind kind) {
    Node& list = testing::Box(parent, "List", {0, 0}, {400, 300});  // x 440..840, y 210..510
    auto& g = list.layout.emplace();
    g.kind = kind;
    g.spacing = 10;
    g.padding = {5, 5, 20, 5};
    return list;
}

TEST(LayoutGroups, VerticalStacksRowsFromTheTop) {
    auto root = testing::StretchedRoot();
    Node& list = Rows(*root, LayoutKind::Vertical);
    list.layout->expandChildWidth = true;
    Node& a = testing::Box(list, "a", {0, 0}, {100, 50});
    Node& hidden = testing::Box(list, "hidden", {0, 0}, {100, 50});
    hidden.active = false;  // inactive rows take no room
    Node& b = testing::Box(list, "b", {0, 0}, {100, 30});
    ApplyLayouts(*root, kCanvas);
    // The inner top is 510 - 20 = 490, so the first row starts at 440. The next lies 10 + 30 lower
    // at 400, with no gap for the hidden row. Expanding widens both from 100 to 400 - 5 - 5 = 390.
    EXPECT_EQ(WorldRect(a, kCanvas), (Rect{445, 510 - 20 - 50, 390, 50}));
    EXPECT_EQ(WorldRect(b, kCanvas), (Rect{445, 510 - 20 - 50 - 10 - 30, 390, 30}));
}

TEST(LayoutGroups, AlignmentPlacesTheBlock) {
    struct Case {
        TextAnchor align;
        Rect want;
    };
    // Alignment works inside the padding, not the whole list. For MiddleCenter the inner middle is
    // (640, 352.5), and taking off half of 100x50 gives (590, 327.5).
    const Case cases[] = {
        {TextAnchor::UpperLeft, {445, 440, 100, 50}},
        {TextAnchor::MiddleCenter, {590, 327.5f, 100, 50}},
        {TextAnchor::LowerRight, {735, 215, 100, 50}},
    };
    for (const Case& c : cases) {
        auto root = testing::StretchedRoot();
        Node& list = Rows(*root, LayoutKind::Vertical);
        list.layout->childAlignment = c.align;
        Node& a = testing::Box(list, "a", {0, 0}, {100, 50});
        ApplyLayouts(*root, kCanvas);
        EXPECT_EQ(WorldRect(a, kCanvas), c.want) << static_cast<int>(c.align);
    }
}

TEST(LayoutGroups, HorizontalAndGrid) {
    auto root = testing::StretchedRoot();
    Node& bar = Rows(*root, LayoutKind::Horizontal);
    Node& a = testing::Box(bar, "a", {0, 0}, {60, 40});
    Node& b = testing::Box(bar, "b", {0, 0}, {80, 40});
    ApplyLayouts(*root, kCanvas);
    EXPECT_EQ(WorldRect(a, kCanvas), (Rect{445, 450, 60, 40}));
    // The second box starts at 445 + 60 + 10 = 515, and both keep their own widths.
    EXPECT_EQ(WorldRect(b, kCanvas), (Rect{515, 450, 80, 40}));

    auto root2 = testing::StretchedRoot();
    Node& grid = Rows(*root2, LayoutKind::Grid);
    grid.layout->cellSize = {100, 50};
    grid.layout->gridSpacing = {10, 5};
    std::vector<Node*> cells;
    // The 1x1 size is deliberately unlike cellSize, so the checks show that the grid imposes its
    // own size.
    for (int i = 0; i < 5; ++i) cells.push_back(&testing::Box(grid, "c", {0, 0}, {1, 1}));
    ApplyLayouts(*root2, kCanvas);
    // Inner width 390 holds three 100-wide cells with 10 between them.
    EXPECT_EQ(WorldRect(*cells[0], kCanvas), (Rect{445, 440, 100, 50}));
    EXPECT_EQ(WorldRect(*cells[2], kCanvas), (Rect{665, 440, 100, 50}));
    // A fourth cell would need 4 * 100 + 3 * 10 = 430 of the 390 available, so it wraps. The row
    // gap is 5 from gridSpacing and not the 10 in spacing: 440 - 5 - 50 = 385.
    EXPECT_EQ(WorldRect(*cells[3], kCanvas), (Rect{445, 385, 100, 50}));
}

TEST(LayoutGroups, FitContentGrowsTheListForScrolling) {
    auto root = testing::StretchedRoot();
    Node& content = root->CreateChild("Content");
    // Anchored and pivoted at the top edge, the content grows downwards and its first row stays at
    // the top.
    content.anchorMin = {0, 1};
    content.anchorMax = {1, 1};
    content.pivot = {0.5f, 1};
    content.sizeDelta = {0, 0};
    auto& g = content.layout.emplace();
    g.spacing = 10;
    g.fitContent = true;
    for (int i = 0; i < 4; ++i) testing::Box(content, "row", {0, 0}, {200, 100});
    ApplyLayouts(*root, kCanvas);
    EXPECT_FLOAT_EQ(WorldRect(content, kCanvas).height, 4 * 100 + 3 * 10);
    content.child(0)->Destroy();
    // After a row is removed the height must shrink too, from 430 to 320, and the row that is now
    // first must touch the top of the canvas.
    ApplyLayouts(*root, kCanvas);
    EXPECT_FLOAT_EQ(WorldRect(content, kCanvas).height, 3 * 100 + 2 * 10);
    EXPECT_FLOAT_EQ(WorldRect(*content.child(0), kCanvas).y, 720 - 100);
}

}  // namespace
}  // namespace engine::ui
