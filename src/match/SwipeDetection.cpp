#include "match/SwipeDetection.h"

#include <cmath>

#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "match/Ball.h"
#include "match/Constant.h"
#include "match/CourtBoundary.h"
#include "match/MatchScene.h"
#include "match/PlayingScript.h"
#include "match/SwipeCurve.h"

using engine::Vec3;

SwipeDetection::SwipeDetection(MatchScene& scene, ServeHint::Pictures hint)
    : _maincam(&scene.camera()),
      world_(scene.world()),
      surface_(scene.touchSurface()),
      racket_(scene.localRacket()),
      hint_(hint) {
    MatchHooks::player = this;
    engine::OnUpdate(*this, [this] { Update(); });
}

SwipeDetection::~SwipeDetection() {
    if (MatchHooks::player == this) MatchHooks::player = nullptr;
}

// ---- the frame -------------------------------------------------------------------

void SwipeDetection::Update() {
    ApplyPendingSwing();
    StartDueHint();
    HandlePointer();
    RecallRacket();
    PlaceHintAtRacket();
}

bool SwipeDetection::Recalling() {
    return Constant::Game_start && Constant::turn == Turn::Opp_turn && !Constant::First_Hit;
}

void SwipeDetection::RecallRacket() {
    if (!Recalling() || Constant::reJoinBatMove) return;
    Vec3 at = racket_.position();
    if (at.x >= kRecallLine) return;
    at.x = std::min(at.x + kRecallSpeed * engine::Time::deltaTime(), kRecallLine);
    racket_.setPosition(at);
}

void SwipeDetection::PlaceHintAtRacket() {
    if (!_maincam) return;
    const Vec3 s = _maincam->WorldToScreenPoint(racket_.position());
    if (s.z <= 0) return;  // behind the camera
    hint_.SetAnchorFromScreen({s.x, s.y});
}

void SwipeDetection::ApplyPendingSwing() {
    if (!kicked) return;
    kicked = false;
    Constant::swing = false;
    for (const Vec3& offset : curveOffsets) {
        Constant::swing = true;
        Constant::swingVector = offset;
    }
}

void SwipeDetection::StartDueHint() {
    if (!Constant::tutorialStart) return;
    Constant::tutorialStart = false;
    Constant::tutorialStopTimer = true;
    if (Constant::turn == Turn::Player_turn && Constant::First_Hit) TutorialStart();
}

void SwipeDetection::HandlePointer() {
    // Moves are gathered so that a frame makes at most one drag, at the last
    // position the pointer reached before the next press or release.
    std::optional<engine::Vec2> move;
    auto flushDrag = [&] {
        if (!move || !touching_) return;
        TapVector = *move;
        move.reset();
        if (MatchHooks::Pause_flag) return;
        Endtutorial();
        On_mousedrag();
    };
    for (const engine::PointerEvent& e : engine::Input::pointerEvents()) {
        if (e.button != 0) continue;
        switch (e.kind) {
            case engine::PointerEventKind::Down: {
                flushDrag();
                TapVector = e.position;
                HitData hit = isRayhitCourt();
                touching_ = hit.isHit;
                if (touching_ && !MatchHooks::Pause_flag) On_mousedown();
                break;
            }
            case engine::PointerEventKind::Move:
                if (touching_ && e.position != TapVector)
                    move = e.position;
                else if (touching_)
                    move.reset();
                break;
            case engine::PointerEventKind::Up:
                flushDrag();
                if (!touching_) break;
                touching_ = false;
                TapVector = e.position;
                if (!MatchHooks::Pause_flag) On_mouseup();
                break;
        }
    }
    flushDrag();
}

// ---- touch ---------------------------------------------------------------------------

SwipeDetection::HitData SwipeDetection::isRayhitCourt() const {
    HitData data;
    if (!_maincam) return data;
    engine::graph::Ray ray = _maincam->ScreenPointToRay(TapVector);
    if (!ray.origin.finite() || !ray.direction.finite()) return data;
    std::optional<engine::physics::RaycastHit> hit = world_.Raycast(ray.origin, ray.direction);
    if (!hit || hit->tag != kSurfaceTag) return data;
    data.isHit = true;
    data.hitInfo = *hit;
    return data;
}

void SwipeDetection::On_mousedown() {
    pointTrack.clear();
    check = false;
    Initialposition = lastposition = Swipevector = Vec3::zero();
    HitData hit = isRayhitCourt();
    if (!hit.isHit) return;
    Vec3 p = hit.hitInfo.point;
    Initialposition = lastposition = SwingInitialPosition = p;
    Initialposition.x = 0;
    farthestX_ = p.x;
    toldPullBack_ = false;
    // The curve is measured on the touch points themselves, so the track
    // starts where the finger went down (not at the x-less swipe start, which
    // would make the first segment of every swipe look bent).
    pointTrack.push_back(p);
}

void SwipeDetection::On_mousedrag() {
    HitData hit = isRayhitCourt();
    if (!hit.isHit) return;
    const Vec3 p = hit.hitInfo.point;
    const Vec3 w = Vec3{kForward, p.y, p.z} - Initialposition;
    const Vec3 e = p - SwingInitialPosition;

    MovePlayerMouseDrag(p);
    TellUnarmedServe(p);

    if (w.magnitude() >= minSwipe && Constant::turn == Turn::Player_turn) {
        Constant::SwipeDirection = ReCheckDirection(w);
        Constant::Swipe_detect = true;
        Initialposition = {0, p.y, p.z};
    }
    if (Constant::turn == Turn::Opp_turn) Constant::Swipe_detect = false;

    const float travelled = e.magnitude();
    if (travelled >= kSegmentMiddle && !check) {
        Constant::swing = false;
        pointTrack.push_back(p);
        check = true;
    }
    if (travelled >= kSegmentLength) CompleteSegment(p);
}

// A new player flicks forward at once; the serve needs the pull-back first.
void SwipeDetection::TellUnarmedServe(Vec3 p) {
    farthestX_ = std::max(farthestX_, p.x);
    if (toldPullBack_ || !LocalServeBeingPrepared() || Constant::able_to_service) return;
    if (p.x > farthestX_ - kForwardFlick) return;
    toldPullBack_ = true;
    engine::log::Info(std::string("serve not armed: ") + kPullBackText);
    hint_.ShowMessage(kPullBackText);
}

void SwipeDetection::CompleteSegment(Vec3 p) {
    pointTrack.push_back(p);
    SwingInitialPosition = p;
    kicked = true;
    direction = pointTrack.back() - pointTrack.front();
    curveOffsets = swipe::CurveOffsets(pointTrack);
    pointTrack.clear();
    check = false;
    pointTrack.push_back(p);
}

void SwipeDetection::On_mouseup() {
    HitData hit = isRayhitCourt();
    if (!hit.isHit) return;
    const Vec3 p = hit.hitInfo.point;
    lastposition = p;
    if (!Constant::Swipe_detect) return;
    // The release is the swipe's last sample, measured like a drag: forward
    // towards the opponent, sideways as the finger went since the last drag
    // that armed the stroke. Taken as the release point minus the x-less swipe
    // start, the vector would point at the local end and be turned round,
    // sending the ball to the side opposite the finger's and straightening
    // it; and a release where the last drag ended adds nothing to the swipe,
    // so it keeps the direction that drag gave.
    Swipevector = Vec3{kForward, p.y, p.z} - Initialposition;
    if (p.y != Initialposition.y || p.z != Initialposition.z)
        Constant::SwipeDirection = ReCheckDirection(Swipevector);
}

Vec3 SwipeDetection::ReCheckDirection(Vec3 dir) {
    return dir.x > 0 ? -dir : dir;
}

// ---- the racket --------------------------------------------------------------------------

bool SwipeDetection::LocalServeBeingPrepared() {
    return Constant::First_Hit && Constant::turn == Turn::Player_turn && Constant::Game_start;
}

void SwipeDetection::MovePlayerMouseDrag(Vec3 position) {
    if (!position.finite()) {
        engine::log::Warning("MovePlayerMouseDrag: touch point not finite, ignored");
        return;
    }
    float x = position.x;
    float z = position.z;
    Ball* ball = Ball::Inst;
    const bool serving = LocalServeBeingPrepared();
    if (serving) {
        const Vec3 before = racket_.position();
        if (ball) x = std::max(x, ball->position().x + kServeGap);
        x = std::min(x, CourtBoundary::xmax_usermoveline);
        z = engine::Clamp(z, -kServeSide, kServeSide);
        // The serve is enabled once the racket has been pulled back to the far
        // end; online only while the server's shot clock runs.
        if (before.x >= kServeBackLine && before.x <= CourtBoundary::xmax_usermoveline &&
            before.z >= CourtBoundary::zmin_usermoveline &&
            before.z <= CourtBoundary::zmax_usermoveline &&
            (!Constant::_isLive || Constant::time_start_stop))
            Constant::able_to_service = true;
    } else {
        x = CourtBoundary::ClampUserX(x);
        z = CourtBoundary::ClampZ(z);
        // Going back after a stroke: the finger cannot pull the racket
        // forward again until the opponent has struck.
        if (Recalling()) x = std::max(x, std::min(racket_.position().x, kRecallLine));
    }

    if (!Constant::reJoinBatMove) {
        const Vec3 at{x, racket_.position().y, kSideGain * z};
        racket_.setPosition(at);
        const float tilt = engine::Clamp(kTiltPerUnit * at.z, -kMaxTilt, kMaxTilt);
        racket_.setLocalRotation(engine::Quat::AngleAxis(tilt, {1, 0, 0}));
    }

    if (serving && ball) {
        Vec3 b = ball->position();
        b.z = racket_.position().z;
        ball->SetPosition(b);
        ball->SyncNode();
    }
}

// ---- the ball ----------------------------------------------------------------------------

void SwipeDetection::avoidCollision() {
    if (Ball* ball = Ball::Inst) world_.IgnoreCollision(ball->bodyId(), surface_);
    if (PlayingScript::Inst) PlayingScript::Inst->ballfalldown = false;
}
