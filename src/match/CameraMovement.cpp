#include "match/CameraMovement.h"

#include "match/Constant.h"

CameraMovement::CameraMovement(engine::graph::Node& camera) : camera_(camera) {}

void CameraMovement::FixedStep(float dt, const engine::Vec3* ballPosition) {
    if (!Constant::Game_start) return;
    if (Constant::turn == Turn::Opp_turn || Constant::First_Hit) {
        if (camera_.position().z != 0 && !recentre_.running())
            recentre_ = engine::StartRoutine(*this, ResetPosition());
        return;
    }
    if (!ballPosition || !ballPosition->finite()) return;
    const engine::Vec3 ball = *ballPosition;
    if (ball.x > 0 && (ball.z > kFollowBeyond || ball.z < -kFollowBeyond)) Movecamera(ball, dt);
}

void CameraMovement::Movecamera(engine::Vec3 ball, float dt) {
    recentre_.Stop();
    engine::Vec3 p = camera_.position();
    engine::Vec3 target{p.x, p.y, engine::Clamp(ball.z, -kMaxSide, kMaxSide)};
    camera_.setPosition(engine::MoveTowards(p, target, kFollowSpeed * dt));
}

engine::Routine CameraMovement::ResetPosition() {
    const engine::Vec3 start = camera_.position();
    const engine::Vec3 target{start.x, start.y, 0};
    co_await engine::WaitSeconds(kRecentreDelay);
    for (;;) {
        engine::Vec3 p = camera_.position();
        engine::Vec3 next = engine::Lerp(p, target, engine::Time::fixedDeltaTime());
        if (engine::Distance(next, target) <= kArrivalDistance) {
            camera_.setPosition(target);
            break;
        }
        camera_.setPosition(next);
        co_await engine::NextFixedStep();
    }
}
