#pragma once
// The launch of a stroke: its elevation from the height class of the last
// hit (Constant::_shotangle; 30 degrees for every serve) and its velocity
// from the aim displacement under the match world's gravity.

#include "engine/Math.h"

class TennisBallHitSelection {
  public:
    // Degrees: VERYLOW 33-35, LOW 27-30, MEDIUM 21-22, HIGH 18-20, VERYHIGH
    // 17-18 (uniform, seeded), or 30 while the serve has not been struck
    // (Constant::First_Hit).
    static float GetBallThrowAngle();

    // BasicStuff::GetDirectionVector(direction, GetBallThrowAngle()) under the
    // gravity of the match world (MatchScene::Inst), or the default gravity
    // without a scene.
    static engine::Vec3 GetBallVelocity(engine::Vec3 direction);

    // The length of the gravity the launch formula uses.
    static float Gravity();
};
