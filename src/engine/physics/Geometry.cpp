#include "engine/physics/Geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine::physics {
namespace {

constexpr float kTiny = 1e-12f;

float Get(const Vec3& v, int i) {
    return i == 0 ? v.x : (i == 1 ? v.y : v.z);
}
void Set(Vec3& v, int i, float f) {
    (i == 0 ? v.x : (i == 1 ? v.y : v.z)) = f;
}
Vec3 Axis(int i, float sign) {
    Vec3 v;
    Set(v, i, sign);
    return v;
}

// Smallest root in [0, 1] of |u + w s|^2 = r^2 given a = w.w, b = u.w and
// c = u.u - r^2 > 0 (the start is outside). Written so that nothing cancels.
std::optional<float> EntryFraction(float a, float b, float c) {
    if (a < kTiny || b >= 0) return std::nullopt;  // standing still or moving away
    float disc = b * b - a * c;
    if (disc < 0) return std::nullopt;
    float s = c / (-b + std::sqrt(disc));
    if (s > 1) return std::nullopt;
    return std::max(s, 0.f);
}

// Where the segment p + d s, s in [0, 1], enters the box [-ext, ext]; 0 when it
// starts inside.
std::optional<float> SegmentIntoAabb(Vec3 p, Vec3 d, Vec3 ext) {
    float lo = 0, hi = 1;
    for (int i = 0; i < 3; ++i) {
        float pi = Get(p, i), di = Get(d, i), ei = Get(ext, i);
        if (std::fabs(di) < kTiny) {
            if (pi < -ei || pi > ei) return std::nullopt;
            continue;
        }
        float t1 = (-ei - pi) / di, t2 = (ei - pi) / di;
        if (t1 > t2) std::swap(t1, t2);
        lo = std::max(lo, t1);
        hi = std::min(hi, t2);
        if (lo > hi) return std::nullopt;
    }
    return lo;
}

std::optional<float> SegmentIntoSphere(Vec3 p, Vec3 d, Vec3 centre, float r) {
    Vec3 u = p - centre;
    float c = Dot(u, u) - r * r;
    if (c <= 0) return 0.f;
    return EntryFraction(Dot(d, d), Dot(u, d), c);
}

// A solid cylinder of radius r around the line through `centre` along axis j,
// cut to |coordinate j| <= hj. Entries through the flat ends are left to the
// corner spheres, which contain every such point.
std::optional<float> SegmentIntoCylinder(Vec3 p, Vec3 d, Vec3 centre, int j, float hj, float r) {
    int k = (j + 1) % 3, l = (j + 2) % 3;
    float ux = Get(p, k) - Get(centre, k), uy = Get(p, l) - Get(centre, l);
    float wx = Get(d, k), wy = Get(d, l);
    float c = ux * ux + uy * uy - r * r;
    float s = 0;
    if (c > 0) {
        auto entry = EntryFraction(wx * wx + wy * wy, ux * wx + uy * wy, c);
        if (!entry) return std::nullopt;
        s = *entry;
    }
    if (std::fabs(Get(p, j) + Get(d, j) * s) > hj) return std::nullopt;
    return s;
}

SurfacePoint NearestOnLocalBox(Vec3 h, Vec3 p) {
    Vec3 q{Clamp(p.x, -h.x, h.x), Clamp(p.y, -h.y, h.y), Clamp(p.z, -h.z, h.z)};
    Vec3 diff = p - q;
    float dist = diff.magnitude();
    if (dist > 1e-7f) return {q, diff / dist, dist};
    // On or inside the surface: the nearest face decides.
    int axis = 0;
    float depth = h.x - std::fabs(p.x);
    for (int i = 1; i < 3; ++i) {
        float di = Get(h, i) - std::fabs(Get(p, i));
        if (di < depth) {
            depth = di;
            axis = i;
        }
    }
    float sign = Get(p, axis) < 0 ? -1.f : 1.f;
    Vec3 point = p;
    Set(point, axis, sign * Get(h, axis));
    return {point, Axis(axis, sign), -depth};
}

}  // namespace

SurfacePoint NearestOnBox(const BoxShape& box, Vec3 p) {
    Vec3 local = Conjugate(box.rotation) * (p - box.centre);
    SurfacePoint s = NearestOnLocalBox(box.halfExtents, local);
    return {box.centre + box.rotation * s.point, box.rotation * s.normal, s.distance};
}

SurfacePoint NearestOnPlane(const PlaneShape& plane, Vec3 p) {
    float dist = Dot(p - plane.point, plane.normal);
    return {p - plane.normal * dist, plane.normal, dist};
}

// The sphere touches the box when its centre enters the box grown by the
// radius with rounded edges and corners. That solid is the union of three
// boxes (the box grown along one axis each), twelve edge cylinders and eight
// corner spheres, so the first entry into it is the earliest entry into any
// of those pieces.
std::optional<SweepHit> SweepSphere(const BoxShape& box, Vec3 from, Vec3 delta, float radius) {
    Quat inverse = Conjugate(box.rotation);
    Vec3 p = inverse * (from - box.centre);
    Vec3 d = inverse * delta;
    Vec3 h = box.halfExtents;
    if (!SegmentIntoAabb(p, d, h + Vec3{radius, radius, radius})) return std::nullopt;

    float best = 2;
    auto keep = [&best](std::optional<float> s) {
        if (s && *s < best) best = *s;
    };
    for (int i = 0; i < 3; ++i) {
        Vec3 ext = h;
        Set(ext, i, Get(h, i) + radius);
        keep(SegmentIntoAabb(p, d, ext));
    }
    for (int j = 0; j < 3; ++j) {
        int k = (j + 1) % 3, l = (j + 2) % 3;
        for (float sk : {-1.f, 1.f}) {
            for (float sl : {-1.f, 1.f}) {
                Vec3 c;
                Set(c, k, sk * Get(h, k));
                Set(c, l, sl * Get(h, l));
                keep(SegmentIntoCylinder(p, d, c, j, Get(h, j), radius));
            }
        }
    }
    for (float sx : {-1.f, 1.f}) {
        for (float sy : {-1.f, 1.f}) {
            for (float sz : {-1.f, 1.f}) {
                keep(SegmentIntoSphere(p, d, {sx * h.x, sy * h.y, sz * h.z}, radius));
            }
        }
    }
    if (best > 1) return std::nullopt;

    SurfacePoint touched = NearestOnLocalBox(h, p + d * best);
    if (Dot(d, touched.normal) >= 0) return std::nullopt;  // grazing or leaving
    return SweepHit{best, from + delta * best, box.centre + box.rotation * touched.point,
                    box.rotation * touched.normal};
}

std::optional<SweepHit> SweepSphere(const PlaneShape& plane, Vec3 from, Vec3 delta, float radius) {
    float gap = Dot(from - plane.point, plane.normal) - radius;
    float approach = Dot(delta, plane.normal);
    if (approach >= 0) return std::nullopt;
    float s = 0;
    if (gap > 0) {
        s = gap / -approach;
        if (s > 1) return std::nullopt;
    }
    Vec3 centre = from + delta * s;
    return SweepHit{s, centre, NearestOnPlane(plane, centre).point, plane.normal};
}

std::optional<RayHit> CastRay(const BoxShape& box, Vec3 origin, Vec3 direction, float maxDistance) {
    Quat inverse = Conjugate(box.rotation);
    Vec3 p = inverse * (origin - box.centre);
    Vec3 d = inverse * direction;
    Vec3 h = box.halfExtents;
    float lo = -std::numeric_limits<float>::infinity(), hi = std::numeric_limits<float>::infinity();
    int axis = -1;
    float sign = 0;
    for (int i = 0; i < 3; ++i) {
        float pi = Get(p, i), di = Get(d, i), hiExt = Get(h, i);
        if (std::fabs(di) < kTiny) {
            if (pi < -hiExt || pi > hiExt) return std::nullopt;
            continue;
        }
        float t1 = (-hiExt - pi) / di, t2 = (hiExt - pi) / di;
        if (t1 > t2) std::swap(t1, t2);
        if (t1 > lo) {
            lo = t1;
            axis = i;
            sign = di > 0 ? -1.f : 1.f;
        }
        hi = std::min(hi, t2);
    }
    if (axis < 0 || lo > hi || lo < 0 || lo > maxDistance) return std::nullopt;
    return RayHit{lo, origin + direction * lo, box.rotation * Axis(axis, sign)};
}

std::optional<RayHit> CastRay(const PlaneShape& plane, Vec3 origin, Vec3 direction,
                              float maxDistance) {
    float height = Dot(origin - plane.point, plane.normal);
    float approach = Dot(direction, plane.normal);
    if (height < 0 || approach >= 0) return std::nullopt;
    float t = height / -approach;
    if (t > maxDistance) return std::nullopt;
    return RayHit{t, origin + direction * t, plane.normal};
}

std::optional<RayHit> CastRaySphere(Vec3 centre, float radius, Vec3 origin, Vec3 direction,
                                    float maxDistance) {
    Vec3 u = origin - centre;
    float c = Dot(u, u) - radius * radius;
    if (c <= 0) return std::nullopt;
    float a = Dot(direction, direction), b = Dot(u, direction);
    if (a < kTiny || b >= 0) return std::nullopt;
    float disc = b * b - a * c;
    if (disc < 0) return std::nullopt;
    float t = c / (-b + std::sqrt(disc));
    if (t > maxDistance) return std::nullopt;
    Vec3 point = origin + direction * t;
    return RayHit{t, point, (point - centre).normalized()};
}

}  // namespace engine::physics
