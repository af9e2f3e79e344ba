#pragma once
// The match camera follows the ball sideways while the ball comes towards the
// local player and goes back to the centre line otherwise. Runs every physics
// step while a rally is in progress (Constant::Game_start).
//
// Following: with the ball on the local half and more than 1 unit to the
// side, the camera moves towards the ball's z (limited to [-2, 2]) at 5 units
// per second. Re-centring: 0.5 s of game time after the ball turns away (or
// while the serve waits), the camera eases back to z = 0, covering the step
// time's fraction of the way each step, and stands exactly at the centre once
// within kArrivalDistance. At most one re-centring runs at a time, and
// following cancels it.

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/Runtime.h"
#include "engine/graph/Node.h"

class CameraMovement : public engine::Object, public engine::Singleton<CameraMovement> {
  public:
    static constexpr float kFollowSpeed = 5;
    static constexpr float kMaxSide = 2;
    static constexpr float kFollowBeyond = 1;  // the ball must be this far to the side
    static constexpr float kRecentreDelay = 0.5f;
    static constexpr float kArrivalDistance = 0.01f;

    explicit CameraMovement(engine::graph::Node& camera);

    // One physics step with the ball at `ballPosition` (no ball: nothing).
    void FixedStep(float dt, const engine::Vec3* ballPosition);

    bool recentring() const { return recentre_.running(); }
    engine::graph::Node& camera() { return camera_; }

  private:
    void Movecamera(engine::Vec3 ball, float dt);
    engine::Routine ResetPosition();

    engine::graph::Node& camera_;
    engine::RoutineHandle recentre_;
};
