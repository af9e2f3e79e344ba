#pragma once
// The geometric questions the world asks: where does a moving sphere first
// touch a box or a half-space, where does a ray first enter one, and which
// surface point is nearest to a point. Pure functions, no state.

#include <optional>

#include "engine/Math.h"

namespace engine::physics {

// An oriented box: centre, half extents along its own axes, rotation.
struct BoxShape {
    Vec3 centre;
    Vec3 halfExtents{0.5f, 0.5f, 0.5f};
    Quat rotation;
};

// A half-space: everything behind the plane through `point` with unit
// `normal` is solid, so nothing can end up below a floor.
struct PlaneShape {
    Vec3 point;
    Vec3 normal{0, 1, 0};
};

// The surface point nearest to a query point, the outward normal there and the
// signed distance from the query point to the surface (negative inside).
struct SurfacePoint {
    Vec3 point;
    Vec3 normal;
    float distance = 0;
};

SurfacePoint NearestOnBox(const BoxShape& box, Vec3 p);
SurfacePoint NearestOnPlane(const PlaneShape& plane, Vec3 p);

// First touch of a sphere of `radius` whose centre moves from `from` by
// `delta`. `fraction` is in [0, 1] along delta; `centre` is where the sphere's
// centre is at that moment, `point` and `normal` the touched surface point and
// its outward normal. Only touches while moving towards the surface count; a
// sphere that already overlaps is reported at fraction 0 if it moves further in.
struct SweepHit {
    float fraction = 0;
    Vec3 centre;
    Vec3 point;
    Vec3 normal;
};

std::optional<SweepHit> SweepSphere(const BoxShape& box, Vec3 from, Vec3 delta, float radius);
std::optional<SweepHit> SweepSphere(const PlaneShape& plane, Vec3 from, Vec3 delta, float radius);

// First entry of a ray (unit direction) within maxDistance. A ray that starts
// inside a box or sphere, or behind a plane, does not hit it.
struct RayHit {
    float distance = 0;
    Vec3 point;
    Vec3 normal;
};

std::optional<RayHit> CastRay(const BoxShape& box, Vec3 origin, Vec3 direction, float maxDistance);
std::optional<RayHit> CastRay(const PlaneShape& plane, Vec3 origin, Vec3 direction,
                              float maxDistance);
std::optional<RayHit> CastRaySphere(Vec3 centre, float radius, Vec3 origin, Vec3 direction,
                                    float maxDistance);

// The inverse of a unit rotation.
inline Quat Conjugate(const Quat& q) {
    return {-q.x, -q.y, -q.z, q.w};
}

}  // namespace engine::physics
