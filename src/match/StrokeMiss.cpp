/*
 * Decides, step by step, why a ball got past the racket. Step first notes what happened within
 * reach, then waits for the ball to pass, and only then picks a reason. After that told_ silences
 * it until Reset, which each turn needs.
 */
#include "match/StrokeMiss.h"

const char* MissText(MissReason reason) {
    switch (reason) {
        case MissReason::TooFar:
            return "too far";
        case MissReason::TooEarly:
            return "too early";
        case MissReason::TooLate:
            return "too late";
        case MissReason::RacketNotMoving:
            return "racket not moving";
        case MissReason::None:
            break;
    }
    return "";
}

MissReason StrokeMiss::Step(const Sample& s, float dt) {
    if (told_) return MissReason::None;
    if (s.inReach) {
        // Taken on the first step in reach only: 0.1 here can later give TooEarly, 0.4
        // RacketNotMoving.
        if (!reached_) stillAtReach_ = s.stillFor;
        reached_ = true;
        if (s.swung && !s.mayHit) swungTooSoon_ = true;
    }
    // Behind the racket: nearer the player's end than the racket's face.
    if (!passed_ && s.ball.x > s.racket.x) passed_ = true;
    if (!passed_) return MissReason::None;

    MissReason reason = MissReason::None;
    if (!reached_ && !s.mayHit) {
        // A ball that never became the player's to strike (it goes out): no miss.
        told_ = true;
        return MissReason::None;
    }
    if (!reached_) {
        reason = MissReason::TooFar;
    } else if (swungTooSoon_) {
        reason = MissReason::TooEarly;
    } else if (s.swung) {
        reason = MissReason::TooLate;
    } else {
        // With dt 0.125 the sum reads 0.125, 0.25, 0.375, so the wait ends on the third step.
        sincePassed_ += dt;
        if (sincePassed_ < kLateWindow) return MissReason::None;
        reason = stillAtReach_ < kEarlyWindow ? MissReason::TooEarly : MissReason::RacketNotMoving;
    }
    told_ = true;
    return reason;
}
