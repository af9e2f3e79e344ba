#pragma once
// A line drawn through points, of a given width, facing the camera (the
// game's guide ring around the ball is one).

#include <vector>

#include "engine/Math.h"

namespace engine::graph {

struct LineStrip {
    std::vector<Vec3> points;
    float width = 0.05f;
    Color color = Color::White();
    bool useWorldSpace = false;  // false: points are in the node's local space
    bool loop = false;           // joins the last point to the first
    // How many of `points` are drawn (the rest are kept but hidden); -1 for all.
    int positionCount = -1;

    int drawnCount() const {
        int n = static_cast<int>(points.size());
        return positionCount < 0 || positionCount > n ? n : positionCount;
    }
};

}  // namespace engine::graph
