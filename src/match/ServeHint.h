#pragma once
// The serve hint: from the moment a local serve is put into play, a small
// animation at the player's racket shows how to serve: a hand with a racket
// pulls back towards the player under an arrow pointing back, then swings
// forward under an arrow pointing forward while a ball flies off, over and
// over, until the player serves or the rally is restarted. It also shows the
// short stroke messages near the racket ("pull back first", why a stroke
// missed).
//
// Invoke_UpdateTutorialTimer (a local serve put into play) sets
// Constant::tutorialStart at once: the hint is due from the serve's first
// frame; the touch handler (SwipeDetection) acts on that flag in its next
// frame and starts the routine.
//
// The routine runs three stages, then starts over:
//   StartPositionVariale - overlay shown, hand at the racket, arrow pointing
//                          back, the ball button not clickable, 0.3 s;
//   MoveBackword         - the hand pulls back kPullBack units at kBackSpeed,
//                          then the ball button is clickable, 0.3 s;
//   ShotBall             - the arrow points forward, the hand swings forward
//                          at kSwingSpeed while the racket turns, the ball
//                          flies off at kBallSpeed, 0.4 s.
// Moves advance once per physics step. Positions are interface units of the
// overlay's parent, measured from the racket's place on screen (SetAnchor).

#include <string>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/graph/HintTextureNames.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Node.h"

// The overlay's pictures. Any may be missing (logged once when the hint
// first needs it); the hint then animates what it has. A picture destroyed
// with its interface tree is left alone from then on.
struct ServeHintPictures {
    engine::ui::Node* helpObject = nullptr;  // the overlay
    engine::ui::Node* handracket = nullptr;  // hand holding the racket
    engine::ui::Node* ball = nullptr;        // ball picture, a button
    engine::ui::Node* racket = nullptr;      // racket picture
    engine::ui::Node* arrow = nullptr;       // the way the hand moves now
    engine::ui::Node* message = nullptr;     // a short text near the racket
    // The canvas the pictures are on (window pixels to its units); none:
    // the units are window pixels.
    const engine::ui::Canvas* canvas = nullptr;
};

class ServeHint : public engine::Object {
  public:
    using Pictures = ServeHintPictures;

    // Sprite names of the pictures our own art code paints for the hint.
    static constexpr const char* kHandSprite = engine::graph::textures::kHintHand;
    static constexpr const char* kArrowSprite = engine::graph::textures::kHintArrow;
    static constexpr const char* kBallSprite = engine::graph::textures::kHintBall;

    // Offsets from the racket's place on screen (up is towards the net).
    static constexpr engine::Vec2 kHandStart{70, 10};
    static constexpr engine::Vec2 kHandBack{70, -80};
    static constexpr engine::Vec2 kHandForward{70, 110};
    static constexpr engine::Vec2 kBallStart{0, 40};
    static constexpr engine::Vec2 kBallEnd{0, 240};
    static constexpr engine::Vec2 kArrowAt{140, 10};
    static constexpr engine::Vec2 kMessageAt{0, 95};
    static constexpr float kBackSpeed = 150;         // units per second
    static constexpr float kSwingSpeed = 320;        // units per second
    static constexpr float kBallSpeed = 400;         // units per second
    static constexpr float kRacketTurn = 40;         // degrees per second
    static constexpr float kRacketStartAngle = -20;  // degrees about z
    // The arrow picture points up (forward); it turns round for the pull-back.
    static constexpr float kArrowBack = 180;
    static constexpr float kArrowForward = 0;
    // How long a stroke message stays (real seconds).
    static constexpr float kMessageTime = 1.2f;

    explicit ServeHint(Pictures pictures = {});
    ~ServeHint() override;

    // Makes the overlay under `parent` for a match interface without its
    // own: "helpObject" covering the parent, holding "handracket" (with
    // "racket" on it), "arrow", the button "ball" and the text "message",
    // painted by the front end from the sprite names above and placed from the
    // parent's lower left corner. Hidden until the hint shows it; the message
    // lives outside the hint's overlay so it shows without the hint.
    static Pictures MakeOverlay(engine::ui::Node& parent);

    const Pictures& pictures() const { return pictures_; }

    // The racket's place in the overlay's units; the pictures follow it.
    void SetAnchor(engine::Vec2 at);
    // The same from a point in window pixels (lower left origin).
    void SetAnchorFromScreen(engine::Vec2 screen);
    engine::Vec2 anchor() const { return anchor_; }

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

    // ---- the stroke message -------------------------------------------------
    // Shows `text` near the racket for kMessageTime (a newer one replaces it).
    void ShowMessage(const std::string& text);
    void ClearMessage();
    // The message shown now ("" when none).
    const std::string& message() const { return messageText_; }

    // ---- the timer ----------------------------------------------------------
    // Makes the hint due at once (sets Constant::tutorialStart).
    void Invoke_UpdateTutorialTimer();

  private:
    engine::Routine HintLoop();
    engine::Routine StartPositionVariale();
    engine::Routine MoveBackword();
    engine::Routine ShotBall();
    engine::Routine HideMessageLater();
    // Moves an offset towards `target` at `speed`, one step per physics step,
    // turning the racket by `turn` degrees per second meanwhile.
    engine::Routine MoveOffset(engine::Vec2* offset, engine::Vec2 target, float speed, float turn);

    void ShowOverlay(bool show);
    void Layout();
    void PointArrow(float angle);
    static void Place(engine::ui::Node* picture, engine::Vec2 at);
    void SetBallClickable(bool on);
    void WarnMissing();
    // The picture if it still exists, else null.
    engine::ui::Node* Alive(engine::ui::Node* picture, const engine::Life& life) const;
    engine::ui::Node* overlay() const { return Alive(pictures_.helpObject, lives_[0]); }
    engine::ui::Node* hand() const { return Alive(pictures_.handracket, lives_[1]); }
    engine::ui::Node* ball() const { return Alive(pictures_.ball, lives_[2]); }
    engine::ui::Node* racket() const { return Alive(pictures_.racket, lives_[3]); }
    engine::ui::Node* arrow() const { return Alive(pictures_.arrow, lives_[4]); }
    engine::ui::Node* messageNode() const { return Alive(pictures_.message, lives_[5]); }

    Pictures pictures_;
    engine::Life lives_[6];
    engine::RoutineHandle tutorial_;
    engine::RoutineHandle messageTimer_;
    std::string stage_;
    std::string messageText_;
    engine::Vec2 anchor_{640, 200};
    engine::Vec2 handOffset_ = kHandStart;
    engine::Vec2 ballOffset_ = kBallStart;
    bool warned_ = false;
};
