#pragma once
// The computer opponent's strength levels, as a table: Constant::robot_speed
// (the configuration's "Robot_speed", 1 to 10; offline the default 5) picks a
// row. A higher level is a stronger robot: fewer returns aimed off target, a
// faster racket with a wider reach, and on-target returns placed deeper,
// nearer the side lines and flatter (faster), so that it wins points by the
// player's errors as well as losing them by its own.
//
// Level 1 aims every return off target: a beginner beats it.
//
// An offline match opens gently: over the first kOpeningPoints points of its
// first game the robot comes up to its level from a rally partner's play -
// every return on target, towards the middle, not so deep and looped a little
// higher (slower) - so that a new player finds the rhythm before the robot
// plays to win. Within a rally it comes up to its level over kOpeningReturns
// returns as well, so that no rally of the opening goes on for ever.

namespace robot {

struct Strength {
    int level;
    int offTargetPercent;  // returns in a hundred aimed off target
    float moveScale;       // the racket's speed, times the mover's speed for the distance
    float reach;           // sideways reach of the racket either side of its middle
    float depth;           // x of an on-target aim point on the local half
    float sideFrom;        // |z| of an on-target aim point is drawn from [sideFrom, sideTo]
    float sideTo;
    float flatter;  // degrees taken off the launch angle of a return (less than 0: added)
};

inline constexpr int kLowest = 1;
inline constexpr int kHighest = 10;
inline constexpr int kDefault = 5;

// The row of a level; one outside 1..10 is held at the nearer end.
const Strength& StrengthOf(int level);
// The row of Constant::robot_speed.
const Strength& Current();

inline constexpr int kOpeningPoints = 6;
inline constexpr int kOpeningReturns = 10;
// The rally partner's play the opening starts from (the racket's speed and
// reach stay the level's).
inline constexpr Strength kOpening{0, 0, 1.00f, 1.00f, 3.4f, 0.0f, 0.5f, -6};
// A level's row with `pointsPlayed` points of the opening behind and
// `returns` robot returns made in the rally: the opening row at 0 and 0,
// moving evenly to the level's own row at kOpeningPoints points or
// kOpeningReturns returns, whichever is nearer.
Strength Opening(const Strength& level, int pointsPlayed, int returns);
// The row the robot's next return is played by, `returns` returns into the
// rally: Current(), or its opening while an offline match's first game has
// had fewer than kOpeningPoints points.
Strength Playing(int returns);

}  // namespace robot
