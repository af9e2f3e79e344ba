/*
 * Works out how a stroke leaves the racket: an elevation angle and the gravity's magnitude turn an
 * aim displacement into a velocity.
 */
#include "match/TennisBallHitSelection.h"

#include "engine/Random.h"
#include "match/BasicStuff.h"
#include "match/Constant.h"
#include "match/MatchScene.h"
#include "match/ShotRules.h"

float TennisBallHitSelection::GetBallThrowAngle() {
    if (Constant::First_Hit) return shots::kServeAngle;
    // Drawn anew on each call, so two calls for the same stroke can give different angles.
    shots::AngleRange range = shots::ThrowAngleRange(static_cast<BallAngle>(Constant::_shotangle));
    return engine::Random::Range(range.min, range.max);
}

float TennisBallHitSelection::Gravity() {
    if (MatchScene::Inst) return MatchScene::Inst->world().gravity().magnitude();
    return BasicStuff::kDefaultGravity;
}

engine::Vec3 TennisBallHitSelection::GetBallVelocity(engine::Vec3 direction) {
    return BasicStuff::GetDirectionVector(direction, GetBallThrowAngle(), Gravity());
}
