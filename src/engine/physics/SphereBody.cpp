/*
 * Holds the state of one sphere body and checks the values written to it. The constructor goes
 * through the same setters as later callers, so a rejected value is logged by Refuse and the
 * previous one stays. Freezing and disabling only raise a flag, which leaves the contact memory
 * intact for the exits still to be reported.
 */
#include "engine/physics/SphereBody.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "engine/physics/Collider.h"

namespace engine::physics {

SphereBody::SphereBody(BodyId id, const SphereDesc& desc)
    : id_(id), name_(desc.name), tag_(desc.tag) {
    // A rejected value falls back to the member's default: a radius of -1 leaves 0.5.
    SetPosition(desc.position);
    SetVelocity(desc.velocity);
    SetRadius(desc.radius);
    SetMass(desc.mass);
    SetDrag(desc.drag);
    useGravity_ = desc.useGravity;
    // Assigned directly, since SetKinematic(true) would zero the velocity stored above.
    isKinematic_ = desc.isKinematic;
    enabled_ = desc.enabled;
    SetMaterial(desc.material);
}

bool SphereBody::Refuse(const char* what) const {
    log::Error("physics: body '" + name_ + "' refused " + what);
    return false;
}

void SphereBody::SetPosition(Vec3 position) {
    if (!position.finite()) {
        Refuse("a non-finite position");
        return;
    }
    position_ = position;
}

void SphereBody::SetVelocity(Vec3 velocity) {
    if (!velocity.finite()) {
        Refuse("a non-finite velocity");
        return;
    }
    velocity_ = velocity;
}

void SphereBody::SetRadius(float radius) {
    if (!std::isfinite(radius) || radius <= 0) {
        Refuse("a radius that is not a positive number");
        return;
    }
    radius_ = radius;
}

void SphereBody::SetMass(float mass) {
    if (!std::isfinite(mass) || mass <= 0) {
        Refuse("a mass that is not a positive number");
        return;
    }
    mass_ = mass;
}

void SphereBody::SetDrag(float drag) {
    if (!std::isfinite(drag)) {
        Refuse("a non-finite drag");
        return;
    }
    drag_ = std::max(0.f, drag);
}

void SphereBody::SetKinematic(bool on) {
    // Only the change to frozen resets motion; repeating the call keeps a velocity set in the
    // meantime.
    if (on && !isKinematic_) {
        velocity_ = Vec3::zero();
        ForgetTouches();
    }
    isKinematic_ = on;
}

void SphereBody::SetEnabled(bool on) {
    // Unlike freezing, disabling keeps the velocity.
    if (!on && enabled_) ForgetTouches();
    enabled_ = on;
}

void SphereBody::SetMaterial(Material material) {
    material_ = SanitisedMaterial(material);
}

void SphereBody::SetCollisionCallbacks(const Object& owner, CollisionCallbacks callbacks) {
    // The listener is swapped whole and never edited, so a holder of the old pointer keeps its
    // handlers alive.
    listener_ = std::make_shared<const Listener>(Listener{owner.life(), std::move(callbacks)});
}

void SphereBody::ClearCollisionCallbacks() {
    listener_.reset();
}

bool SphereBody::IsTouching(ColliderId collider) const {
    // Entries past touchCount_ are not touches, and unused ones equal None.
    return std::find(touches_.begin(), touches_.begin() + touchCount_, collider) !=
           touches_.begin() + touchCount_;
}

bool SphereBody::IsIgnoring(ColliderId collider) const {
    return std::find(ignored_.begin(), ignored_.end(), collider) != ignored_.end();
}

void SphereBody::ForgetTouches() {
    forgetTouches_ = true;
}

}  // namespace engine::physics
