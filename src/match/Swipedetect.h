#pragma once
// A drag handler for a 3D object shown in an interface view (a preview racket,
// a ball to flick): while the pointer drags it, the object slides along the
// plane through it that faces the camera, keeping its height, and the drag is
// told to listeners as swipe events with the pointer's screen position
// (OnSwipeStart, OnSwipeEnd) or its movement since the last event (OnSwipe).
//
// Whoever places it routes the pointer's drag start, drag and drag end of the
// object to it. Screen positions are pixels, origin at the lower left.

#include <functional>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/graph/Camera.h"
#include "engine/graph/Node.h"

// A swipe event with a 2D position; a listener runs while its owner lives.
class SwipeEvent {
  public:
    using Handler = std::function<void(engine::Vec2)>;
    void AddListener(const engine::Object& owner, Handler handler);
    void RemoveAllListeners() { listeners_.clear(); }
    void Invoke(engine::Vec2 value);
    int listenerCount() const { return static_cast<int>(listeners_.size()); }

  private:
    struct Listener {
        engine::Life owner;
        Handler handler;
    };
    std::vector<Listener> listeners_;
};

// The plane the object slides on: through `point`, facing along `normal`.
struct SwipePlane {
    engine::Vec3 point;
    engine::Vec3 normal{0, 0, 1};
    // Distance along the ray to the plane; false when the ray runs parallel
    // to it or the plane lies behind the ray's origin.
    bool Raycast(const engine::graph::Ray& ray, float& distance) const;
};

class Swipedetect : public engine::Object {
  public:
    // The object must outlive this handler; the camera is the view's camera.
    Swipedetect(engine::graph::Node& object, const engine::graph::Camera& camera);

    // ---- members ----------------------------------------------------------------
    engine::graph::Node* ball = nullptr;  // moved along with the object, if set
    float dist = 0;                       // along the last ray to the plane
    engine::Vec3 v3Offset;                // object position minus the grabbed point
    SwipePlane plane;
    bool ObjectMouseDown = false;
    engine::Vec2 _lastPosition;

    SwipeEvent OnSwipeStart;  // the pointer position where the drag began
    SwipeEvent OnSwipe;       // the pointer's movement since the last event
    SwipeEvent OnSwipeEnd;    // the pointer position where the drag ended

    // ---- the drag ---------------------------------------------------------------
    // A ray that misses the plane (parallel to it, or pointing away) moves
    // nothing: the drag start then does not begin, a drag frame is skipped.
    void OnBeginDrag(engine::Vec2 pointer);
    void OnDrag(engine::Vec2 pointer);
    void OnEndDrag(engine::Vec2 pointer);

    engine::graph::Node& object() { return object_; }

  private:
    bool Intersect(engine::Vec2 pointer, engine::Vec3& point);

    engine::graph::Node& object_;
    const engine::graph::Camera& camera_;
};
