#pragma once
// Scroll views: a node with a ScrollRect moves its content node inside its
// viewport. Positions are normalised like the usual toolkit's: x 0 shows the
// content's left edge, 1 its right edge; y 0 shows the bottom, 1 the top.
// Content that fits the viewport along an axis does not scroll along it.
// Scrolling stops at the content's edges (no elastic overshoot). Each call
// lays out the content first, so rows just added count at once.

#include "engine/Math.h"

namespace engine::ui {

class Node;

// The content and viewport nodes of a scroll node (the viewport falls back to
// the scroll node itself); null content when the path finds nothing.
Node* ScrollContent(const Node& scroll);
Node* ScrollViewport(const Node& scroll);

Vec2 NormalizedPosition(const Node& scroll, Vec2 canvasSize);
// Each axis is clamped to 0..1; an axis the content fits is left alone.
void SetNormalizedPosition(Node& scroll, Vec2 position, Vec2 canvasSize);
void SetVerticalNormalizedPosition(Node& scroll, float y, Vec2 canvasSize);
void SetHorizontalNormalizedPosition(Node& scroll, float x, Vec2 canvasSize);

// Moves the content by a canvas-space delta along the allowed axes, clamped
// to the content's edges. Returns the movement that happened.
Vec2 ScrollBy(Node& scroll, Vec2 canvasDelta, Vec2 canvasSize);

}  // namespace engine::ui
