#pragma once
// How a stroke is classed and how fast the game runs after it, as tables:
// the shot type from the ball's sideways offset from the racket, the height
// class from the contact height, the launch angle of each height class and
// the time scale of each shot type.

#include "match/RallyEnums.h"

namespace shots {

// By |ball z - racket z|: up to 0.2 GREAT, 0.5 GOOD, 0.8 EARLY, 1.0 LATE,
// beyond (or not a number) MISS. A boundary belongs to the row above it.
BallHitType ShotTypeOf(float sidewaysOffset);

// By contact height: [1.4, 1.7] VERYLOW, (1.7, 1.9] LOW, (1.9, 2.1] MEDIUM,
// (2.1, 2.5] HIGH, anything else (or not a number) VERYHIGH.
BallAngle HeightClassOf(float height);

// Launch elevation range, degrees, of a height class: a higher contact point
// gives a flatter shot.
struct AngleRange {
    float min, max;
};
AngleRange ThrowAngleRange(BallAngle angle);
// Every serve leaves at this elevation, whatever its height class.
inline constexpr float kServeAngle = 30.f;

// The game's time scale after a stroke of this type.
float TimeScaleAfter(BallHitType type);

}  // namespace shots
