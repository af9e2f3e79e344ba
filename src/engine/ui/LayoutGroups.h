#pragma once
// Layout groups: nodes with a LayoutGroup place their active children one
// after another in sibling order. Each placed child is anchored at its
// parent's upper-left corner; its size is its sizeDelta (or the inner width
// or height when the group expands children). A group with fitContent grows
// or shrinks along its stacking direction to hold its children.

#include "engine/Math.h"

namespace engine::ui {

class Node;

// Lays out every group in the subtree: fitted sizes first (deepest groups
// first, so an outer group sees the fitted inner ones), then positions.
void ApplyLayouts(Node& root, Vec2 canvasSize);

// Lays out one node's children (no recursion).
void ApplyLayout(Node& node, Vec2 canvasSize);

}  // namespace engine::ui
