#pragma once
// A new player at the mouse: it looks at the screen, acts on what it saw a
// quarter of a second ago, and moves the pointer with a hand that does not go
// exactly where it means. It knows what the screen tells anybody: the ball and
// its own racket where the view shows them, whether it is its serve (the serve
// hint is up and the ball waits at its racket), and the serve hint's advice:
// pull back, then swipe forward. It guesses where a coming ball will be from
// how it saw it move (gravity and a bounce, as anybody expects them); it is
// told nothing of the game's own forecast.
//
// It first learns where the racket goes for a point of the screen (HandEye) by
// moving the pointer about over the racket.

#include <cstdint>
#include <optional>
#include <vector>

#include "AimError.h"
#include "DelayLine.h"
#include "HandEye.h"
#include "SeenFlight.h"

namespace newplayer {

struct Point3 {
    double x = 0, y = 0, z = 0;
};

// One frame's picture.
struct Sight {
    bool rally = false;    // a point is being played (the ball is live)
    bool myServe = false;  // the ball waits at the player's racket for its serve
    bool ballShown = false;
    Point3 ball;                           // where the view shows the ball (table units)
    Point3 racket;                         // and the player's racket
    std::optional<Point2> racketOnScreen;  // reference space
};

enum class PointerKind { Down, Move, Up };
struct PointerAction {
    PointerKind kind;
    Point2 at;  // reference space (1280x720, origin lower left)
};

class NewPlayer {
  public:
    struct Options {
        std::uint64_t seed = 1;
        int delayFrames = 15;   // 0.25 s at 60 frames a second
        float aimSigma = 0.3f;  // table units
        double frameSeconds = 1.0 / 60.0;
    };
    explicit NewPlayer(Options options);

    // The frame's picture in, the pointer's actions for this frame out.
    std::vector<PointerAction> Frame(const Sight& now);

    bool calibrated() const { return calibrated_; }
    // Where the last stroke was meant to meet the ball (with the aim's error).
    std::optional<Point2> lastAim() const { return aim_; }

  private:
    // What was seen, with the pointer as it stood when the frame was drawn.
    struct Sample {
        Sight sight;
        std::optional<Point2> pointer;  // null while the button is up
        std::optional<Point2> meant;    // and where the hand meant the racket
        long frame = 0;                 // when it was drawn
    };
    static bool AtAnEdge(const Sight& s);
    void JudgeView(const Sample& seen);
    std::optional<Point2> PointerForHand() const;  // the racket stopped at a line it may not pass
    void Correct(const Sample& seen);
    void Calibrate(const Sample& seen, std::vector<PointerAction>& out);
    void LearnFrom(const Sample& seen);
    void Serve(const Sample& seen, std::vector<PointerAction>& out);
    void Return(const Sample& seen, const Sample& before, std::vector<PointerAction>& out);
    // Moves the hand (a point of the table) towards `target` at `speed`
    // units a second and the pointer with it.
    void HandTowards(Point2 target, double speed, std::vector<PointerAction>& out);
    void Press(Point2 pointer, std::vector<PointerAction>& out);
    void Release(std::vector<PointerAction>& out);
    // Where a ball seen at p moving at v and falling at `fall` meets a
    // racket: after its bounce on the player's half (which may have been
    // seen already), at the top of its rise or before it passes x = 8.
    static std::optional<Point3> Meet(Point3 p, Point3 v, double fall, bool bounced);

    Options options_;
    DelayLine<Sample> eyes_;
    AimError aimError_;
    HandEye handEye_;     // racket (x, z) -> the pointer that puts it there
    HandEye racketView_;  // racket (x, z) -> where the screen draws it, as first seen
    double viewSlide_ = 0;

    std::optional<Point2> pointer_;  // where the button is held, if it is
    Point2 hand_;                    // the table point the hand aims the racket at
    Point2 correction_;              // what the hand adds for the view's drift
    bool calibrated_ = false;
    int calibrationStep_ = 0, calibrationHold_ = 0;
    Point2 calibrationOrigin_;

    // The serve: 0 waiting, 1 pulling back, 2 swiping forward, 3 released.
    int servePhase_ = 0;
    int serveFrames_ = 0;
    Point2 serveAim_;
    // The return: the error drawn for the ball now coming, and the aim.
    bool coming_ = false;
    Point2 returnError_;
    SeenFlight flight_;
    long frames_ = 0;
    std::optional<Point2> aim_;
};

}  // namespace newplayer
