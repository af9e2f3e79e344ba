#pragma once
// Moves one racket towards an end point at a steady speed, one step per
// physics step, tilting it with its sideways position as it goes.
//
// One move at a time: a new move replaces the one running (a racket never
// pulls towards two points at once), and a move ends once the racket is
// within kArrivalDistance of its end point, where it is placed exactly.

#include <functional>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/graph/Node.h"

class ObjectMover : public engine::Object {
  public:
    static constexpr float kArrivalDistance = 0.01f;

    // The tilt about the x axis, in degrees, for a racket at sideways
    // position z; empty: no tilt.
    using Tilt = std::function<float(float z)>;

    ObjectMover(engine::graph::Node& object, Tilt tilt);

    // The speed of a move over `distance`: up to 2.5 units 5 per second, up to
    // 4.5 7, up to 7.5 8, beyond 9.
    static float SpeedFor(float distance);

    // Starts a move from `start` (which chooses the speed, times `speedScale`)
    // to `end` (already limited by the caller), replacing the running one. A
    // non-finite point is refused with a log line and the racket stays where
    // it is.
    engine::RoutineHandle Move(engine::Vec3 start, engine::Vec3 end, float speedScale = 1);
    void Stop();
    bool moving() const { return routine_.running(); }
    engine::Vec3 target() const { return end_; }
    float speed() const { return speed_; }
    engine::graph::Node& object() { return object_; }

  private:
    engine::Routine Run(engine::Vec3 end, float speed);
    void Step(engine::Vec3 end, float maxDelta);

    engine::graph::Node& object_;
    Tilt tilt_;
    engine::RoutineHandle routine_;
    engine::Vec3 end_;
    float speed_ = 0;
};
