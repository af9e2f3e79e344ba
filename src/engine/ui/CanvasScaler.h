#pragma once
// Maps the UI's reference space onto a window of any size, scaling with the
// screen: the scale factor blends the width ratio and the height ratio on a
// logarithmic scale (match 0 follows the width, 1 the height, 0.5 both
// equally). The canvas then measures window / factor reference units: exactly
// 1280x720 for any 16:9 window, wider or taller for other shapes, so nodes
// anchored to an edge stay on that edge.

#include "engine/Math.h"

namespace engine::ui {

struct CanvasScaler {
    Vec2 referenceResolution = {1280, 720};
    float matchWidthOrHeight = 0.5f;

    // Window pixels per reference unit; 1 for a degenerate window or reference.
    float ScaleFactor(Vec2 window) const;
    // The canvas size in reference units for a window.
    Vec2 CanvasSize(Vec2 window) const;
    Vec2 ScreenToCanvas(Vec2 screen, Vec2 window) const;
    Vec2 CanvasToScreen(Vec2 canvas, Vec2 window) const;
};

}  // namespace engine::ui
