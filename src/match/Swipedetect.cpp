/*
 * Moves a 3D node with the pointer and reports the drag to listeners. OnBeginDrag fixes a plane
 * through the node, facing the camera, and stores the offset from the grabbed point to the node.
 * OnDrag casts a ray onto that same plane, places the node and reports the movement. It does so
 * only after a start that hit the plane, because ObjectMouseDown is set last in that check.
 */
#include "match/Swipedetect.h"

#include <cmath>

#include "engine/Log.h"

using engine::Vec2;
using engine::Vec3;

void SwipeEvent::AddListener(const engine::Object& owner, Handler handler) {
    if (handler) listeners_.push_back({owner.life(), std::move(handler)});
}

void SwipeEvent::Invoke(Vec2 value) {
    std::erase_if(listeners_, [](const Listener& l) { return !engine::Alive(l.owner); });
    // A copy, so that a listener may add or remove listeners while it runs.
    std::vector<Listener> now = listeners_;
    // The owner is tested again because a handler called earlier in this loop may have ended it.
    for (const Listener& l : now)
        if (engine::Alive(l.owner)) l.handler(value);
}

bool SwipePlane::Raycast(const engine::graph::Ray& ray, float& distance) const {
    const float facing = engine::Dot(ray.direction, normal);
    distance = 0;
    // The negated comparison also rejects a NaN, which `<=` would let through.
    if (!(std::fabs(facing) > 1e-6f)) return false;
    // With the plane 10 ahead along its normal and a ray along that normal, this gives 10 / 1 =
    // 10; a plane 10 behind gives -10 and is refused.
    distance = engine::Dot(point - ray.origin, normal) / facing;
    return std::isfinite(distance) && distance >= 0;
}

Swipedetect::Swipedetect(engine::graph::Node& object, const engine::graph::Camera& camera)
    : object_(object), camera_(camera) {}

bool Swipedetect::Intersect(Vec2 pointer, Vec3& point) {
    engine::graph::Ray ray = camera_.ScreenPointToRay(pointer);
    if (!plane.Raycast(ray, dist)) return false;
    point = ray.GetPoint(dist);
    return point.finite();
}

void Swipedetect::OnBeginDrag(Vec2 pointer) {
    plane = {object_.position(), camera_.forward()};
    Vec3 grabbed;
    if (!Intersect(pointer, grabbed)) {
        engine::log::Warning("Swipedetect: the pointer's ray misses the drag plane");
        return;
    }
    v3Offset = object_.position() - grabbed;
    ObjectMouseDown = true;
    engine::log::Info("Begin darg");
    _lastPosition = pointer;
    OnSwipeStart.Invoke(pointer);
}

void Swipedetect::OnDrag(Vec2 pointer) {
    if (!ObjectMouseDown) return;
    Vec3 at;
    if (!Intersect(pointer, at)) return;
    // Height comes from the object, so only x and z of the offset count. Object (2, 1, 5) grabbed
    // at (1.5, 1.2, 5) has offset x 0.5; a hit at x = 3 places it at (3.5, 1, 5).
    v3Offset.y = 0;
    const Vec3 placed = Vec3{at.x, object_.position().y, at.z} + v3Offset;
    object_.setPosition(placed);
    if (ball) ball->setPosition(placed);
    engine::log::Info("drag");
    OnSwipe.Invoke(pointer - _lastPosition);
    // Frames that miss the plane return before this, so the next movement reported covers them
    // too.
    _lastPosition = pointer;
}

void Swipedetect::OnEndDrag(Vec2 pointer) {
    ObjectMouseDown = false;
    engine::log::Info("end darg");
    OnSwipeEnd.Invoke(pointer);
}
