/*
 * Turns swipes into launches and contacts into rally events, with most of the state held in
 * Constant's flags instead of in the ball. A physics step goes by Constant::turn: a ball in reach
 * of the racket to play is tested for a stroke, and one out of reach goes through the in-flight
 * rules. A local stroke classifies the hit, aims it, launches the body and only then hands the
 * turn over, because the aim still reads the flags that the handover clears. Collisions arrive
 * apart from the step and pass through the rally functions, which keep the bounce counts that the
 * next step's permission test and rules rely on.
 */
#include "match/Ball.h"

#include <cmath>
#include <string>

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "match/Constant.h"
#include "match/PlayingScript.h"
#include "match/ShotRules.h"
#include "match/SwipeDetection.h"
#include "match/TennisBallHitSelection.h"

namespace {

using engine::Vec3;

std::string Text(Vec3 v) {
    return engine::json::FormatVec3(v);
}

// The ball is drawn larger than it bounces and in orange, so that it stands
// out against the white lines and the table at every distance; while it flies
// a short orange trail shows where it came from.
constexpr float kDrawnScale = 2.2f;
constexpr engine::Color kBallColour{1, 0.5f, 0.05f, 1};
constexpr std::size_t kTrailPoints = 7;
constexpr engine::Color kTrailColour{1, 0.6f, 0.15f, 0.5f};
constexpr float kTrailWidth = 0.09f;

}  // namespace

bool RemoteOpponent() {
    return Constant::_isLive && !Constant::is_Robot;
}

Ball::Ball(MatchScene& scene, Vec3 position) : scene_(scene) {
    objects_ = scene_.InstantiateBall(position);
    if (objects_.node) {
        objects_.node->setLocalScale({kDrawnScale, kDrawnScale, kDrawnScale});
        objects_.node->material().color = kBallColour;
        trail_ = &objects_.node->Create("Trail");
        engine::graph::LineStrip trail;
        trail.useWorldSpace = true;
        trail.color = kTrailColour;
        trail.width = kTrailWidth;
        trail_->line() = trail;
    }
    // Only the start of a contact is listened to, so a ball that stays on the table raises nothing
    // further here; WatchResting times that case instead.
    if (engine::physics::SphereBody* body = BallBody()) {
        body->SetCollisionCallbacks(
            *this, {.onCollisionEnter =
                        [this](const engine::physics::Collision& c) { OnCollisionEnter(c); },
                    .onCollisionStay = nullptr,
                    .onCollisionExit = nullptr});
    }
}

Ball::~Ball() {
    scene_.DestroyBall(objects_);
}

// ---- the physics body ----------------------------------------------------------

engine::physics::SphereBody* Ball::BallBody() {
    return scene_.world().body(objects_.body);
}

Vec3 Ball::position() const {
    const engine::physics::SphereBody* body = scene_.world().body(objects_.body);
    // Without a body this yields a default Vec3, so callers get a usable value but cannot tell
    // that the body is gone.
    return body ? body->position() : Vec3{};
}

Vec3 Ball::velocity() const {
    const engine::physics::SphereBody* body = scene_.world().body(objects_.body);
    return body ? body->velocity() : Vec3{};
}

// The result tells whether the value was finite, not whether a body took it. The node is synced at
// once, so the drawn ball does not lag behind until the next step.
bool Ball::SetPosition(Vec3 p) {
    if (!p.finite()) {
        engine::log::Warning("Ball: a non-finite position was refused");
        return false;
    }
    if (engine::physics::SphereBody* body = BallBody()) body->SetPosition(p);
    SyncNode();
    return true;
}

bool Ball::SetVelocity(Vec3 v) {
    if (!v.finite()) {
        engine::log::Warning("Ball: a non-finite velocity was refused");
        return false;
    }
    if (engine::physics::SphereBody* body = BallBody()) body->SetVelocity(v);
    return true;
}

void Ball::SetBallKinematic(bool check) {
    if (engine::physics::SphereBody* body = BallBody()) body->SetKinematic(check);
}

void Ball::SyncNode() {
    if (objects_.node) objects_.node->setPosition(position());
}

Vec3 Ball::LocalRacket() const {
    PlayingScript* ps = PlayingScript::Inst;
    // Before the racket exists its start place stands in for it, so reach tests and miss samples
    // have a position to work with.
    return ps && ps->Current_user ? ps->Current_user->position() : PlayingScript::kLocalStart;
}

Vec3 Ball::OppRacket() const {
    PlayingScript* ps = PlayingScript::Inst;
    return ps && ps->Opp_user ? ps->Opp_user->position() : PlayingScript::kOppStart;
}

// ---- each physics step ------------------------------------------------------------

void Ball::FixedStep(float dt) {
    SetBallColor();
    WatchRacketStill(dt);
    if (Constant::turn != Turn::Player_turn || Constant::First_Hit) miss_.Reset();
    BallHitandMovement();
    WatchResting(dt);
    WatchNet(dt);
    UpdateTrail();
}

void Ball::SetBallColor() {
    if (!objects_.node) return;
    engine::graph::Material& m = objects_.node->material();
    // Half transparent while able_to_service is false, the same flag that keeps BallHitandMovement
    // from testing a local hit.
    m.color.a = Constant::able_to_service ? 1.f : 0.5f;
}

// A ball in reach ends the step early on either side, struck or not, so the in-flight rules run
// only while it is out of reach. On the local turn nothing at all happens until able_to_service is
// set, neither a hit, a miss nor a rule.
void Ball::BallHitandMovement() {
    if (!Constant::Game_start || Constant::game_stop) return;
    if (Constant::turn == Turn::Player_turn) {
        if (!Constant::able_to_service) return;
        // Cleared on each step of the local turn, so it is true afterwards only if this turn's
        // stroke was a curved one.
        PlayerSwing = false;
        if (CheckBallhit()) {
            if (Constant::Swipe_detect && AbletoHit())
                LocalStroke();
            else
                WatchMiss(true);
            // In reach but without a swipe, or with a hit the rules do not allow: the miss watch
            // is told, so that it can name the reason.
            return;
        }
        WatchMiss(false);
        ApplyInFlightRules();
        return;
    }
    if (CheckOppBallhit()) {
        if (AbletoHit()) OppStroke();
        return;
    }
    if (RemoteOpponent()) {
        StageRemoteStroke();
    } else {
        MeetLocalStroke();
    }
    ApplyInFlightRules();
}

// The trail holds the ball's last positions while it flies; a frozen ball
// (a serve waiting) has none.
void Ball::UpdateTrail() {
    if (!trail_ || !trail_->line()) return;
    std::vector<Vec3>& points = trail_->line()->points;
    const engine::physics::SphereBody* body = BallBody();
    if (!body || body->isKinematic()) {
        points.clear();
        return;
    }
    // The newest position goes in front, so cutting the list to kTrailPoints drops the oldest.
    points.insert(points.begin(), position());
    if (points.size() > kTrailPoints) points.resize(kTrailPoints);
}

void Ball::WatchRacketStill(float dt) {
    const Vec3 racket = LocalRacket();
    // The comparison is exact: the smallest movement of the racket starts the count again.
    if (racket != lastRacket_)
        racketStillFor_ = 0;
    else
        racketStillFor_ += dt;
    lastRacket_ = racket;
}

void Ball::WatchMiss(bool inReach) {
    // A waiting serve cannot be missed, so nothing is sampled until it has been struck.
    if (Constant::First_Hit) return;
    StrokeMiss::Sample s;
    s.ball = position();
    s.racket = LocalRacket();
    s.inReach = inReach;
    s.swung = Constant::Swipe_detect;
    s.mayHit = rally::HitAllowed(Constant::turn, Constant::First_Hit, Constant::first_serve_success,
                                 Constant::oSide_pitch_counter, Constant::sSide_pitch_counter,
                                 Constant::OppNormalhit);
    s.stillFor = racketStillFor_;
    const MissReason reason = miss_.Step(s, engine::Time::fixedDeltaTime());
    if (reason == MissReason::None) return;
    lastMiss = reason;
    engine::log::Info(std::string("stroke missed: ") + MissText(reason));
    if (SwipeDetection::Inst) SwipeDetection::Inst->hint().ShowMessage(MissText(reason));
}

// A ball that lies still on the table would never bounce again, and a rally
// ball at rest on a half after one bounce would hang the rally: after a
// second of rest it counts as another bounce on the half where it lies.
void Ball::WatchResting(float dt) {
    engine::physics::SphereBody* body = BallBody();
    // A frozen ball is left out, so a serve waiting to be struck never collects bounces. Any step
    // that fails one of these tests restarts the time, so the rest has to be unbroken.
    if (!body || body->isKinematic() || !Constant::Game_start || Constant::game_stop ||
        !body->IsTouching(scene_.table()) || body->velocity().magnitude() > 0.5f) {
        restingTime_ = 0;
        return;
    }
    restingTime_ += dt;
    if (restingTime_ < kRestingBounceTime) return;
    restingTime_ = 0;
    const Vec3 p = body->position();
    engine::log::Info("ball at rest on the table at " + Text(p) + ", counted as a bounce");
    rally::CountBounce(std::span<const Vec3>(&p, 1));
}

void Ball::ApplyInFlightRules() {
    rally::InFlightStep step = rally::ApplyInFlightRules();
    Vec3 v = velocity();
    // The speed-up multiplies the launch velocity stored by the stroke, not the present one, so
    // what the flight or a bounce has done to the velocity since then is discarded.
    if (step.speedUpServe) v = Constant::ballVelocity * rally::kServeSpeedUp;
    // A serve that touched the net goes on at a fixed, slow speed; a ball that
    // has no direction (at rest) keeps its velocity.
    if (step.slowNetServe && v.magnitude() > 1e-3f) v = v.normalized() * rally::kNetServeSpeed;
    if (step.speedUpServe || step.slowNetServe) SetVelocity(v);
    // Ending the point comes last, after any change of velocity has been written to the body.
    if (step.point.decided()) DestroyBall(step.point.text());
}

// ---- reach and permission ----------------------------------------------------------

bool Ball::InLocalReach(Vec3 b, Vec3 r) {
    // The sides in x and z are inclusive, the heights are not. With the racket at x = 6 and z = 0,
    // a ball at x = 5.5, z = 0.65 and y = 2 is in reach, while one at y = 1.4 is not.
    return b.x <= r.x && b.x >= r.x - 0.5f && std::fabs(b.z - r.z) <= kLocalSideReach &&
           b.y > 1.4f && b.y < 3.f;
}

bool Ball::InOppReach(Vec3 b, Vec3 o) {
    return b.x <= o.x && b.x >= o.x - 1.f && b.z <= o.z + 1.f && b.z >= o.z - 1.f && b.y > 1.4f &&
           b.y < 3.f;
}

bool Ball::CheckBallhit() {
    return InLocalReach(position(), LocalRacket());
}

bool Ball::AbletoHit() {
    return rally::AbletoHit();
}

// ---- the local stroke -----------------------------------------------------------------

float Ball::SwingSpeedFor(float c) {
    if (c > 0 && c < 0.4f) return 1;
    if (c > 0.4f && c < 0.7f) return 2;
    return 3;
}

void Ball::LocalStroke() {
    const bool serve = Constant::First_Hit;
    if (!Constant::SwipeDirection.finite() || !Constant::swingVector.finite()) {
        engine::log::Warning("Ball: a swipe with a non-finite direction was refused");
        // Both flags are dropped so that the refused swipe is not tried again on the next step;
        // the turn stays with the local player.
        Constant::Swipe_detect = false;
        Constant::swing = false;
        return;
    }
    MatchHooks::PlayEffect(kHitSound);
    if (Constant::swing) {
        Constant::swing = false;
        // A curved serve gets no sideways correction, since SetTheDirection applies SwingSpeed
        // only when PlayerSwing is set.
        PlayerSwing = !serve;
        SwingSpeed = SwingSpeedFor(Constant::swingVector.x);
        if (_Direction.z > 0) SwingSpeed = -SwingSpeed;
    }
    Constant::Start_movement = true;
    const Vec3 racket = LocalRacket();
    const Vec3 b = position();
    // Must run while the turn is still the local player's, or the shot label is not declared;
    // SetBallDragCondition below also needs the shot type stored here.
    CheckBallShotType(b.z - racket.z);
    CheckBallHeight(b.y);
    rally::ClearBounces();
    SetBallKinematic(true);
    // Ends the freeze of a waiting serve; the launch velocity is set further down, on a body that
    // can move.
    SetBallKinematic(false);
    if (RemoteOpponent()) {
        // Against a remote opponent the ball is lifted or lowered to kHitHeight before aiming, so
        // the stored position and the velocity belong to the same start point.
        SetPosition({b.x, kHitHeight, b.z});
        Constant::ball_pos = position();
    }
    _Direction = SetTheDirection(Constant::SwipeDirection);
    SetBallDragCondition();
    Vec3 v = TennisBallHitSelection::GetBallVelocity(_Direction);
    if (RemoteOpponent()) v.y = std::min(v.y, 5.f);
    SetVelocity(v);
    Constant::BallSwing = PlayerSwing;
    // Read back after the launch, since ApplyInFlightRules scales this stored value when a serve
    // speeds up.
    Constant::ballVelocity = velocity();
    if (Constant::_isLive) {
        Constant::_able_to_hit = true;
        Constant::_speed = Constant::ballVelocity.magnitude();
        if (serve) Constant::first_serve_success = true;
        ReportLocalStroke();
    } else if (serve) {
        Constant::first_serve_success = true;
    }
    if (RemoteOpponent()) {
        engine::log::Info("Player Pos>>>" + Text(Constant::ball_pos) + "  velocity>>" +
                          Text(Constant::ballVelocity));
        // Has to come after SetBallDragCondition, whose time scale it replaces.
        engine::Time::setTimeScale(0.5f);
    }
    if (Constant::tutorialStopTimer) {
        Constant::tutorialStopTimer = false;
        if (MatchHooks::player) MatchHooks::player->StopTutorials();
    }
    // Cleared only now because SetTheDistancePlayer and SetTheDirection read First_Hit to tell a
    // serve from a rally stroke. Clearing Swipe_detect below uses up the swipe, so it cannot
    // strike the next ball too.
    Constant::First_Hit = false;
    Constant::turn = Turn::Opp_turn;
    Constant::net_hit = false;
    Constant::Swipe_detect = false;
}

// ---- classes and time scale -------------------------------------------------------------

void Ball::CheckBallShotType(float diff) {
    Constant::_shotType = static_cast<int>(shots::ShotTypeOf(diff));
    if (Constant::turn == Turn::Player_turn && PlayingScript::Inst)
        PlayingScript::Inst->Declare_shotLabel();
}

void Ball::CheckBallHeight(float height) {
    Constant::_shotangle = static_cast<int>(shots::HeightClassOf(height));
}

void Ball::SetBallDragCondition() {
    engine::Time::setTimeScale(
        shots::TimeScaleAfter(static_cast<BallHitType>(Constant::_shotType)));
}

// ---- aim of the local stroke ----------------------------------------------------------------

float Ball::SetTheDistancePlayer() {
    const Vec3 b = position();
    // The serve's length is measured to the aim point level with the ball, so
    // that a serve from beside the centre line is as long as one from it (a
    // longer one would be carried past the far end by its speed-up).
    if (Constant::First_Hit) {
        const Vec3 level{kServeReference.x, kServeReference.y, b.z};
        // A serve from (6, 2.1, 0.5) is 3.5 away in x and 0.7 in height, about 3.57 in all, and is
        // capped at 3.5.
        return std::min(engine::Distance(b, level), kMaxServeDistance);
    }
    return engine::Distance(b, kRallyReference);
}

// Returns the aim displacement and stores the landing target, which lies further along the same
// line. A rally ball at (5, 1.4, 0) swiped straight has d = 9, so the result is (-9, 0, 0) and the
// target is x = -4 less 1.5, that is (-5.5, 2.1, 0).
Vec3 Ball::SetTheDirection(Vec3 dir) {
    // The whole vector is turned round, so the sideways part changes sign as well: (1, 0, 0.5)
    // becomes (-1, 0, -0.5).
    if (dir.x > 0) dir = -dir;  // never towards the local player's end
    if (dir.magnitude() < 1e-3f) {
        engine::log::Info("SetTheDirection: a swipe with no direction, aimed straight ahead");
        dir = {-1, 0, 0};
    }
    const Vec3 b = position();
    const float d = SetTheDistancePlayer();
    const Vec3 p1 = b + dir.normalized() * d;
    Vec3 t{p1.x, kAimHeight, p1.z};
    if (PlayerSwing) t.z += SwingSpeed / 10;
    Vec3 D = t - b;
    // From (5, 1.4, 0) a swipe along (-0.8, 0, 0.6) gives D = (-7.2, 0, 5.4); 5.4 is too wide, so
    // D becomes (-7.2, 0, 0). The target is still measured with the full d of 9, along the
    // straightened line.
    if (std::fabs(D.z) > kMaxSideAim) D.z = 0;
    const Vec3 p2 = b + D.normalized() * d;
    const float k = Constant::First_Hit ? 9.f : 1.5f;
    Vec3 target = Vec3{p2.x, kAimHeight, p2.z} + D.normalized() * k;
    target.y = kHitHeight;
    Constant::BalltargetLocation = target;
    return D;
}

// ---- guide ring ---------------------------------------------------------------------------

void Ball::DoRenderer() {
    if (!objects_.node) return;
    engine::graph::LineStrip line;
    line.width = 0.05f;
    line.color = {0.5f, 0.5f, 0.5f, 1};
    // At least one segment keeps the division below defined and leaves a point for back() to
    // return.
    const int n = std::max(numSegments, 1);
    const int half = (n + 1) / 2;
    for (int i = 0; i < half; ++i) {
        const float theta = 2.f * 3.14159265358979f * static_cast<float>(i) / static_cast<float>(n);
        line.points.push_back({0, radius * std::cos(theta), radius * std::sin(theta)});
    }
    // With 128 segments the loop makes 64 points, a half circle in the y-z plane that stops just
    // short of its lower end. The four points added next draw an arrowhead there pointing towards
    // -z and return to the arc's end, hence half + 4.
    const Vec3 m = line.points.back();
    line.points.push_back({m.x, m.y - 0.2f, m.z});
    line.points.push_back({m.x, m.y, -0.5f});
    line.points.push_back({m.x, m.y + 0.2f, m.z});
    line.points.push_back(m);
    line.positionCount = half + 4;
    objects_.node->line() = line;
}

void Ball::ResetRendere() {
    if (!objects_.node) return;
    if (!objects_.node->line()) objects_.node->line() = engine::graph::LineStrip{};
    // A single point makes no segment, so the ring vanishes while its points stay; DoRenderer
    // later replaces the whole strip.
    objects_.node->line()->positionCount = 1;
}

// ---- collisions -------------------------------------------------------------------------------

void Ball::OnCollisionEnter(const engine::physics::Collision& collision) {
    // Bounce sounds play in any state, but contacts count for the rally only while the game is
    // running.
    const bool acting = Constant::Game_start && !Constant::game_stop;
    switch (rally::ContactOf(collision.name)) {
        case rally::Contact::Table:
            MatchHooks::PlayEffect(kBounceSound);
            if (acting) CountTableContact(collision);
            break;
        case rally::Contact::Net:
            if (acting) rally::CountNetContact();
            break;
        case rally::Contact::Floor:
            MatchHooks::PlayEffect(kBounceSound);
            if (acting) DestroyBall(rally::ApplyFloorRule().text());
            break;
        case rally::Contact::Other:
            break;
    }
}

// One collision is one bounce on each half it touched, however many points
// the step reported for it.
void Ball::CountTableContact(const engine::physics::Collision& collision) {
    // Two places are enough because each flag lets in one point per half. Contacts at x = 0.1, 0.2
    // and -0.1 give two bounces, at 0.1 and -0.1; a point at exactly x = 0 belongs to neither
    // half.
    Vec3 points[2];
    int count = 0;
    bool local = false, opp = false;
    for (const engine::physics::ContactPoint& c : collision.contacts) {
        if (c.point.x > 0 && !local) {
            local = true;
            points[count++] = c.point;
        } else if (c.point.x < 0 && !opp) {
            opp = true;
            points[count++] = c.point;
        }
    }
    rally::CountBounce(std::span<const Vec3>(points, static_cast<size_t>(count)));
}
