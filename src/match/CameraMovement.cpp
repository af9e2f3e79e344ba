/*
 * Eases the camera's z back to 0 through a routine that FixedStep starts during a rally.
 */
#include "match/CameraMovement.h"

#include "match/Constant.h"

CameraMovement::CameraMovement(engine::graph::Node& camera) : camera_(camera) {}

void CameraMovement::FixedStep(float, const engine::Vec3*) {
    if (!Constant::Game_start) return;
    if (camera_.position().z != 0 && !recentre_.running())
        recentre_ = engine::StartRoutine(*this, ResetPosition());
}

engine::Routine CameraMovement::ResetPosition() {
    const engine::Vec3 start = camera_.position();
    const engine::Vec3 target{start.x, start.y, 0};
    co_await engine::WaitSeconds(kRecentreDelay);
    for (;;) {
        engine::Vec3 p = camera_.position();
        // With a step of 0.02 s a gap of 1 shrinks to 0.98, then 0.9604, so it would not reach 0
        // by easing alone; the distance test below finishes the move.
        engine::Vec3 next = engine::Lerp(p, target, engine::Time::fixedDeltaTime());
        if (engine::Distance(next, target) <= kArrivalDistance) {
            camera_.setPosition(target);
            break;
        }
        camera_.setPosition(next);
        co_await engine::NextFixedStep();
    }
}
