#pragma once
// Why the local player's racket let a rally ball go by. Fed every physics
// step of the local player's turn (the ball coming towards the racket, no
// stroke made yet); once the ball has gone behind the racket it names the
// reason, once per turn:
//   "too far"           - the ball, the player's to strike, never came within
//                         the racket's reach (beside, above or below it);
//   "too early"         - the ball was within reach and the racket was swung,
//                         but before the ball had bounced on the player's
//                         half; or the racket moved shortly before the ball
//                         came and stood still while it was there;
//   "too late"          - the ball was within reach with no swing, and the
//                         swing came within kLateWindow after it had gone by;
//   "racket not moving" - the ball was within reach and the racket stood
//                         still, and had stood still for kEarlyWindow before.
// A ball that goes by out of play (never the player's to strike) is no miss.
// A racket strikes only while it moves (a swipe), so a racket held in the
// ball's path is the commonest miss of a new player.

#include <string>

#include "engine/Math.h"

enum class MissReason { None, TooFar, TooEarly, TooLate, RacketNotMoving };

// "too far", "too early", "too late", "racket not moving"; "" for None.
const char* MissText(MissReason reason);

class StrokeMiss {
  public:
    static constexpr float kLateWindow = 0.3f;    // seconds after the ball went by
    static constexpr float kEarlyWindow = 0.25f;  // seconds of stillness before

    // What the step saw of the racket and the ball.
    struct Sample {
        engine::Vec3 ball;
        engine::Vec3 racket;
        bool inReach = false;  // within the racket's reach this step
        bool swung = false;    // a swipe armed a stroke (Constant::Swipe_detect)
        bool mayHit = false;   // the rules allow the stroke now
        float stillFor = 0;    // seconds since the racket last moved
    };

    // One physics step of `dt`; a reason once the miss is known.
    MissReason Step(const Sample& s, float dt);
    // A new turn of the local player (after any stroke).
    void Reset() { *this = StrokeMiss(); }

  private:
    bool reached_ = false;       // the ball was within reach this turn
    bool swungTooSoon_ = false;  // swung within reach before the rules allowed it
    float stillAtReach_ = 0;     // stillFor when the ball first came within reach
    bool passed_ = false;        // the ball has gone behind the racket
    float sincePassed_ = 0;
    bool told_ = false;
};
