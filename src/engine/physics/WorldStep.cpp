// The fixed step of the physics world: moving the bodies with continuous
// collision, remembering their touches and delivering the callbacks.

#include <algorithm>
#include <cmath>
#include <span>
#include <string>

#include "engine/Log.h"
#include "engine/physics/World.h"

namespace engine::physics {
namespace {

// After a touch the body is set this far off the surface, so that the rest of
// its motion starts clear of it.
constexpr float kSkin = 1e-4f;
// Overlaps shallower than this are left to the sweep.
constexpr float kSlop = 1e-5f;
// A remembered touch is kept while the body moves away slower than this.
constexpr float kSeparatingSpeed = 1e-3f;

// Gravity less the parts that push into the surfaces the body rests on.
Vec3 Constrained(Vec3 accel, const Vec3* supports, int count) {
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < count; ++i) {
            float into = Dot(accel, supports[i]);
            if (into < 0) accel -= supports[i] * into;
        }
    }
    return accel;
}

void AddSupport(Vec3 normal, Vec3* supports, int& count) {
    for (int i = 0; i < count; ++i) {
        if (Dot(supports[i], normal) > 0.999f) return;
    }
    if (count < 3) supports[count++] = normal;
}

// The time within [0, rest] at which the body, starting at p with velocity v
// and acceleration a, reaches the touch along its normal. The sweep follows
// the chord of the curved path; this recovers when on the curve the touch
// happens, so that the speed at impact and the distance travelled along the
// surface are the true ones. Returns a negative time when the curve does not
// reach the touch within the step (the chord then decides).
float ImpactTime(Vec3 p, Vec3 v, Vec3 a, const SweepHit& hit, float rest) {
    float qa = 0.5f * Dot(a, hit.normal);
    float qb = Dot(v, hit.normal);
    float qc = Dot(p - hit.centre, hit.normal);
    if (qc <= 0) return 0;
    float t = -1;
    if (std::fabs(qa) < 1e-9f) {
        if (qb < 0) t = -qc / qb;
    } else {
        float disc = qb * qb - 4 * qa * qc;
        if (disc >= 0) {
            float q = -0.5f * (qb + (qb < 0 ? -1.f : 1.f) * std::sqrt(disc));
            float roots[2] = {q / qa, q != 0 ? qc / q : -1.f};
            for (float r : roots) {
                if (r >= 0 && r <= rest && (t < 0 || r < t)) t = r;
            }
        }
    }
    return t <= rest ? t : -1;
}

}  // namespace

bool World::Collides(const SphereBody& body, const Collider& collider) const {
    return collider.enabled() && !body.IsIgnoring(collider.id());
}

Vec3 World::Respond(const SphereBody& body, const Collider& collider, Vec3 velocity, Vec3 normal,
                    float restOfStep, Vec3 accel, bool& resting) const {
    resting = false;
    float vn = Dot(velocity, normal);
    if (vn >= 0) return velocity;
    float approach = -vn;
    float e = 0.5f * (body.material().bounciness + collider.material().bounciness);
    float mu = 0.5f * (body.material().friction + collider.material().friction);
    float rebound = approach > bounceThreshold_ ? e * approach : 0;
    resting = rebound == 0;
    // Coulomb: the tangential speed drops by at most mu times the normal
    // impulse; a resting body also presses on the surface for the rest of the step.
    float impulse = approach + rebound;
    if (resting) impulse += std::max(0.f, -Dot(accel, normal)) * restOfStep;
    Vec3 tangent = velocity - normal * vn;
    float slide = tangent.magnitude();
    if (slide > 0) tangent *= std::max(0.f, slide - mu * impulse) / slide;
    return tangent + normal * rebound;
}

void World::PushOut(SphereBody& body, Vec3& velocity, Vec3 accel, Vec3* supports,
                    int& supportCount) {
    for (const ColliderSlot& slot : colliders_) {
        if (!slot.alive || !Collides(body, *slot.object)) continue;
        const Collider& c = *slot.object;
        SurfacePoint s = c.Nearest(body.position_);
        if (s.distance >= body.radius_ - kSlop) continue;
        body.position_ = s.point + s.normal * (body.radius_ + kSkin);
        contacts_.push_back({c.id(), {s.point, s.normal}, velocity});
        bool resting = false;
        velocity = Respond(body, c, velocity, s.normal, 0, accel, resting);
        if (resting) AddSupport(s.normal, supports, supportCount);
    }
}

void World::MoveBody(SphereBody& body, float dt) {
    const Vec3 startPosition = body.position_;
    Vec3 v = body.velocity_ * std::max(0.f, 1 - body.drag_ * dt);
    Vec3 accel = body.useGravity_ ? gravity_ : Vec3{};
    Vec3 supports[3];
    int supportCount = 0;
    PushOut(body, v, accel, supports, supportCount);

    Vec3 p = body.position_;
    float r = body.radius_;
    float rest = dt;
    for (int sweep = 0; sweep < kMaxSweeps && rest > 0; ++sweep) {
        Vec3 a = Constrained(accel, supports, supportCount);
        Vec3 delta = v * rest + a * (0.5f * rest * rest);
        const Collider* touched = nullptr;
        SweepHit hit;
        hit.fraction = 2;
        for (const ColliderSlot& slot : colliders_) {
            if (!slot.alive || !Collides(body, *slot.object)) continue;
            const Collider& c = *slot.object;
            auto h = c.kind() == ShapeKind::Box ? SweepSphere(c.box(), p, delta, r)
                                                : SweepSphere(c.plane(), p, delta, r);
            if (h && h->fraction < hit.fraction) {
                hit = *h;
                touched = &c;
            }
        }
        if (!touched) {
            p += delta;
            v += a * rest;
            break;
        }
        float tau = ImpactTime(p, v, a, hit, rest);
        Vec3 centre = hit.centre;
        if (tau >= 0) {
            // On the curve at the moment of the touch; along the normal that
            // is the chord's touch point, across it at most g dt^2 / 8 away.
            centre = p + v * tau + a * (0.5f * tau * tau);
            centre += hit.normal * Dot(hit.centre - centre, hit.normal);
        } else {
            tau = hit.fraction * rest;
        }
        Vec3 impact = v + a * tau;
        p = centre + hit.normal * kSkin;
        contacts_.push_back(
            {touched->id(), {hit.point + (centre - hit.centre), hit.normal}, impact});
        bool resting = false;
        v = Respond(body, *touched, impact, hit.normal, rest - tau, accel, resting);
        if (resting) AddSupport(hit.normal, supports, supportCount);
        rest -= tau;
    }
    // When kMaxSweeps touches did not use up the step, the rest of it is
    // dropped: the body waits at its last touch rather than risk passing through.

    if (!p.finite() || !v.finite()) {
        log::Error("physics: body '" + body.name_ +
                   "' would have left the world with a non-finite state; it stops at its last "
                   "finite position");
        body.position_ = startPosition.finite() ? startPosition : Vec3{};
        body.velocity_ = Vec3{};
        contacts_.clear();
        return;
    }
    body.position_ = p;
    body.velocity_ = v;
}

void World::CollectEvents(SphereBody& body) {
    std::span<const ColliderId> before(body.touches_.data(), std::size_t(body.touchCount_));
    if (body.forgetTouches_) {
        for (ColliderId id : before) events_.push_back({body.id_, id, EventKind::Exit, 0, 0, {}});
        before = {};
        body.forgetTouches_ = false;
    }
    auto wasTouching = [&](ColliderId id) {
        return std::find(before.begin(), before.end(), id) != before.end();
    };

    std::array<ColliderId, SphereBody::kMaxTouches> now{};
    int nowCount = 0;
    auto touchingNow = [&](ColliderId id) {
        return std::find(now.begin(), now.begin() + nowCount, id) != now.begin() + nowCount;
    };
    bool overflow = false;
    auto remember = [&](ColliderId id) {
        if (nowCount < SphereBody::kMaxTouches) {
            now[std::size_t(nowCount++)] = id;
            return true;
        }
        overflow = true;
        return false;
    };

    // This step's touches, one event per collider with all its points, in the
    // order of each collider's first touch.
    for (std::size_t i = 0; i < contacts_.size(); ++i) {
        ColliderId id = contacts_[i].collider;
        if (touchingNow(id) || !remember(id)) continue;
        auto first = std::uint32_t(points_.size());
        for (std::size_t j = i; j < contacts_.size(); ++j) {
            if (contacts_[j].collider == id) points_.push_back(contacts_[j].point);
        }
        EventKind kind = wasTouching(id) ? EventKind::Stay : EventKind::Enter;
        events_.push_back({body.id_, id, kind, first, std::uint32_t(points_.size()) - first,
                           contacts_[i].velocity});
    }

    // A remembered touch with no new contact holds while the body stays
    // within the contact offset and does not move away (resting or sliding).
    bool active = body.enabled_ && !body.isKinematic_;
    for (ColliderId id : before) {
        if (touchingNow(id)) continue;
        const Collider* c = collider(id);
        if (active && c && Collides(body, *c)) {
            SurfacePoint s = c->Nearest(body.position_);
            bool near = s.distance <= body.radius_ + contactOffset_;
            if (near && Dot(body.velocity_, s.normal) <= kSeparatingSpeed && remember(id)) {
                auto first = std::uint32_t(points_.size());
                points_.push_back({s.point, s.normal});
                events_.push_back({body.id_, id, EventKind::Stay, first, 1, body.velocity_});
                continue;
            }
        }
        events_.push_back({body.id_, id, EventKind::Exit, 0, 0, body.velocity_});
    }
    if (overflow) {
        log::Warning("physics: body '" + body.name_ + "' touches more than " +
                     std::to_string(SphereBody::kMaxTouches) +
                     " colliders; the rest are not reported");
    }
    body.touches_ = now;
    body.touchCount_ = nowCount;
}

void World::Dispatch() {
    for (const Event& e : events_) {
        // Looked up afresh each time: an earlier callback may have removed either.
        SphereBody* b = body(e.body);
        const Collider* c = collider(e.collider);
        if (!b || !c) continue;
        std::shared_ptr<const SphereBody::Listener> listener = b->listener_;
        if (!listener || !Alive(listener->owner)) continue;
        const CollisionCallbacks& cb = listener->callbacks;
        const CollisionHandler& handler = e.kind == EventKind::Enter  ? cb.onCollisionEnter
                                          : e.kind == EventKind::Stay ? cb.onCollisionStay
                                                                      : cb.onCollisionExit;
        if (!handler) continue;
        Collision collision;
        collision.collider = e.collider;
        collision.name = c->name();
        collision.tag = c->tag();
        collision.contacts = std::span<const ContactPoint>(points_.data() + e.first, e.count);
        collision.relativeVelocity = e.velocity;
        handler(collision);
    }
}

void World::Step(float dt) {
    if (stepping_) {
        log::Error("physics: Step called from a collision callback; ignored");
        return;
    }
    if (!std::isfinite(dt) || dt < 0) {
        log::Error("physics: refused a step of " + std::to_string(dt) + " s");
        return;
    }
    if (dt == 0) return;
    stepping_ = true;
    events_.clear();
    points_.clear();
    for (BodySlot& slot : bodies_) {
        if (!slot.alive) continue;
        SphereBody& b = *slot.object;
        contacts_.clear();
        if (b.enabled_ && !b.isKinematic_) MoveBody(b, dt);
        CollectEvents(b);
    }
    Dispatch();
    stepping_ = false;
    FreeSlots();
}

}  // namespace engine::physics
