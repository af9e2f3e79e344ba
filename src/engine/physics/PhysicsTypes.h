#pragma once
// Small records shared by the physics world and the code that uses it: handles,
// materials, contact points, the collision record given to callbacks and the
// result of a ray cast.

#include <cstdint>
#include <functional>
#include <limits>
#include <span>
#include <string>
#include <string_view>

#include "engine/Math.h"

namespace engine::physics {

// Handles stay valid until the object is removed; a removed object's handle
// never comes back to life, even when its slot is reused. None is never valid.
enum class ColliderId : std::uint32_t { None = 0 };
enum class BodyId : std::uint32_t { None = 0 };

// How a surface bounces and grips. Each value is combined per pair as the
// average of the body's and the collider's value, so a ball of 0.88 on a
// table of 0.88 bounces with 0.88.
struct Material {
    float bounciness = 0;  // restitution along the normal, 0 to 1
    float friction = 0;    // Coulomb coefficient along the tangent, 0 or more
};

// One point where a body touched a collider: the point on the collider's
// surface and the collider's outward normal there.
struct ContactPoint {
    Vec3 point;
    Vec3 normal;
};

// What a collision callback receives. The views are valid during the call only.
struct Collision {
    ColliderId collider = ColliderId::None;
    std::string_view name;  // the collider's name ("Plane", "net", ...)
    std::string_view tag;
    // Every point where the body touched this collider during the step, in the
    // order they happened. Empty for an exit.
    std::span<const ContactPoint> contacts;
    // The body's velocity just before its first contact of the step with this
    // collider (for a stay or exit: its velocity at the end of the step).
    Vec3 relativeVelocity;
};

using CollisionHandler = std::function<void(const Collision&)>;

// The callbacks a body delivers after each step (any may be empty):
//   enter - the body started touching a collider in this step;
//   stay  - it touched the collider in the previous step and still does;
//   exit  - it touched it in the previous step and no longer does.
// A ball resting or rolling on a surface gets one enter and then stays, so a
// game that counts bounces from enter events counts each bounce once.
struct CollisionCallbacks {
    CollisionHandler onCollisionEnter;
    CollisionHandler onCollisionStay;
    CollisionHandler onCollisionExit;
};

struct RaycastFilter {
    std::uint32_t layerMask = ~0u;         // colliders whose layer bit is set
    ColliderId ignore = ColliderId::None;  // one collider to look through
    bool bodies = false;                   // sphere bodies can be hit too
    BodyId ignoreBody = BodyId::None;
};

struct RaycastHit {
    Vec3 point;
    Vec3 normal;
    float distance = 0;
    ColliderId collider = ColliderId::None;  // None when a body was hit
    BodyId body = BodyId::None;              // None when a collider was hit
    std::string name;
    std::string tag;
};

inline constexpr float kInfinity = std::numeric_limits<float>::infinity();

}  // namespace engine::physics
