#pragma once
// The physics world of a scene: static colliders (boxes and half-spaces),
// sphere bodies, pairs that ignore each other, a fixed step with continuous
// collision and the collision callbacks, and ray casts.
//
// Step(dt) moves every dynamic body:
//   1. v *= max(0, 1 - drag * dt);
//   2. a body that overlaps a collider (a racket moved onto it) is pushed out;
//   3. the body sweeps along its path under gravity; at the first touch it
//      bounces (restitution along the normal, Coulomb friction along the
//      tangent) and goes on for the rest of the step, up to kMaxSweeps touches,
//      so it never passes through a collider however fast it flies;
//   4. after every body has moved, the callbacks run, body by body: enters and
//      stays in the order the touches happened, then exits.
// Bodies do not collide with each other. A touch whose approach speed is below
// the bounce threshold does not bounce: the body rests or slides on the surface.
//
// Objects may be added, changed and removed from inside a callback; a removed
// object gets no further callbacks. Nothing in a step allocates once the
// world's buffers have grown to the scene's needs.

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/SphereBody.h"

namespace engine::physics {

class World {
  public:
    // Touches handled per body and step before the rest of the step's motion
    // is dropped (the body stays at its last touch).
    static constexpr int kMaxSweeps = 8;

    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // ---- settings -------------------------------------------------------
    Vec3 gravity() const { return gravity_; }
    void SetGravity(Vec3 gravity);  // non-finite is refused
    // Approach speed below which a touch does not bounce (default 0.5).
    float bounceThreshold() const { return bounceThreshold_; }
    void SetBounceThreshold(float speed);
    // A body this close to a collider, and not moving away, still touches it
    // (default 0.002).
    float contactOffset() const { return contactOffset_; }
    void SetContactOffset(float distance);

    // ---- colliders ------------------------------------------------------
    ColliderId AddBox(const BoxDesc& desc);
    ColliderId AddPlane(const PlaneDesc& desc);
    void RemoveCollider(ColliderId id);
    Collider* collider(ColliderId id);  // null when not valid
    const Collider* collider(ColliderId id) const;
    ColliderId FindCollider(std::string_view name) const;  // the first of that name
    int colliderCount() const;

    // ---- bodies ---------------------------------------------------------
    BodyId AddSphere(const SphereDesc& desc);
    void RemoveBody(BodyId id);
    SphereBody* body(BodyId id);  // null when not valid
    const SphereBody* body(BodyId id) const;
    int bodyCount() const;

    // The body passes through the collider while ignore is set.
    void IgnoreCollision(BodyId body, ColliderId collider, bool ignore = true);
    bool IsIgnoring(BodyId body, ColliderId collider) const;

    // ---- stepping -------------------------------------------------------
    // dt in game seconds; zero does nothing, negative or non-finite is refused.
    // Calling Step from a collision callback is refused.
    void Step(float dt);

    // ---- ray casts ------------------------------------------------------
    // The first enabled collider (or, with filter.bodies, sphere body) that a
    // ray from origin along direction enters within maxDistance. A ray that
    // starts inside a box or behind a plane does not hit it.
    std::optional<RaycastHit> Raycast(Vec3 origin, Vec3 direction, float maxDistance = kInfinity,
                                      const RaycastFilter& filter = {}) const;

  private:
    struct ColliderSlot {
        std::unique_ptr<Collider> object;
        std::uint16_t generation = 0;
        bool alive = false;
    };
    struct BodySlot {
        std::unique_ptr<SphereBody> object;
        std::uint16_t generation = 0;
        bool alive = false;
    };
    enum class EventKind { Enter, Stay, Exit };
    // One touch during a step.
    struct Contact {
        ColliderId collider;
        ContactPoint point;
        Vec3 velocity;  // the body's velocity just before it
    };
    // One callback to make after the step; its points are points_[first, first + count).
    struct Event {
        BodyId body;
        ColliderId collider;
        EventKind kind;
        std::uint32_t first = 0;
        std::uint32_t count = 0;
        Vec3 velocity;
    };

    int NewColliderSlot();
    int NewBodySlot();
    void FreeSlots();

    void MoveBody(SphereBody& body, float dt);
    void PushOut(SphereBody& body, Vec3& velocity, Vec3 accel, Vec3* supports, int& supportCount);
    Vec3 Respond(const SphereBody& body, const Collider& collider, Vec3 velocity, Vec3 normal,
                 float restOfStep, Vec3 accel, bool& resting) const;
    bool Collides(const SphereBody& body, const Collider& collider) const;
    void CollectEvents(SphereBody& body);
    void Dispatch();

    Vec3 gravity_{0, -9.81f, 0};
    float bounceThreshold_ = 0.5f;
    float contactOffset_ = 0.002f;

    std::vector<ColliderSlot> colliders_;
    std::vector<BodySlot> bodies_;
    std::vector<int> freeColliders_, freeBodies_;
    std::vector<int> pendingColliders_, pendingBodies_;  // removed during a step

    // Step buffers, reused from step to step.
    std::vector<Contact> contacts_;
    std::vector<ContactPoint> points_;
    std::vector<Event> events_;
    bool stepping_ = false;
};

}  // namespace engine::physics
