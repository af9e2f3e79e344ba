#pragma once
// The lines the two rackets may move within, in the court frame (net at x = 0,
// the local half x > 0). The opponent's line runs from -0.5 (near the net) to
// -11.5 (far end): "min" and "max" name the nearest and the farthest line, not
// the smaller and the larger number, so clamps go through the helpers below,
// which order the bounds first.

#include "engine/Math.h"

struct CourtBoundary {
    static constexpr float xmin_oppmoveline = -0.5f;   // nearest x of the opponent's racket
    static constexpr float xmax_oppmoveline = -11.5f;  // farthest x of the opponent's racket
    static constexpr float xmin_usermoveline = 0.5f;   // nearest x of the local racket
    static constexpr float xmax_usermoveline = 9.0f;   // farthest x of the local racket
    static constexpr float zmin_usermoveline = -3.0f;  // smallest z of either racket
    static constexpr float zmax_usermoveline = 3.0f;   // largest z of either racket

    // Clamps v between two bounds given in either order (NaN gives the nearer-net bound a).
    static float ClampBetween(float v, float a, float b);

    static float ClampOppX(float x);
    static float ClampUserX(float x);
    static float ClampZ(float z);
    // Keeps a racket position inside its own movement box; y is left as it is.
    static engine::Vec3 ClampOpp(engine::Vec3 p);
    static engine::Vec3 ClampUser(engine::Vec3 p);
};
