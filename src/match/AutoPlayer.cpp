#include "match/AutoPlayer.h"

#include <algorithm>
#include <cmath>

#include "engine/ApplicationFocus.h"
#include "engine/Input.h"
#include "engine/Runtime.h"
#include "match/Ball.h"
#include "match/Constant.h"
#include "match/MatchScene.h"
#include "match/SwipeDetection.h"

using engine::Vec3;

namespace {

// Where the racket lines lie as touch points: the racket takes the touch's x
// and 1.2 x its z.
constexpr float kRacketNear = 0.5f;
constexpr float kRacketFar = 9.f;
constexpr float kRacketSide = 3.6f;
// The touch surface's extent the finger keeps to.
constexpr float kTouchFar = 10.3f;
constexpr float kTouchSide = 3.4f;
// Reach of the racket: up to 0.5 in front of it; heights kept inside (1.4, 3).
constexpr float kReach = 0.5f;
constexpr float kLowest = 1.5f;
constexpr float kHighest = 2.9f;
// The middle of the far half, where the strokes aim; a wider aim than this
// from the ball would be straightened by the stroke.
constexpr Vec3 kFarMiddle{-4, 1.4f, 0};
constexpr float kMaxSideAim = 2.4f;
// Serve: pull back to the far end, then push towards the ball.
constexpr float kPullBack = 8.5f;
constexpr float kPullBackAgain = 8.6f;
constexpr int kServeRetryFrames = 10;
// How far the ball may stray from its forecast before it is forecast again.
constexpr float kOffForecast = 0.05f;

}  // namespace

AutoPlayer::AutoPlayer(MatchScene& scene) : AutoPlayer(scene, Options{}) {}

AutoPlayer::AutoPlayer(MatchScene& scene, Options options)
    : scene_(scene), options_(options), forecast_(scene), random_(options.seed) {
    if (const engine::physics::Collider* surface = scene.world().collider(scene.touchSurface()))
        surfaceTop_ = surface->box().centre.y + surface->box().halfExtents.y;
    watched_.reserve(kForecastSteps + 1);
    engine::OnPreFrame(*this, [this] { Act(); });
}

// A player who stops playing takes the finger off the screen, so that the next
// press (a button's) is a press and not part of a held drag.
AutoPlayer::~AutoPlayer() {
    if (down_) Up();
}

AutoPlayer::Options AutoPlayer::HumanLike(std::uint64_t seed) {
    Options o;
    o.seed = seed;
    o.reactionTime = 0.35f;
    o.handSpeed = 5.5f;
    o.aimError = 1.4f;
    o.timingError = 0.12f;
    return o;
}

// ---- each frame ------------------------------------------------------------------------

void AutoPlayer::Act() {
    CountStroke();
    // Nobody touches a game that is in the background.
    const bool rally = !engine::ApplicationFocus::paused() && Ball::Inst && Constant::Game_start &&
                       !Constant::game_stop;
    if (!rally || Constant::turn != Turn::Player_turn) {
        // Nothing to play: the ball is on its way to the opponent or the point is over.
        Forget();
        declined_ = false;
        servePhase_ = 0;
        serveDue_ = -1;
        if (down_) Up();
        return;
    }
    if (Constant::First_Hit) {
        if (Constant::service_turn == Turn::Player_turn) Serve();
        return;
    }
    Return();
}

void AutoPlayer::CountStroke() {
    // Only a local stroke hands the turn to the opponent during a rally.
    const bool playerTurn = Constant::Game_start && Constant::turn == Turn::Player_turn;
    if (playerTurn && !lastPlayerTurn_) turnSince_ = engine::Time::fixedTime();
    if (lastPlayerTurn_ && Constant::Game_start && Constant::turn == Turn::Opp_turn) {
        if (lastFirstHit_)
            ++stats_.serves;
        else
            ++stats_.returns;
    }
    lastPlayerTurn_ = playerTurn;
    lastFirstHit_ = Constant::First_Hit;
}

void AutoPlayer::Forget() {
    plan_.reset();
    watching_ = false;
    watched_.clear();
}

// ---- the serve ----------------------------------------------------------------------------

void AutoPlayer::Serve() {
    Ball* ball = Ball::Inst;
    if (serveDue_ < 0) {
        serveDue_ = engine::Time::time() + options_.serveDelay;
        servePhase_ = 0;
    }
    if (engine::Time::time() < serveDue_) return;
    const Vec3 racket = scene_.localRacket().position();
    switch (servePhase_) {
        case 0:
            serveZ_ = Uniform(-options_.serveSpread, options_.serveSpread);
            if (down_) Up();
            Down(racket.x, racket.z / SwipeDetection::kSideGain);
            servePhase_ = 1;
            break;
        case 1:
            MoveTo(kPullBack, serveZ_);
            servePhase_ = 2;
            break;
        case 2:
            // The racket stands at the far end: this move enables the serve.
            MoveTo(kPullBackAgain, serveZ_);
            servePhase_ = 3;
            break;
        case 3:
            // Towards the net: the racket stops just behind the ball, within reach.
            MoveTo(std::max(ball->position().x - 0.5f, kRacketNear), serveZ_);
            servePhase_ = 4;
            serveWait_ = 0;
            break;
        default:
            // Not struck (the serve was not enabled yet): pull back again.
            if (++serveWait_ > kServeRetryFrames) servePhase_ = 1;
            break;
    }
}

// ---- the return -------------------------------------------------------------------------------

void AutoPlayer::Return() {
    const Ball& ball = *Ball::Inst;
    const Vec3 b = ball.position();
    if (declined_) {
        if (down_) Up();
        return;
    }
    // Not seen yet: the opponent's stroke was a moment ago.
    if (engine::Time::fixedTime() < turnSince_ + options_.reactionTime) return;
    if (watching_ && OffForecast(b)) {
        ++stats_.replans;
        Forget();
    }
    if (!watching_) Watch(b, ball.velocity());
    if (!plan_) {
        if (down_) Up();
        return;
    }
    Plan& p = *plan_;
    switch (p.stage) {
        case 0:
            if (down_) Up();
            Down(p.press.x, p.press.z);
            p.stage = 1;
            break;
        case 1:
            MoveTo(p.place.x, p.place.z);
            p.stage = 2;
            break;
        default:
            break;  // hold still until the ball is struck
    }
}

void AutoPlayer::Watch(Vec3 b, Vec3 v) {
    const AutoForecast::Path& path =
        forecast_.Predict(b, v, kForecastSteps, engine::Time::fixedDeltaTime());
    watching_ = true;
    watchBase_ = engine::Time::fixedTime();
    watched_.assign(path.points.begin(), path.points.end());
    plan_ = FindStroke(path);
    if (!plan_) {
        ++stats_.leftAlone;
        return;
    }
    ++stats_.plans;
    if (options_.returnRate < 1 && Uniform(0, 1) >= options_.returnRate) {
        declined_ = true;
        plan_.reset();
        ++stats_.declined;
    }
}

bool AutoPlayer::OffForecast(Vec3 b) const {
    const float dt = engine::Time::fixedDeltaTime();
    if (!(dt > 0) || watched_.empty()) return true;
    const long step = std::lround((engine::Time::fixedTime() - watchBase_) / dt);
    if (step < 0) return true;
    if (step >= static_cast<long>(watched_.size())) return true;
    return engine::Distance(watched_[static_cast<std::size_t>(step)], b) > kOffForecast;
}

std::optional<AutoPlayer::Plan> AutoPlayer::FindStroke(const AutoForecast::Path& path) {
    // The press and the move take two frames, and each frame may run several
    // physics steps before the racket stands where the move put it.
    const int perFrame =
        std::max(1, engine::Runtime::Inst ? engine::Runtime::Inst->lastFrameSteps() : 1);
    const int lead = 2 * perFrame + 2;
    const int receiverBounces = 1;
    const int strikerBounces = Constant::first_serve_success ? 1 : 0;
    const int n = static_cast<int>(path.points.size());

    const float dt = engine::Time::fixedDeltaTime();
    const Vec3 racket = scene_.localRacket().position();
    bool late = false;

    int best = -1;
    float bestHeight = 0;
    for (int k = std::max(lead, 1); k < n; ++k) {
        if (path.floorStep >= 0 && k >= path.floorStep) break;
        const int o = Constant::oSide_pitch_counter + path.LocalBouncesBy(k);
        const int s = Constant::sSide_pitch_counter + path.FarBouncesBy(k);
        if (o != receiverBounces || s != strikerBounces) continue;
        const Vec3 p = path.points[k];
        const Vec3 before = path.points[k - 1];
        const float advance = p.x - before.x;
        if (advance < 0.05f) continue;
        if (!(p.y > kLowest && p.y < kHighest)) continue;
        const float racketX = p.x + kReach - 0.5f * advance;
        if (racketX > kRacketFar || racketX < kRacketNear) continue;
        if (std::fabs(p.z) > kRacketSide - 0.1f) continue;
        if (options_.handSpeed > 0 &&
            engine::Distance(racket, {racketX, racket.y, p.z}) > options_.handSpeed * k * dt) {
            late = true;
            continue;
        }
        if (best < 0 || p.y > bestHeight) {
            best = k;
            bestHeight = p.y;
        }
    }
    if (best < 0) {
        stats_.tooLate += late;
        return std::nullopt;
    }

    const Vec3 p = path.points[best];
    const Vec3 before = path.points[best - 1];
    Plan plan;
    plan.baseTime = engine::Time::fixedTime();
    plan.strikeStep = best;
    // The racket's front edge of reach lies between the ball's last two
    // positions, so the stroke comes at the planned step and not before.
    const float racketX = p.x + kReach - 0.5f * (p.x - before.x) + Jitter(options_.timingError);
    plan.place = {racketX, surfaceTop_, p.z / SwipeDetection::kSideGain};

    // The stroke's direction is the drag's forward part (fixed) and its
    // sideways part: pick the sideways part that sends the ball to the aim.
    const float aimZ = Uniform(-options_.aimSpread, options_.aimSpread) + Jitter(options_.aimError);
    const float side = std::clamp(aimZ - p.z, -kMaxSideAim, kMaxSideAim);
    const float reach = std::max(engine::Distance(p, kFarMiddle), 1.f);
    const float u = std::clamp(side / reach, -0.9f, 0.9f);
    const float dragZ = -SwipeDetection::kForward * u / std::sqrt(1 - u * u);
    plan.press = {std::min(racketX + 0.2f, kTouchFar), surfaceTop_,
                  std::clamp(plan.place.z - dragZ, -kTouchSide, kTouchSide)};
    return plan;
}

// ---- the finger
// ----------------------------------------------------------------------------------

engine::Vec2 AutoPlayer::ScreenOf(float x, float z) const {
    const Vec3 s = scene_.camera().WorldToScreenPoint({x, surfaceTop_, z});
    return {s.x, s.y};
}

void AutoPlayer::Down(float x, float z) {
    finger_ = ScreenOf(x, z);
    engine::Input::InjectPointerDown(finger_);
    down_ = true;
}

void AutoPlayer::MoveTo(float x, float z) {
    finger_ = ScreenOf(x, z);
    engine::Input::InjectPointerMove(finger_);
}

void AutoPlayer::Up() {
    engine::Input::InjectPointerUp(finger_);
    down_ = false;
}

float AutoPlayer::Jitter(float most) {
    // No draw for the perfect player: its seeded play stays as it was.
    return most > 0 ? Uniform(-most, most) : 0.f;
}

float AutoPlayer::Uniform(float lo, float hi) {
    // splitmix64
    std::uint64_t z = (random_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    const double unit = static_cast<double>(z >> 11) * (1.0 / 9007199254740992.0);
    return lo + static_cast<float>(unit) * (hi - lo);
}
