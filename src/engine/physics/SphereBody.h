#pragma once
// A sphere rigid body: the ball. It moves under the world's gravity, a linear
// drag and its collisions with the world's colliders; the game sets its
// velocity at each stroke, freezes it (kinematic) and moves it by hand.
//
// Every setter refuses a non-finite value with a log line and keeps the last
// good state, so no NaN ever enters the world.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/physics/PhysicsTypes.h"

namespace engine::physics {

struct SphereDesc {
    std::string name = "Ball";
    std::string tag;
    Vec3 position;
    Vec3 velocity;
    float radius = 0.5f;
    float mass = 1;
    float drag = 0;  // per second: each step v *= max(0, 1 - drag * dt)
    bool useGravity = true;
    bool isKinematic = false;
    bool enabled = true;
    Material material;
};

class SphereBody {
  public:
    // How many colliders a body remembers touching at once.
    static constexpr int kMaxTouches = 8;

    SphereBody(BodyId id, const SphereDesc& desc);

    BodyId id() const { return id_; }
    const std::string& name() const { return name_; }
    const std::string& tag() const { return tag_; }

    Vec3 position() const { return position_; }
    void SetPosition(Vec3 position);
    Vec3 velocity() const { return velocity_; }
    void SetVelocity(Vec3 velocity);

    float radius() const { return radius_; }
    void SetRadius(float radius);  // must be finite and > 0
    float mass() const { return mass_; }
    void SetMass(float mass);  // must be finite and > 0
    float drag() const { return drag_; }
    void SetDrag(float drag);  // finite, negative taken as 0

    bool useGravity() const { return useGravity_; }
    void SetUseGravity(bool on) { useGravity_ = on; }

    // A kinematic body neither moves by itself nor collides; the game places
    // it. Freezing resets its motion: the velocity becomes zero and its
    // touches end (they are reported as exits at the next step), so after a
    // release every touch is a new enter.
    bool isKinematic() const { return isKinematic_; }
    void SetKinematic(bool on);

    // A disabled body is left alone by the world, like a frozen one, and its
    // touches end the same way.
    bool enabled() const { return enabled_; }
    void SetEnabled(bool on);

    const Material& material() const { return material_; }
    void SetMaterial(Material material);

    // The callbacks run after each step while `owner` lives. Replacing them
    // (even from inside a callback) is safe.
    void SetCollisionCallbacks(const Object& owner, CollisionCallbacks callbacks);
    void ClearCollisionCallbacks();

    // Colliders touched at the end of the last step.
    bool IsTouching(ColliderId collider) const;
    int touchingCount() const { return touchCount_; }

    bool IsIgnoring(ColliderId collider) const;

  private:
    friend class World;

    struct Listener {
        Life owner;
        CollisionCallbacks callbacks;
    };

    bool Refuse(const char* what) const;
    void ForgetTouches();

    BodyId id_;
    std::string name_;
    std::string tag_;
    Vec3 position_;
    Vec3 velocity_;
    float radius_ = 0.5f;
    float mass_ = 1;
    float drag_ = 0;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    bool enabled_ = true;
    Material material_;
    std::shared_ptr<const Listener> listener_;
    std::vector<ColliderId> ignored_;

    // Contact memory between steps, kept by the world.
    std::array<ColliderId, kMaxTouches> touches_{};
    int touchCount_ = 0;
    // Set by freezing or disabling: the next step reports every remembered
    // touch as an exit and starts from an empty memory.
    bool forgetTouches_ = false;
};

}  // namespace engine::physics
