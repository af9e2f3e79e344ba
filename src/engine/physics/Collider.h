#pragma once
// A static collider of the physics world: an oriented box or a half-space with
// a name and a tag the game recognises, a material, a layer for ray casts and
// an enabled flag. Its pose may be set at any time (the rackets are moved by
// the game between steps); a step sees the pose it had when the step began.

#include <cstdint>
#include <string>

#include "engine/Math.h"
#include "engine/physics/Geometry.h"
#include "engine/physics/PhysicsTypes.h"

namespace engine::physics {

enum class ShapeKind { Box, Plane };

struct BoxDesc {
    std::string name;
    std::string tag;
    Vec3 centre;
    Vec3 halfExtents{0.5f, 0.5f, 0.5f};
    Quat rotation;
    Material material;
    int layer = 0;  // 0 to 31
    bool enabled = true;
};

struct PlaneDesc {
    std::string name;
    std::string tag;
    Vec3 point;
    Vec3 normal{0, 1, 0};
    Material material;
    int layer = 0;
    bool enabled = true;
};

class Collider {
  public:
    Collider(ColliderId id, const BoxDesc& desc);
    Collider(ColliderId id, const PlaneDesc& desc);

    ColliderId id() const { return id_; }
    ShapeKind kind() const { return kind_; }
    const std::string& name() const { return name_; }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }

    const Material& material() const { return material_; }
    void SetMaterial(Material material);  // bounciness clamped to [0, 1], friction to >= 0

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }

    int layer() const { return layer_; }
    void SetLayer(int layer);  // outside 0..31 is refused with a log line

    // Box: the centre and rotation. Plane: a point on it and the rotation that
    // turns +y into its normal. Non-finite values are refused with a log line.
    Vec3 position() const { return kind_ == ShapeKind::Box ? box_.centre : plane_.point; }
    void SetPosition(Vec3 position);
    void SetPose(Vec3 position, Quat rotation);
    Quat rotation() const { return rotation_; }

    // Box only: half the size along each of its axes (negative values are
    // taken as their size; zero or non-finite is refused).
    Vec3 halfExtents() const { return box_.halfExtents; }
    void SetHalfExtents(Vec3 halfExtents);
    // Plane only.
    Vec3 normal() const { return plane_.normal; }
    void SetPlane(Vec3 point, Vec3 normal);

    const BoxShape& box() const { return box_; }
    const PlaneShape& plane() const { return plane_; }
    SurfacePoint Nearest(Vec3 p) const;

  private:
    bool Refuse(const char* what) const;

    ColliderId id_;
    ShapeKind kind_;
    std::string name_;
    std::string tag_;
    Material material_;
    int layer_ = 0;
    bool enabled_ = true;
    Quat rotation_;
    BoxShape box_;
    PlaneShape plane_;
};

// The checks both colliders and bodies apply to what the game hands them.
Material SanitisedMaterial(Material material);
bool UnitRotation(Quat q, Quat& unit);

}  // namespace engine::physics
