/*
 * Holds a collider's shape and guards every change to it. The constructors pass their description
 * through the same setters the game uses, so both follow one set of checks. A refused value is
 * logged and the previous one stays. rotation_ and the active shape, box_ or plane_, describe the
 * same pose and must be changed together.
 */
#include "engine/physics/Collider.h"

#include <cmath>

#include "engine/Log.h"

namespace engine::physics {
namespace {

bool Finite(float f) {
    return std::isfinite(f);
}

// The rotation that turns +y into the unit vector n.
Quat RotationFromUp(Vec3 n) {
    Vec3 up = Vec3::up();
    float c = Dot(up, n);
    // Close to parallel or opposite, the cross product is too short to give an axis, so both cases
    // are answered directly. A normal of (1,0,0) goes past them: c is 0 and the turn is 90 degrees
    // about (0,0,-1).
    if (c > 0.99999f) return Quat::Identity();
    if (c < -0.99999f) return Quat::AngleAxis(180, {1, 0, 0});
    Vec3 axis = Cross(up, n);
    return Quat::AngleAxis(std::acos(Clamp(c, -1.f, 1.f)) * kRad2Deg, axis);
}

}  // namespace

Material SanitisedMaterial(Material material) {
    // Tested before clamping, so an infinite bounciness becomes 0, not 1.
    if (!Finite(material.bounciness)) material.bounciness = 0;
    if (!Finite(material.friction)) material.friction = 0;
    material.bounciness = Clamp01(material.bounciness);
    material.friction = std::max(0.f, material.friction);
    return material;
}

// Writes unit only on success; a length that is near zero or overflows is rejected.
bool UnitRotation(Quat q, Quat& unit) {
    float len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (!Finite(len) || len < 1e-6f) return false;
    unit = {q.x / len, q.y / len, q.z / len, q.w / len};
    return true;
}

Collider::Collider(ColliderId id, const BoxDesc& desc)
    : id_(id), kind_(ShapeKind::Box), name_(desc.name), tag_(desc.tag) {
    SetMaterial(desc.material);
    SetLayer(desc.layer);
    enabled_ = desc.enabled;
    // Set first so that refused half extents still leave a usable box of size 1.
    box_.halfExtents = {0.5f, 0.5f, 0.5f};
    SetHalfExtents(desc.halfExtents);
    SetPose(desc.centre, desc.rotation);
}

Collider::Collider(ColliderId id, const PlaneDesc& desc)
    : id_(id), kind_(ShapeKind::Plane), name_(desc.name), tag_(desc.tag) {
    SetMaterial(desc.material);
    SetLayer(desc.layer);
    enabled_ = desc.enabled;
    SetPlane(desc.point, desc.normal);
}

bool Collider::Refuse(const char* what) const {
    log::Error("physics: collider '" + name_ + "' refused " + what);
    return false;
}

void Collider::SetMaterial(Material material) {
    material_ = SanitisedMaterial(material);
}

// Unlike Node::setLayer, a bad value keeps the current layer.
void Collider::SetLayer(int layer) {
    if (layer < 0 || layer > 31) {
        Refuse("a layer outside 0..31");
        return;
    }
    layer_ = layer;
}

void Collider::SetPosition(Vec3 position) {
    SetPose(position, rotation_);
}

void Collider::SetPose(Vec3 position, Quat rotation) {
    Quat unit;
    if (!position.finite()) {
        Refuse("a non-finite position");
        return;
    }
    // Both checks come before the first write, so a bad rotation does not leave a half-applied
    // position.
    if (!UnitRotation(rotation, unit)) {
        Refuse("a rotation that is zero or not finite");
        return;
    }
    rotation_ = unit;
    if (kind_ == ShapeKind::Box) {
        box_.centre = position;
        box_.rotation = unit;
    } else {
        plane_.point = position;
        // Spin about the normal does not alter the plane, though rotation_ still records it.
        plane_.normal = (unit * Vec3::up()).normalized();
    }
}

void Collider::SetHalfExtents(Vec3 h) {
    if (kind_ != ShapeKind::Box) {
        Refuse("half extents (it is a plane)");
        return;
    }
    h = {std::fabs(h.x), std::fabs(h.y), std::fabs(h.z)};
    if (!h.finite() || h.x <= 0 || h.y <= 0 || h.z <= 0) {
        Refuse("half extents that are zero or not finite");
        return;
    }
    box_.halfExtents = h;
}

void Collider::SetPlane(Vec3 point, Vec3 normal) {
    if (kind_ != ShapeKind::Plane) {
        Refuse("a plane (it is a box)");
        return;
    }
    Vec3 n = normal.normalized();
    // A normalised vector has squared length near 1, so below 0.5 means there was no direction to
    // normalise.
    if (!point.finite() || !normal.finite() || n.sqrMagnitude() < 0.5f) {
        Refuse("a plane with a non-finite point or a zero normal");
        return;
    }
    plane_ = {point, n};
    // SetPosition rebuilds the normal from rotation_, so a stale rotation here would tilt the
    // plane on its next move.
    rotation_ = RotationFromUp(n);
}

SurfacePoint Collider::Nearest(Vec3 p) const {
    return kind_ == ShapeKind::Box ? NearestOnBox(box_, p) : NearestOnPlane(plane_, p);
}

}  // namespace engine::physics
