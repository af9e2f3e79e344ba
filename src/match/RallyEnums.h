#pragma once
// The small enumerations of a rally, stored as 32-bit integers on the wire and
// in the rally state.

#include <cstdint>

// Whose hit is next (and, as Out_player, who lost the point just decided).
enum class Turn : std::int32_t { Player_turn = 0, Opp_turn = 1 };

// Quality of a stroke, from the sideways offset of the ball from the racket.
enum class BallHitType : std::int32_t { EARLY = 0, GOOD = 1, GREAT = 2, LATE = 3, MISS = 4 };

// Height class of a stroke's contact point (a higher contact gives a flatter shot).
enum class BallAngle : std::int32_t { VERYLOW = 0, LOW = 1, MEDIUM = 2, HIGH = 3, VERYHIGH = 4 };

// Stage of the match controller's set-up: once per match Start, then Update and
// Play for every rally.
enum class SetUpGame : std::int32_t { Start = 0, Update = 1, Play = 2 };

constexpr Turn Other(Turn t) {
    return t == Turn::Player_turn ? Turn::Opp_turn : Turn::Player_turn;
}

const char* ToString(Turn t);
const char* ToString(BallHitType t);
const char* ToString(BallAngle a);
const char* ToString(SetUpGame s);
