#pragma once
// The serve hint: when the player waits too long to serve, an overlay shows a
// hand with a racket pulling back and striking a ball, over and over, until
// the player serves or the rally is restarted.
//
// The timer counts game seconds in one-second ticks from the moment a local
// serve is put into play; after the seventh tick (more than 6 s) it sets
// Constant::tutorialStart and stops. The touch handler (SwipeDetection) acts
// on that flag in its next frame and starts the routine.
//
// The routine runs three stages, then starts over:
//   StartPositionVariale - overlay shown, hand and ball at their start,
//                          the ball button not clickable, 0.2 s;
//   MoveBackword         - the hand pulls back at 70 units/s, then the ball
//                          button is clickable again, 1 s;
//   ShotBall             - overlay hidden for 1 s, shown, the hand swings up
//                          at 150 units/s while the racket turns 40 deg/s, the
//                          ball flies off at 300 units/s, 1 s, overlay hidden.
// Moves advance once per physics step. Positions are interface units of the
// overlay's parent (anchored positions).

#include <string>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/ui/Node.h"

// The overlay's pictures. Any may be missing (logged once when the hint
// first needs it); the hint then animates what it has. A picture destroyed
// with its interface tree is left alone from then on.
struct ServeHintPictures {
    engine::ui::Node* helpObject = nullptr;  // the overlay
    engine::ui::Node* handracket = nullptr;  // hand holding the racket
    engine::ui::Node* ball = nullptr;        // ball picture, a button
    engine::ui::Node* racket = nullptr;      // racket picture
};

class ServeHint : public engine::Object {
  public:
    using Pictures = ServeHintPictures;

    // Start and end points of the animation.
    static constexpr engine::Vec2 kHandStart{180, 220};
    static constexpr engine::Vec2 kBallStart{180, 304};
    static constexpr engine::Vec2 kHandBack{194, 100};
    static constexpr engine::Vec2 kHandSwingStart{80, 100};
    static constexpr engine::Vec2 kHandSwingEnd{214, 248};
    static constexpr engine::Vec2 kBallEnd{180, 550};
    static constexpr float kBackSpeed = 70;          // units per second
    static constexpr float kSwingSpeed = 150;        // units per second
    static constexpr float kBallSpeed = 300;         // units per second
    static constexpr float kRacketTurn = 40;         // degrees per second
    static constexpr float kRacketStartAngle = -90;  // degrees about z
    // Ticks of the timer after which the hint is due.
    static constexpr int kTicksBeforeHint = 7;

    explicit ServeHint(Pictures pictures = {});
    ~ServeHint() override;

    // Makes a stand-in overlay under `parent` for a match interface without
    // its own: "helpObject" covering the parent, holding "handracket" (with
    // "racket" on it) and the button "ball", plain coloured pictures placed
    // from the parent's lower left corner. Hidden until the hint shows it.
    static Pictures MakeOverlay(engine::ui::Node& parent);

    const Pictures& pictures() const { return pictures_; }

    // ---- the routine ------------------------------------------------------
    // Starts the hint from its first stage (a running one starts over).
    void TutorialStart();
    // Stops the running stage and hides the overlay.
    void StopTutorials();
    // Only hides the overlay; a running hint goes on.
    void Endtutorial();
    bool running() const { return tutorial_.running(); }
    // The stage now running: "StartPositionVariale", "MoveBackword",
    // "ShotBall" or "" when the hint is not running.
    const std::string& stage() const { return stage_; }

    // ---- the timer ----------------------------------------------------------
    // Cancels a running timer and starts counting again from 0.
    void Invoke_UpdateTutorialTimer();
    // One tick: adds a second; past 6 s sets Constant::tutorialStart and stops.
    void UpdateTutorialTimer();
    void CancelTutorialTimer();
    bool timerRunning() const;
    float TutorialTimeSpan() const { return timeSpan_; }

  private:
    engine::Routine HintLoop();
    engine::Routine StartPositionVariale();
    engine::Routine MoveBackword();
    engine::Routine ShotBall();
    // Moves a picture towards `target` at `speed`, one step per physics step,
    // turning the racket by `turn` degrees per second meanwhile.
    engine::Routine MovePicture(engine::ui::Node* picture, engine::Vec2 target, float speed,
                                float turn);

    void ShowOverlay(bool show);
    static void Place(engine::ui::Node* picture, engine::Vec2 at);
    void SetBallClickable(bool on);
    void WarnMissing();
    // The picture if it still exists, else null.
    engine::ui::Node* Alive(engine::ui::Node* picture, const engine::Life& life) const;
    engine::ui::Node* overlay() const { return Alive(pictures_.helpObject, lives_[0]); }
    engine::ui::Node* hand() const { return Alive(pictures_.handracket, lives_[1]); }
    engine::ui::Node* ball() const { return Alive(pictures_.ball, lives_[2]); }
    engine::ui::Node* racket() const { return Alive(pictures_.racket, lives_[3]); }

    Pictures pictures_;
    engine::Life lives_[4];
    engine::RoutineHandle tutorial_;
    std::string stage_;
    float timeSpan_ = 0;
    bool warned_ = false;
};
