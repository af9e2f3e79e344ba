#pragma once
// The ball of one rally. Every physics step it decides whether the player who
// is to hit has struck it, turns a stroke into a launch velocity, applies the
// in-flight rules, and ends the point; on every collision it counts bounces
// and applies the floor rule. It also makes the opponent's strokes: the
// robot's, and online the ones reported by the other phone, re-created in the
// local frame. Online it reports each local stroke (MatchHooks::reporter).
//
// Made frozen by PlayingScript at the server's end of the table, reachable as
// Ball::Inst from then on; released by the first stroke; destroyed by the
// point-end sequence. The point-end steps are static: they outlive the ball
// they start from and run as routines of PlayingScript.
//
// Order within one physics step: FixedStep (hit test, then the in-flight
// rules), then the world's step with the collision callbacks.

#include <string>

#include "engine/Json.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/graph/Node.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/SphereBody.h"
#include "match/MatchHooks.h"
#include "match/MatchScene.h"
#include "match/RallyRules.h"
#include "match/StrokeMiss.h"

class Ball : public engine::Object, public engine::Singleton<Ball> {
  public:
    // Aim points of the local stroke: the serve's first bounce on the
    // server's own half, and the middle of the opponent's half.
    static constexpr engine::Vec3 kServeReference{2.5f, 1.4f, 0};
    static constexpr engine::Vec3 kRallyReference{-4, 1.4f, 0};
    static constexpr float kMaxServeDistance = 3.5f;
    static constexpr float kAimHeight = 1.4f;
    static constexpr float kHitHeight = 2.1f;
    static constexpr float kMaxSideAim = 2.5f;  // a wider aim is straightened
    // The local racket forgives a ball that passes a little beside its face:
    // a person aims at the ball's middle and misses it by a few centimetres.
    static constexpr float kLocalSideReach = 0.65f;
    // A ball lying still on the table for this long counts another bounce
    // where it lies, so the rules always come to a decision.
    static constexpr float kRestingBounceTime = 1.f;

    Ball(MatchScene& scene, engine::Vec3 position);
    ~Ball() override;

    // ---- members of the rally's ball ------------------------------------------
    engine::Vec3 _Direction;  // aim displacement of the last stroke
    bool PlayerSwing = false;
    bool OppSwing = false;
    float SwingSpeed = 0;  // sideways aim correction, tenths of a unit
    float radius = 1;      // guide ring
    int numSegments = 128;
    bool Movetohit = false;  // the opponent's racket has been sent to meet this ball
    engine::RoutineHandle oppmove;
    // Whether the last robot return was aimed off target (for the calibration).
    bool lastReturnOffTarget = false;
    // The robot's returns of this ball so far (its serve not counted).
    int robotReturns = 0;
    // Why the local racket last let this ball go by (None: it has not).
    MissReason lastMiss = MissReason::None;

    // ---- the physics body ---------------------------------------------------------
    engine::physics::SphereBody* BallBody();
    engine::physics::BodyId bodyId() const { return objects_.body; }
    engine::graph::Node* node() { return objects_.node; }
    engine::Vec3 position() const;
    engine::Vec3 velocity() const;
    // Non-finite values are refused with a log line; the ball keeps its state.
    bool SetPosition(engine::Vec3 p);
    bool SetVelocity(engine::Vec3 v);
    void SetBallKinematic(bool check);
    // The graph node follows the body (after each physics step).
    void SyncNode();

    // ---- each physics step ----------------------------------------------------------
    void FixedStep(float dt);
    void SetBallColor();
    void BallHitandMovement();

    // ---- reach, permission, classes, aim --------------------------------------------
    // Within reach of the local racket: up to 0.5 in front of it (towards the
    // net), kLocalSideReach to either side, 1.4 < y < 3.
    static bool InLocalReach(engine::Vec3 ball, engine::Vec3 racket);
    // Within reach of the opponent's racket: up to 1 behind it (away from the
    // net), 1 to either side, 1.4 < y < 3.
    static bool InOppReach(engine::Vec3 ball, engine::Vec3 racket);
    bool CheckBallhit();
    bool AbletoHit();
    bool CheckOppBallhit();
    void CheckBallShotType(float diff);
    void CheckBallHeight(float height);
    void SetBallDragCondition();
    float SetTheDistancePlayer();
    engine::Vec3 SetTheDirection(engine::Vec3 dir);
    void CheckOppBallSwing();
    engine::Vec3 SetTheDirectionOPP();
    // The sideways correction of a curved swipe from its offset's x.
    static float SwingSpeedFor(float curveX);

    // ---- guide ring -----------------------------------------------------------------
    void DoRenderer();
    void ResetRendere();

    // ---- collisions -----------------------------------------------------------------
    void OnCollisionEnter(const engine::physics::Collision& collision);

    // ---- the end of a point -----------------------------------------------------------
    // Ends the point with "OUT" or "LET" (a second end of the same point is ignored).
    void DestroyBall(const std::string& text);
    static void BallDestroy(const std::string& text);
    static engine::Routine SetScoreValue(std::string text);
    static engine::Routine DestroyBallDelay(std::string text);
    static engine::Routine GamePoint();
    // The match-end test on the games won; true when the match is over (the
    // result screen then takes over).
    static bool DeclareREsult();

    // ---- online -----------------------------------------------------------------------
    // A stroke relayed by the server ("CLR"): stored in the rally state and
    // applied by the next physics steps. Fields are read in order; the first
    // missing or unreadable one ends the reading (logged).
    static void ReceiveStroke(const engine::Json& message);

  private:
    void LocalStroke();        // the local player strikes
    void OppStroke();          // the opponent strikes (robot or remote)
    void StageRemoteStroke();  // a remote stroke is waited for
    void MeetLocalStroke();    // the robot's racket heads for the local stroke
    void ApplyInFlightRules();
    void ReportLocalStroke();
    void ReportRobotStroke();
    void CountTableContact(const engine::physics::Collision& collision);
    void WatchResting(float dt);
    void WatchRacketStill(float dt);
    // The miss watch of the local turn; the reason goes near the racket.
    void WatchMiss(bool inReach);
    void UpdateTrail();
    void WatchNet(float dt);  // a ball that stays on the net ends the point
    engine::Vec3 LocalRacket() const;
    engine::Vec3 OppRacket() const;

    MatchScene& scene_;
    MatchScene::BallObjects objects_;
    float restingTime_ = 0;
    StrokeMiss miss_;
    engine::Vec3 lastRacket_;
    float racketStillFor_ = 0;
    engine::graph::Node* trail_ = nullptr;
    rally::NetWatch onNet_;
};

// A remote opponent is a human on another phone (online, not a robot).
bool RemoteOpponent();
// A position or velocity from the other phone, in the local frame.
constexpr engine::Vec3 Mirror(engine::Vec3 v) {
    return {-v.x, v.y, -v.z};
}
