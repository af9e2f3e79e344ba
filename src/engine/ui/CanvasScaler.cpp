/*
 * Converts between window pixels and reference units with one factor for both axes, computed
 * afresh from the window size on each call.
 */
#include "engine/ui/CanvasScaler.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

float CanvasScaler::ScaleFactor(Vec2 window) const {
    if (window.x <= 0 || window.y <= 0 || referenceResolution.x <= 0 ||
        referenceResolution.y <= 0) {
        return 1;
    }
    float logWidth = std::log2(window.x / referenceResolution.x);
    float logHeight = std::log2(window.y / referenceResolution.y);
    // The smaller ratio wins: 1024x768 against 1280x720 gives 0.8 and 1.07, so the factor is 0.8
    // and the canvas 1280x960.
    if (expand) return std::exp2(std::min(logWidth, logHeight));
    float match = Clamp01(matchWidthOrHeight);
    // Ratios 2 and 1 have logarithms 1 and 0; match 0.5 gives 2^0.5, about 1.41.
    return std::exp2(logWidth + (logHeight - logWidth) * match);
}

Vec2 CanvasScaler::CanvasSize(Vec2 window) const {
    float f = ScaleFactor(window);
    if (window.x <= 0 || window.y <= 0) return referenceResolution;
    return {window.x / f, window.y / f};
}

Vec2 CanvasScaler::ScreenToCanvas(Vec2 screen, Vec2 window) const {
    float f = ScaleFactor(window);
    return {screen.x / f, screen.y / f};
}

Vec2 CanvasScaler::CanvasToScreen(Vec2 canvas, Vec2 window) const {
    float f = ScaleFactor(window);
    return {canvas.x * f, canvas.y * f};
}

}  // namespace engine::ui
