/*
 * Turns each rally enumeration value into its own spelling, as a constant string that needs no
 * freeing. The switches have no default, so a compiler that warns about unhandled enumerators can
 * point out a case forgotten here.
 */
#include "match/RallyEnums.h"

const char* ToString(Turn t) {
    switch (t) {
        case Turn::Player_turn:
            return "Player_turn";
        case Turn::Opp_turn:
            return "Opp_turn";
    }
    // Reached by a number that names no enumerator, such as a Turn cast from 7, since the wire
    // carries plain 32-bit integers.
    return "Turn?";
}

const char* ToString(BallHitType t) {
    switch (t) {
        case BallHitType::EARLY:
            return "EARLY";
        case BallHitType::GOOD:
            return "GOOD";
        case BallHitType::GREAT:
            return "GREAT";
        case BallHitType::LATE:
            return "LATE";
        case BallHitType::MISS:
            return "MISS";
    }
    return "BallHitType?";
}

const char* ToString(BallAngle a) {
    switch (a) {
        case BallAngle::VERYLOW:
            return "VERYLOW";
        case BallAngle::LOW:
            return "LOW";
        case BallAngle::MEDIUM:
            return "MEDIUM";
        case BallAngle::HIGH:
            return "HIGH";
        case BallAngle::VERYHIGH:
            return "VERYHIGH";
    }
    return "BallAngle?";
}

const char* ToString(SetUpGame s) {
    switch (s) {
        case SetUpGame::Start:
            return "Start";
        case SetUpGame::Update:
            return "Update";
        case SetUpGame::Play:
            return "Play";
    }
    return "SetUpGame?";
}
