/*
 * Turns layout groups into plain rect-transform values, written into the children's anchors, sizes
 * and positions. ApplyLayouts walks the tree twice: children before parents to settle fitted
 * sizes, then parents before children to place everything inside final rectangles. Both passes go
 * through ApplyLayout, which hands the node to Stack or Grid; these measure the active children,
 * may resize the node through Fit, and write each child through Put.
 */
#include "engine/ui/LayoutGroups.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/ui/Node.h"
#include "engine/ui/RectMath.h"

namespace engine::ui {
namespace {

// 0 for left/upper, 0.5 for centre/middle, 1 for right/lower.
float ColumnShare(TextAnchor a) {
    // Needs the enumerators numbered row by row, three to a row: value 5 gives 5 % 3 = 2, so 1,
    // the right edge.
    return static_cast<float>(static_cast<int>(a) % 3) / 2.f;
}
float RowShare(TextAnchor a) {
    // The inner division must stay integral: value 5 gives 5 / 3 = 1, so 0.5, the middle row.
    return static_cast<float>(static_cast<int>(a) / 3) / 2.f;
}

// The rectangle of the node's parent, in the parent's own space.
Rect ParentRect(const Node& node, Vec2 canvasSize) {
    if (node.parent() == nullptr) return {0, 0, canvasSize.x, canvasSize.y};
    return PlaceInCanvas(*node.parent(), canvasSize).local;
}

// Places a child's upper-left corner at (left, top) below the parent's
// upper-left corner, with the given size.
void Put(Node& child, float left, float top, float w, float h) {
    // Equal anchors make the anchor region a point, so sizeDelta becomes the child's whole size.
    child.anchorMin = {0, 1};
    child.anchorMax = {0, 1};
    child.sizeDelta = {w, h};
    child.anchoredPosition.x = left + child.pivot.x * w;
    // y grows upwards, so distances down are negative: top 10, height 40 and pivot 0.5 give -(10 +
    // 20) = -30.
    child.anchoredPosition.y = -(top + (1 - child.pivot.y) * h);
}

std::vector<Node*> Placed(const Node& node) {
    std::vector<Node*> out;
    for (const auto& c : node.children()) {
        if (c->active) out.push_back(c.get());
    }
    return out;
}

// Makes the node's own height (vertical) or width (horizontal) `want`.
void Fit(Node& node, Vec2 canvasSize, bool vertical, float want) {
    Rect parent = ParentRect(node, canvasSize);
    if (vertical) {
        // Solves size = parent size * anchor span + sizeDelta for sizeDelta: 300 wanted in a
        // parent of 1000 with anchors 0 to 1 gives -700.
        node.sizeDelta.y = want - parent.height * (node.anchorMax.y - node.anchorMin.y);
    } else {
        node.sizeDelta.x = want - parent.width * (node.anchorMax.x - node.anchorMin.x);
    }
}

void Stack(Node& node, const LayoutGroup& g, Vec2 canvasSize, bool vertical) {
    std::vector<Node*> items = Placed(node);
    float total = 0;
    for (Node* c : items) total += vertical ? c->sizeDelta.y : c->sizeDelta.x;
    // The check for no items matters: size() - 1 is unsigned and would wrap round.
    if (!items.empty()) total += g.spacing * static_cast<float>(items.size() - 1);
    const Padding& p = g.padding;
    if (g.fitContent) {
        // Must come before the node's rectangle is read below, or the children would be aligned in
        // the old size.
        Fit(node, canvasSize, vertical, total + (vertical ? p.top + p.bottom : p.left + p.right));
    }
    Rect own = PlaceInCanvas(node, canvasSize).local;
    float innerW = own.width - p.left - p.right;
    float innerH = own.height - p.top - p.bottom;
    // Unused length goes ahead of the first child: 300 inside, 200 used and middle alignment start
    // it at 50.
    float along = vertical ? (innerH - total) * RowShare(g.childAlignment)
                           : (innerW - total) * ColumnShare(g.childAlignment);
    for (Node* c : items) {
        float w = c->sizeDelta.x, h = c->sizeDelta.y;
        if (vertical) {
            if (g.expandChildWidth) w = innerW;
            float left = p.left + (innerW - w) * ColumnShare(g.childAlignment);
            Put(*c, left, p.top + along, w, h);
            along += h + g.spacing;
        } else {
            if (g.expandChildHeight) h = innerH;
            float top = p.top + (innerH - h) * RowShare(g.childAlignment);
            Put(*c, p.left + along, top, w, h);
            along += w + g.spacing;
        }
    }
}

void Grid(Node& node, const LayoutGroup& g, Vec2 canvasSize) {
    std::vector<Node*> items = Placed(node);
    const Padding& p = g.padding;
    Rect own = PlaceInCanvas(node, canvasSize).local;
    float innerW = own.width - p.left - p.right;
    int columns = g.constraintCount;
    if (columns <= 0) {
        // One gap is added because n columns have n - 1 gaps: width 320, cell 100 and gap 10 give
        // 330 / 110 = 3.
        float step = g.cellSize.x + g.gridSpacing.x;
        columns = step > 0 ? static_cast<int>(std::floor((innerW + g.gridSpacing.x) / step)) : 1;
    }
    columns = std::max(columns, 1);
    int count = static_cast<int>(items.size());
    int rows = (count + columns - 1) / columns;
    // A single short row is aligned by the columns it fills: 2 items with 5 columns make a block 2
    // wide.
    int usedColumns = std::min(columns, std::max(count, 1));
    float blockW = usedColumns * g.cellSize.x + (usedColumns - 1) * g.gridSpacing.x;
    float blockH = rows > 0 ? rows * g.cellSize.y + (rows - 1) * g.gridSpacing.y : 0;
    if (g.fitContent) {
        // Only the height is fitted, so the column count worked out from the width still holds.
        Fit(node, canvasSize, true, blockH + p.top + p.bottom);
        own = PlaceInCanvas(node, canvasSize).local;
    }
    float innerH = own.height - p.top - p.bottom;
    float left0 = p.left + (innerW - blockW) * ColumnShare(g.childAlignment);
    float top0 = p.top + (innerH - blockH) * RowShare(g.childAlignment);
    for (int i = 0; i < count; ++i) {
        int row = i / columns, col = i % columns;
        Put(*items[i], left0 + col * (g.cellSize.x + g.gridSpacing.x),
            top0 + row * (g.cellSize.y + g.gridSpacing.y), g.cellSize.x, g.cellSize.y);
    }
}

void FitPass(Node& node, Vec2 canvasSize) {
    for (const auto& c : node.children()) FitPass(*c, canvasSize);
    if (node.layout && node.layout->fitContent) ApplyLayout(node, canvasSize);
}

// Parent first, because placing a child may also change its size, which the child's own group then
// has to use.
void PlacePass(Node& node, Vec2 canvasSize) {
    if (node.layout) ApplyLayout(node, canvasSize);
    for (const auto& c : node.children()) PlacePass(*c, canvasSize);
}

}  // namespace

void ApplyLayout(Node& node, Vec2 canvasSize) {
    if (!node.layout) return;
    const LayoutGroup g = *node.layout;
    switch (g.kind) {
        case LayoutKind::Vertical:
            Stack(node, g, canvasSize, true);
            break;
        case LayoutKind::Horizontal:
            Stack(node, g, canvasSize, false);
            break;
        case LayoutKind::Grid:
            Grid(node, g, canvasSize);
            break;
    }
}

void ApplyLayouts(Node& root, Vec2 canvasSize) {
    FitPass(root, canvasSize);
    PlacePass(root, canvasSize);
}

}  // namespace engine::ui
