#pragma once
// The computer opponent's strength levels, as a table: Constant::robot_speed
// (the configuration's "Robot_speed", 1 to 10; offline the default 5) picks a
// row. A higher level is a stronger robot: fewer returns aimed off target, a
// faster racket with a wider reach, and on-target returns placed deeper,
// nearer the side lines and flatter (faster), so that it wins points by the
// player's errors as well as losing them by its own.
//
// Level 1 aims every return off target: a beginner beats it.

namespace robot {

struct Strength {
    int level;
    int offTargetPercent;  // returns in a hundred aimed off target
    float moveScale;       // the racket's speed, times the mover's speed for the distance
    float reach;           // sideways reach of the racket either side of its middle
    float depth;           // x of an on-target aim point on the local half
    float sideFrom;        // |z| of an on-target aim point is drawn from [sideFrom, sideTo]
    float sideTo;
    float flatter;  // degrees taken off the launch angle of a return
};

inline constexpr int kLowest = 1;
inline constexpr int kHighest = 10;
inline constexpr int kDefault = 5;

// The row of a level; one outside 1..10 is held at the nearer end.
const Strength& StrengthOf(int level);
// The row of Constant::robot_speed.
const Strength& Current();

}  // namespace robot
