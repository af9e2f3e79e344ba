#pragma once
// Which node the pointer is on: the topmost visible raycast target under a
// canvas point. Later siblings are above earlier ones and children above
// their parent. Inactive or zero-scale nodes hide their whole subtree; a
// group that does not block raycasts lets the pointer through its subtree;
// masks and scroll viewports clip their descendants.
//
// Raycast targets: images and texts with raycastTarget set, and every node
// carrying a control (button, toggle, slider, input field, drop-down, scroll
// view), so that a control is reachable even without a graphic.

#include "engine/Math.h"

namespace engine::ui {

class Node;

bool IsRaycastTarget(const Node& node);

// The hit node, or null. `canvasSize` is the root's parent rectangle.
Node* Raycast(Node& root, Vec2 canvasSize, Vec2 canvasPoint);

// The nearest node, from `node` up, that carries a clickable control
// (button, toggle, input field, drop-down, slider); null when none.
Node* ClickTarget(Node* node);
// The nearest node, from `node` up, that takes drags: a slider or a scroll view.
Node* DragTarget(Node* node);

}  // namespace engine::ui
