/*
 * Drives one node with a single fixed-step routine. Move picks a speed tier from the whole
 * distance, stops the old routine and starts Run, which calls Step until the node sits exactly on
 * the end point.
 */
#include "match/ObjectMover.h"

#include "engine/Log.h"
#include "engine/Runtime.h"

ObjectMover::ObjectMover(engine::graph::Node& object, Tilt tilt)
    : object_(object), tilt_(std::move(tilt)) {}

float ObjectMover::SpeedFor(float distance) {
    if (distance <= 2.5f) return 5;
    if (distance <= 4.5f) return 7;
    if (distance <= 7.5f) return 8;
    return 9;
}

engine::RoutineHandle ObjectMover::Move(engine::Vec3 start, engine::Vec3 end, float speedScale) {
    if (!start.finite() || !end.finite()) {
        engine::log::Warning("MoveObject: refused a move with a non-finite point");
        return routine_;
    }
    // Two live routines would both write the node's position.
    Stop();
    end_ = end;
    speed_ = SpeedFor(engine::Distance(end, start)) * speedScale;
    routine_ = engine::StartRoutine(*this, Run(end, speed_));
    return routine_;
}

void ObjectMover::Stop() {
    routine_.Stop();
    routine_ = {};
}

void ObjectMover::Step(engine::Vec3 end, float maxDelta) {
    engine::Vec3 p = object_.position();
    // The last stretch is a snap: at speed 5 with a 0.02 s step, maxDelta is 0.1, so from 0.11
    // away the node lands exactly on end and Run's equality test holds.
    if (engine::Distance(p, end) <= kArrivalDistance + maxDelta) {
        p = end;
    } else {
        p = engine::MoveTowards(p, end, maxDelta);
    }
    object_.setPosition(p);
    if (tilt_) object_.setLocalRotation(engine::Quat::AngleAxis(tilt_(p.z), {1, 0, 0}));
}

engine::Routine ObjectMover::Run(engine::Vec3 end, float speed) {
    while (engine::Distance(object_.position(), end) > 0) {
        Step(end, speed * engine::Time::fixedDeltaTime());
        if (object_.position() == end) break;
        co_await engine::NextFixedStep();
    }
}
