/*
 * Stores colliders and bodies in slot vectors addressed by generation-checked handles, and answers
 * ray casts over them. Adding takes a slot, builds the object and packs index and generation into
 * the handle; every lookup by handle goes through Find. Removing only marks the slot dead and
 * raises its generation, leaving the object in place until the slot is reused. During a step the
 * freed index waits in a pending list, and FreeSlots later makes it available.
 */
#include "engine/physics/World.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/Log.h"

namespace engine::physics {
namespace {

// A handle packs the slot's generation above its index + 1, so None (0) is
// never a valid handle and a removed object's handle never matches again.
constexpr int kMaxSlots = 0xFFFF - 1;

// Index 4 with generation 3 gives 0x00030005. The slot limit keeps index + 1 within the low 16
// bits, so it cannot spill into the generation.
std::uint32_t Pack(int index, std::uint16_t generation) {
    return (std::uint32_t{generation} << 16) | std::uint32_t(index + 1);
}
// None gives -1, which Find rejects.
int IndexOf(std::uint32_t handle) {
    return int(handle & 0xFFFF) - 1;
}
std::uint16_t GenerationOf(std::uint32_t handle) {
    return std::uint16_t(handle >> 16);
}

// The returned pointer points into the vector and is invalid once the vector grows; the object
// behind the slot's unique_ptr does not move.
template <class Slot>
Slot* Find(std::vector<Slot>& slots, std::uint32_t handle) {
    int index = IndexOf(handle);
    if (index < 0 || index >= int(slots.size())) return nullptr;
    Slot& slot = slots[std::size_t(index)];
    // Both tests are needed: a retired slot is back at generation 0, so its very first handle
    // would match again if alive were not checked.
    return slot.alive && slot.generation == GenerationOf(handle) ? &slot : nullptr;
}

// Returns an index, or -1 when the limit is reached. The most recently freed slot is reused first,
// with the generation its removal already raised, so callers can pack it as it is. Retired slots
// still count towards the limit.
template <class Slot>
int TakeSlot(std::vector<Slot>& slots, std::vector<int>& freeSlots, const char* what) {
    if (!freeSlots.empty()) {
        int index = freeSlots.back();
        freeSlots.pop_back();
        return index;
    }
    if (int(slots.size()) >= kMaxSlots) {
        log::Error(std::string("physics: too many ") + what + ", the new one is not added");
        return -1;
    }
    slots.emplace_back();
    return int(slots.size()) - 1;
}

}  // namespace

World::World() {
    contacts_.reserve(64);
    points_.reserve(64);
    events_.reserve(32);
}

World::~World() = default;

void World::SetGravity(Vec3 gravity) {
    if (!gravity.finite()) {
        log::Error("physics: refused a non-finite gravity");
        return;
    }
    gravity_ = gravity;
}

void World::SetBounceThreshold(float speed) {
    // NaN compares false with everything, so the sign test alone would let it through.
    if (!std::isfinite(speed) || speed < 0) {
        log::Error("physics: refused a bounce threshold that is negative or not finite");
        return;
    }
    bounceThreshold_ = speed;
}

void World::SetContactOffset(float distance) {
    if (!std::isfinite(distance) || distance < 0) {
        log::Error("physics: refused a contact offset that is negative or not finite");
        return;
    }
    contactOffset_ = distance;
}

// ---- colliders ------------------------------------------------------------

int World::NewColliderSlot() {
    return TakeSlot(colliders_, freeColliders_, "colliders");
}

ColliderId World::AddBox(const BoxDesc& desc) {
    int index = NewColliderSlot();
    if (index < 0) return ColliderId::None;
    ColliderSlot& slot = colliders_[std::size_t(index)];
    auto id = ColliderId{Pack(index, slot.generation)};
    // The assignment destroys whatever removed object the slot still held, which is why a slot
    // freed during a step must not be reused before the step ends.
    slot.object = std::make_unique<Collider>(id, desc);
    slot.alive = true;
    return id;
}

ColliderId World::AddPlane(const PlaneDesc& desc) {
    int index = NewColliderSlot();
    if (index < 0) return ColliderId::None;
    ColliderSlot& slot = colliders_[std::size_t(index)];
    auto id = ColliderId{Pack(index, slot.generation)};
    slot.object = std::make_unique<Collider>(id, desc);
    slot.alive = true;
    return id;
}

// None, an outdated handle or a second removal finds no slot and does nothing.
void World::RemoveCollider(ColliderId id) {
    ColliderSlot* slot = Find(colliders_, std::uint32_t(id));
    if (!slot) return;
    // The object stays in memory until the step is over: a callback may still
    // be reading its name.
    slot->alive = false;
    // A slot whose generation has gone all the way round is retired, so that
    // no old handle can ever match it again.
    if (++slot->generation == 0) return;
    (stepping_ ? pendingColliders_ : freeColliders_).push_back(IndexOf(std::uint32_t(id)));
}

Collider* World::collider(ColliderId id) {
    ColliderSlot* slot = Find(colliders_, std::uint32_t(id));
    return slot ? slot->object.get() : nullptr;
}

const Collider* World::collider(ColliderId id) const {
    // The cast is only there to share the lookup, which modifies nothing.
    return const_cast<World*>(this)->collider(id);
}

// First means lowest slot, not earliest added: a new collider in reused slot 0 is found before an
// older one in slot 5. Disabled colliders are found too.
ColliderId World::FindCollider(std::string_view name) const {
    for (const ColliderSlot& slot : colliders_) {
        if (slot.alive && slot.object->name() == name) return slot.object->id();
    }
    return ColliderId::None;
}

int World::colliderCount() const {
    return int(std::count_if(colliders_.begin(), colliders_.end(),
                             [](const ColliderSlot& s) { return s.alive; }));
}

// ---- bodies ---------------------------------------------------------------

int World::NewBodySlot() {
    return TakeSlot(bodies_, freeBodies_, "bodies");
}

// Invalid numbers in the description do not prevent creation; the body's setters refuse them and
// its defaults remain. None is returned only when no slot is left.
BodyId World::AddSphere(const SphereDesc& desc) {
    int index = NewBodySlot();
    if (index < 0) return BodyId::None;
    BodySlot& slot = bodies_[std::size_t(index)];
    auto id = BodyId{Pack(index, slot.generation)};
    slot.object = std::make_unique<SphereBody>(id, desc);
    slot.alive = true;
    return id;
}

void World::RemoveBody(BodyId id) {
    BodySlot* slot = Find(bodies_, std::uint32_t(id));
    if (!slot) return;
    // As with colliders, the object outlives this call, so a callback working on the body can
    // finish.
    slot->alive = false;
    if (++slot->generation == 0) return;  // retired, as for colliders
    (stepping_ ? pendingBodies_ : freeBodies_).push_back(IndexOf(std::uint32_t(id)));
}

SphereBody* World::body(BodyId id) {
    BodySlot* slot = Find(bodies_, std::uint32_t(id));
    return slot ? slot->object.get() : nullptr;
}

const SphereBody* World::body(BodyId id) const {
    return const_cast<World*>(this)->body(id);
}

int World::bodyCount() const {
    return int(
        std::count_if(bodies_.begin(), bodies_.end(), [](const BodySlot& s) { return s.alive; }));
}

void World::IgnoreCollision(BodyId bodyId, ColliderId colliderId, bool ignore) {
    SphereBody* b = body(bodyId);
    if (!b || !collider(colliderId)) {
        log::Warning("physics: IgnoreCollision with a body or collider that does not exist");
        return;
    }
    auto& list = b->ignored_;
    // The list holds each id at most once, so one erase is enough and repeated calls change
    // nothing. After push_back the iterator may be invalid, but the erase branch needs the
    // opposite value of ignore and never uses it then.
    auto it = std::find(list.begin(), list.end(), colliderId);
    if (ignore && it == list.end()) list.push_back(colliderId);
    if (!ignore && it != list.end()) list.erase(it);
}

bool World::IsIgnoring(BodyId bodyId, ColliderId colliderId) const {
    const SphereBody* b = body(bodyId);
    return b && b->IsIgnoring(colliderId);
}

// Call this only when nothing from the step still uses a removed object, because the next add may
// destroy it.
void World::FreeSlots() {
    freeColliders_.insert(freeColliders_.end(), pendingColliders_.begin(), pendingColliders_.end());
    pendingColliders_.clear();
    freeBodies_.insert(freeBodies_.end(), pendingBodies_.begin(), pendingBodies_.end());
    pendingBodies_.clear();
}

// ---- ray casts ------------------------------------------------------------

std::optional<RaycastHit> World::Raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                         const RaycastFilter& filter) const {
    Vec3 dir = direction.normalized();
    // A normalised vector has a squared length of about 1, so a value below 0.5 means there was no
    // usable direction. A NaN distance is refused because the casts test t > maxDistance, which
    // NaN makes false, so it would act as no limit. Infinity is allowed.
    if (!origin.finite() || !direction.finite() || dir.sqrMagnitude() < 0.5f ||
        std::isnan(maxDistance)) {
        log::Warning("physics: refused a ray cast with a non-finite origin or a zero direction");
        return std::nullopt;
    }
    if (maxDistance < 0) return std::nullopt;

    // The best hit so far shortens the reach of later casts: with a hit at 4, a collider at 6 is
    // already rejected inside CastRay. One at exactly 4 passes the cast but fails the strict
    // comparison, so the lower slot wins a tie.
    std::optional<RayHit> best;
    const Collider* bestCollider = nullptr;
    const SphereBody* bestBody = nullptr;
    for (const ColliderSlot& slot : colliders_) {
        if (!slot.alive) continue;
        const Collider& c = *slot.object;
        if (!c.enabled() || c.id() == filter.ignore) continue;
        // The layer is a bit number: layer 3 tests mask bit 8. It must lie in 0 to 31 for the
        // shift to be defined.
        if (!(filter.layerMask & (1u << c.layer()))) continue;
        float reach = best ? best->distance : maxDistance;
        auto hit = c.kind() == ShapeKind::Box ? CastRay(c.box(), origin, dir, reach)
                                              : CastRay(c.plane(), origin, dir, reach);
        if (hit && (!best || hit->distance < best->distance)) {
            best = hit;
            bestCollider = &c;
        }
    }
    // Bodies compete against the best collider hit, so a body must be strictly nearer to replace
    // it. Frozen bodies can be hit; disabled ones cannot.
    if (filter.bodies) {
        for (const BodySlot& slot : bodies_) {
            if (!slot.alive) continue;
            const SphereBody& b = *slot.object;
            if (!b.enabled() || b.id() == filter.ignoreBody) continue;
            float reach = best ? best->distance : maxDistance;
            auto hit = CastRaySphere(b.position(), b.radius(), origin, dir, reach);
            if (hit && (!best || hit->distance < best->distance)) {
                best = hit;
                bestBody = &b;
                // Clearing the collider keeps a single winner, which the choice between collider
                // and body below relies on.
                bestCollider = nullptr;
            }
        }
    }
    if (!best) return std::nullopt;
    // Name and tag are copied into strings, so the result stays readable after the object is
    // removed.
    RaycastHit result;
    result.point = best->point;
    result.normal = best->normal;
    result.distance = best->distance;
    if (bestCollider) {
        result.collider = bestCollider->id();
        result.name = bestCollider->name();
        result.tag = bestCollider->tag();
    } else {
        result.body = bestBody->id();
        result.name = bestBody->name();
        result.tag = bestBody->tag();
    }
    return result;
}

}  // namespace engine::physics
