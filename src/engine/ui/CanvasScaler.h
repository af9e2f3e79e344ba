#pragma once
// Maps the UI's reference space onto a window of any size, scaling with the
// screen: the scale factor blends the width ratio and the height ratio on a
// logarithmic scale (match 0 follows the width, 1 the height, 0.5 both
// equally). The canvas then measures window / factor reference units: exactly
// 1280x720 for any 16:9 window, wider or taller for other shapes, so nodes
// anchored to an edge stay on that edge.
//
// With `expand` (the default) the canvas never comes out smaller than the
// reference in either direction: a window narrower than the reference's shape
// gets a taller canvas, a wider one a wider canvas, so everything a layout
// places inside the reference rectangle is on screen at any shape (at 4:3,
// 1280 x 960 and not 1108 x 831 with nodes beyond both sides).

#include "engine/Math.h"

namespace engine::ui {

struct CanvasScaler {
    Vec2 referenceResolution = {1280, 720};
    float matchWidthOrHeight = 0.5f;
    bool expand = true;

    // Window pixels per reference unit; 1 for a degenerate window or reference.
    float ScaleFactor(Vec2 window) const;
    // The canvas size in reference units for a window.
    Vec2 CanvasSize(Vec2 window) const;
    Vec2 ScreenToCanvas(Vec2 screen, Vec2 window) const;
    Vec2 CanvasToScreen(Vec2 canvas, Vec2 window) const;
};

}  // namespace engine::ui
