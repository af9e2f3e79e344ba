/*
 * Limits racket positions to the two movement boxes, sorting each pair of bounds before clamping.
 */
#include "match/CourtBoundary.h"

#include <cmath>

float CourtBoundary::ClampBetween(float v, float a, float b) {
    if (std::isnan(v)) return a;
    // For ClampOppX(-20) the bounds arrive as -0.5 and -11.5; sorted, lo is -11.5 and hi is -0.5,
    // giving -11.5.
    float lo = a < b ? a : b;
    float hi = a < b ? b : a;
    return engine::Clamp(v, lo, hi);
}

float CourtBoundary::ClampOppX(float x) {
    return ClampBetween(x, xmin_oppmoveline, xmax_oppmoveline);
}

float CourtBoundary::ClampUserX(float x) {
    return ClampBetween(x, xmin_usermoveline, xmax_usermoveline);
}

float CourtBoundary::ClampZ(float z) {
    // The middle of the table when z is not a number.
    if (std::isnan(z)) return 0.0f;
    // Without the test above, NaN would come out as -3, the side edge.
    return ClampBetween(z, zmin_usermoveline, zmax_usermoveline);
}

engine::Vec3 CourtBoundary::ClampOpp(engine::Vec3 p) {
    return {ClampOppX(p.x), p.y, ClampZ(p.z)};
}

engine::Vec3 CourtBoundary::ClampUser(engine::Vec3 p) {
    return {ClampUserX(p.x), p.y, ClampZ(p.z)};
}
