#pragma once
// The local player's touch side: one finger (or the mouse) on the touch
// surface, a box collider tagged "RayCourt" over the player's half. Every
// touch position moves the racket; a drag during the player's turn arms a
// stroke and gives it its direction; the curve of the finger's path gives the
// swing. The stroke itself is made by the ball when it comes within reach of
// the racket (Ball, which reads the outputs below from Constant):
//   SwipeDirection - the stroke's direction, never towards the local end;
//   Swipe_detect   - a swipe long enough to strike was made in the player's turn;
//   swing, swingVector - the last completed curve segment bent, and by how much;
//   able_to_service - the racket has been pulled back for the serve.
//
// Each frame (update phase): first the curve offsets completed in the previous
// frame become the swing; then the serve hint is started if its timer ran out;
// then the frame's pointer events of the primary button are handled, in order:
// a press whose ray hits the surface first starts a touch (On_mousedown); while
// that touch is held, the frame's last pointer movement is one drag
// (On_mousedrag); its release ends it (On_mouseup). While the pause screen is
// open (MatchHooks::Pause_flag) touches are ignored.
//
// Then, while the opponent is to strike after the player's stroke, the racket
// goes back towards the player's end; last the serve hint and the stroke
// messages are placed at the racket's place on screen.
//
// One instance per match scene, reachable as SwipeDetection::Inst; it is the
// match's player side (MatchHooks::player) while it exists.

#include <optional>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/graph/Camera.h"
#include "engine/graph/Node.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/World.h"
#include "match/MatchHooks.h"
#include "match/ServeHint.h"

class MatchScene;

class SwipeDetection : public engine::Object,
                       public engine::Singleton<SwipeDetection>,
                       public IPlayerSide {
  public:
    static constexpr const char* kSurfaceTag = "RayCourt";
    // The stroke's forward component, towards the opponent.
    static constexpr float kForward = -1.2f;
    // A segment's middle point is taken this far from its start, and the
    // segment ends this far from it.
    static constexpr float kSegmentMiddle = 1;
    static constexpr float kSegmentLength = 2.5f;
    // Racket placement.
    static constexpr float kSideGain = 1.2f;   // racket z = 1.2 x touch z
    static constexpr float kTiltPerUnit = 90;  // degrees about x per unit of z
    static constexpr float kMaxTilt = 90;
    static constexpr float kServeGap = 0.15f;   // racket at least this far behind the ball
    static constexpr float kServeSide = 1.8f;   // |z| limit while a serve is prepared
    static constexpr float kServeBackLine = 8;  // pull back to x >= 8 to enable the serve
    // A serve swiped forward this far without the pull-back is told so.
    static constexpr float kForwardFlick = 0.8f;
    static constexpr const char* kPullBackText = "pull back first";
    // After the player's stroke the racket goes back behind this line (at
    // kRecallSpeed), so that it does not hide the ball's flight to the far end.
    static constexpr float kRecallLine = 6.5f;
    static constexpr float kRecallSpeed = 6;

    struct HitData {
        bool isHit = false;
        engine::physics::RaycastHit hitInfo;
    };

    // The surface, camera and racket of the match scene; the overlay's
    // pictures for the serve hint (any may be missing).
    explicit SwipeDetection(MatchScene& scene, ServeHint::Pictures hint = {});
    ~SwipeDetection() override;

    // ---- members --------------------------------------------------------------
    engine::Vec3 Initialposition;       // start of the swipe measurement (x kept at 0)
    engine::Vec3 lastposition;          // touch point at the last release
    engine::Vec3 Swipevector;           // the swipe at the last release
    engine::Vec3 SwingInitialPosition;  // start of the current curve segment
    engine::graph::Camera* _maincam = nullptr;
    engine::Vec2 TapVector;  // the pointer's screen position
    float minSwipe = 0.5f;   // shortest swipe that arms a stroke
    std::vector<engine::Vec3> pointTrack;
    bool kicked = false;  // a segment was completed; its offsets are pending
    engine::Vec3 direction;
    std::vector<engine::Vec3> curveOffsets;
    bool check = false;  // the current segment's middle point is recorded

    ServeHint& hint() { return hint_; }

    // ---- touch ----------------------------------------------------------------
    // The ray from the camera through TapVector; a hit only when the first
    // collider it meets is the touch surface.
    HitData isRayhitCourt() const;
    void On_mousedown();
    void On_mousedrag();
    void On_mouseup();
    // The racket follows the touch point (and the ball follows the racket
    // sideways while the local serve is prepared).
    void MovePlayerMouseDrag(engine::Vec3 position);
    // The direction with its x made non-positive: a vector pointing towards
    // the local end is turned round.
    static engine::Vec3 ReCheckDirection(engine::Vec3 dir);

    // A touch that started on the surface is held now.
    bool touching() const { return touching_; }

    // ---- the player side of the match (IPlayerSide) ------------------------------
    // The new ball (Ball::Inst) and the touch surface ignore each other.
    void avoidCollision() override;
    void StopTutorials() override { hint_.StopTutorials(); }
    void Invoke_UpdateTutorialTimer() override { hint_.Invoke_UpdateTutorialTimer(); }
    void Endtutorial() { hint_.Endtutorial(); }
    void TutorialStart() { hint_.TutorialStart(); }

    // The frame's work (registered as an update callback; tests may call it).
    void Update();

  private:
    void ApplyPendingSwing();
    void StartDueHint();
    void HandlePointer();
    void RecallRacket();
    void PlaceHintAtRacket();
    void TellUnarmedServe(engine::Vec3 p);
    static bool Recalling();
    void CompleteSegment(engine::Vec3 p);
    static bool LocalServeBeingPrepared();

    engine::physics::World& world_;
    engine::physics::ColliderId surface_;
    engine::graph::Node& racket_;
    ServeHint hint_;
    bool touching_ = false;
    float farthestX_ = 0;        // of the touch's points, for the forward flick
    bool toldPullBack_ = false;  // once per touch
};
