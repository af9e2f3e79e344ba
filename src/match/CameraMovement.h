#pragma once
// The match camera stands on the centre line behind the local player's end
// during a rally: it never slides sideways while the player aims (a moving
// view makes the ball's path hard to judge). A camera found off the centre
// line (a view left over from earlier play) goes back to z = 0: 0.5 s of game
// time later it eases back, covering the step time's fraction of the way each
// step, and stands exactly at the centre once within kArrivalDistance. At most
// one re-centring runs at a time. Runs every physics step while a rally is in
// progress (Constant::Game_start).

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/Runtime.h"
#include "engine/graph/Node.h"

class CameraMovement : public engine::Object, public engine::Singleton<CameraMovement> {
  public:
    static constexpr float kRecentreDelay = 0.5f;
    static constexpr float kArrivalDistance = 0.01f;

    explicit CameraMovement(engine::graph::Node& camera);

    // One physics step with the ball at `ballPosition` (or no ball); the
    // camera does not follow it.
    void FixedStep(float dt, const engine::Vec3* ballPosition);

    bool recentring() const { return recentre_.running(); }
    engine::graph::Node& camera() { return camera_; }

  private:
    engine::Routine ResetPosition();

    engine::graph::Node& camera_;
    engine::RoutineHandle recentre_;
};
