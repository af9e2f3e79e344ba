#include "NewPlayer.h"

#include <cmath>

namespace newplayer {

namespace {
// The pointer's walk while it learns the hand-eye map: offsets in reference
// pixels from where the racket stood on screen.
constexpr Point2 kCalibrationWalk[] = {{0, 0},      {-120, 0}, {120, 0},  {0, -60}, {0, 50},
                                       {-120, -60}, {120, 50}, {-90, 40}, {90, -50}};
constexpr int kCalibrationHold = 4;  // frames the pointer rests at each point, beyond the delay
// How much of the racket's miss the hand makes up a frame, and at most in all.
constexpr double kCorrectionGain = 0.03;
constexpr double kMostCorrection = 4;
// The racket stands 1.2 times as far to the side as the pointer's point of the
// table; the view slides at most this far.
constexpr double kSideGain = 1.2;
constexpr double kMostSlide = 4;
// Racket positions short of the edges it stops at.
constexpr double kSideEdge = 2.1, kNearEdge = 0.6, kFarEdge = 8.95, kBehindBallEdge = 0.2;

// A person's sense of a ball: it bounces back most of the way.
constexpr double kBounceKeeps = 0.85;
constexpr double kTableTop = 1.3, kTableEnd = 4.6, kBallRadius = 0.065;
constexpr double kFarthestStroke = 8.0;

// Where the racket stands ready, and how far in front of the ball it waits.
constexpr Point2 kReady{7.5, 0};
constexpr double kRacketAhead = 0.25;
constexpr double kHandSpeed = 12;   // units a second, placing the racket
constexpr double kSwipeSpeed = 30;  // the serve's forward flick
constexpr double kPullBackTo = 9.0;
constexpr double kPulledBack = 8.3;
constexpr double kServeMiddle = 0.5;   // how near the middle the racket is seen before the swipe
constexpr int kServeWaitFrames = 24;   // before the player starts its serve
constexpr int kServeRetryFrames = 60;  // after a swipe that did not serve
constexpr double kStillPixels = 0.5;   // a picture that moved less stood still

double Distance(Point2 a, Point2 b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}
}  // namespace

NewPlayer::NewPlayer(Options options)
    : options_(options),
      eyes_(static_cast<std::size_t>(options.delayFrames)),
      aimError_(options.seed, options.aimSigma) {}

std::vector<PointerAction> NewPlayer::Frame(const Sight& now) {
    std::vector<PointerAction> out;
    const bool handAimed = calibrated_ && pointer_;
    eyes_.Push({now, pointer_, handAimed ? std::optional<Point2>(hand_) : std::nullopt, frames_++});
    const Sample* seen = eyes_.seen();
    const Sample* before = eyes_.seenBefore();
    if (!seen) return out;
    if (!calibrated_) {
        LearnFrom(*seen);
        Calibrate(*seen, out);
        return out;
    }
    JudgeView(*seen);
    Correct(*seen);
    if (!seen->sight.rally) {
        if (pointer_) Release(out);
        servePhase_ = 0;
        serveFrames_ = 0;
        coming_ = false;
        return out;
    }
    if (seen->sight.myServe) {
        coming_ = false;
        Serve(*seen, out);
        return out;
    }
    servePhase_ = 0;
    serveFrames_ = 0;
    if (before) Return(*seen, *before, out);
    return out;
}

// ---- learning where the racket goes ----------------------------------------------------

void NewPlayer::LearnFrom(const Sample& seen) {
    // A pointer held still at a point shows where that point puts the racket,
    // unless the racket stopped at an edge of where it may go: the court's
    // lines, or while the player serves behind the ball and the serve's lines.
    const Sample* older = eyes_.seenBefore();
    if (!seen.pointer || !older || !older->pointer || AtAnEdge(seen.sight)) return;
    if (Distance(*seen.pointer, *older->pointer) > 1e-9) return;
    if (std::hypot(seen.sight.racket.x - older->sight.racket.x,
                   seen.sight.racket.z - older->sight.racket.z) > 1e-6)
        return;  // still on its way
    handEye_.Learn({seen.sight.racket.x, seen.sight.racket.z}, *seen.pointer);
    if (seen.sight.racketOnScreen)
        racketView_.Learn({seen.sight.racket.x, seen.sight.racket.z}, *seen.sight.racketOnScreen);
}

bool NewPlayer::AtAnEdge(const Sight& s) {
    const Point3 r = s.racket;
    if (std::fabs(r.z) > kSideEdge || r.x < kNearEdge || r.x > kFarEdge) return true;
    return s.myServe && r.x < s.ball.x + kBehindBallEdge;
}

void NewPlayer::Correct(const Sample& seen) {
    // The view moves with the play, so the learnt map drifts: the racket is
    // seen short of where the hand meant it, and the hand makes up for it.
    // A racket held at a line is still short of the hand on that side: the
    // miss is smaller than it is but points the right way. Along the table
    // the serve holds it behind the ball, which says nothing of the hand.
    const Sample* older = eyes_.seenBefore();
    if (!seen.meant || !older || !older->meant) return;
    if (Distance(*seen.meant, *older->meant) > 1e-9) return;  // judged once the hand rests
    const Sight& s = seen.sight;
    const bool heldAlong = s.racket.x < kNearEdge || s.racket.x > kFarEdge ||
                           (s.myServe && s.racket.x < s.ball.x + kBehindBallEdge);
    const Point2 miss{heldAlong ? 0 : seen.meant->x - s.racket.x, seen.meant->y - s.racket.z};
    correction_ = {correction_.x + kCorrectionGain * miss.x,
                   correction_.y + kCorrectionGain * miss.y};
    const double size = std::hypot(correction_.x, correction_.y);
    if (size > kMostCorrection)
        correction_ = {correction_.x * kMostCorrection / size,
                       correction_.y * kMostCorrection / size};
}

void NewPlayer::JudgeView(const Sample& seen) {
    // The view slides sideways with the ball: the racket is then drawn off
    // the place the learnt view shows it at. The slide is the sideways shift
    // of the racket that makes the learnt view draw it where it is drawn.
    const Sight& s = seen.sight;
    if (!s.racketOnScreen) return;
    auto drawnAt = [&](double shift) {
        auto p = racketView_.PointerFor({s.racket.x, s.racket.z - shift});
        return p ? p->x : s.racketOnScreen->x;
    };
    double lo = -kMostSlide, hi = kMostSlide;  // drawnAt falls as the shift grows
    for (int i = 0; i < 30; ++i) {
        const double mid = 0.5 * (lo + hi);
        if (drawnAt(mid) > s.racketOnScreen->x)
            lo = mid;
        else
            hi = mid;
    }
    viewSlide_ = 0.5 * (lo + hi);
}

std::optional<Point2> NewPlayer::PointerForHand() const {
    // The pointer's ray meets the touch plane, whose sideways offset is the
    // racket's divided by its gain: a view slid by s asks the hand for gain x s
    // less on the racket's scale.
    return handEye_.PointerFor(
        {hand_.x + correction_.x, hand_.y + correction_.y - kSideGain * viewSlide_});
}

void NewPlayer::Calibrate(const Sample& seen, std::vector<PointerAction>& out) {
    constexpr int steps = static_cast<int>(std::size(kCalibrationWalk));
    if (!pointer_) {
        if (!seen.sight.racketOnScreen) return;
        calibrationOrigin_ = *seen.sight.racketOnScreen;
        calibrationStep_ = 0;
        calibrationHold_ = 0;
        Press(calibrationOrigin_, out);
        return;
    }
    if (++calibrationHold_ < options_.delayFrames + kCalibrationHold) return;
    calibrationHold_ = 0;
    if (++calibrationStep_ < steps) {
        const Point2 o = kCalibrationWalk[calibrationStep_];
        pointer_ = Point2{calibrationOrigin_.x + o.x, calibrationOrigin_.y + o.y};
        out.push_back({PointerKind::Move, *pointer_});
        return;
    }
    calibrated_ = handEye_.Fit() && racketView_.Fit();
    if (calibrated_) {
        hand_ = {seen.sight.racket.x, seen.sight.racket.z};
        return;
    }
    Release(out);  // too few points reached the racket: walk again
}

// ---- the serve, as the hint shows it ---------------------------------------------------

void NewPlayer::Serve(const Sample& seen, std::vector<PointerAction>& out) {
    const Sight& s = seen.sight;
    const Point2 racket{s.racket.x, s.racket.z};
    ++serveFrames_;
    switch (servePhase_) {
        case 0: {
            if (pointer_) Release(out);
            // The view eases back to the middle while the serve waits: the
            // player starts once the picture has stood still for a moment.
            const Sample* before = eyes_.seenBefore();
            const bool viewMoving =
                !before || !before->sight.racketOnScreen || !s.racketOnScreen ||
                Distance(*before->sight.racketOnScreen, *s.racketOnScreen) > kStillPixels;
            if (viewMoving) serveFrames_ = 0;
            if (serveFrames_ < kServeWaitFrames) return;
            hand_ = racket;
            if (auto at = PointerForHand()) Press(*at, out);
            servePhase_ = 1;
            return;
        }
        case 1:
            // Pull back to the far end, as the hint shows, behind the middle
            // of the table (the ball goes along sideways)...
            HandTowards({kPullBackTo, 0}, kHandSpeed, out);
            if (s.racket.x >= kPulledBack && std::fabs(s.racket.z) < kServeMiddle) {
                // ...then swipe forward through the ball, where the hand strays.
                serveAim_ = {s.ball.x - 0.6 + aimError_.Next(), s.ball.z + aimError_.Next()};
                aim_ = serveAim_;
                servePhase_ = 2;
            }
            return;
        case 2:
            HandTowards(serveAim_, kSwipeSpeed, out);
            if (Distance(hand_, serveAim_) < 1e-6) {
                Release(out);
                servePhase_ = 3;
                serveFrames_ = 0;
            }
            return;
        default:
            // Still the serve a second later: it did not go; try again.
            if (serveFrames_ >= kServeRetryFrames) {
                servePhase_ = 0;
                serveFrames_ = kServeWaitFrames;
            }
            return;
    }
}

// ---- the return -------------------------------------------------------------------------

std::optional<Point3> NewPlayer::Meet(Point3 p, Point3 v, double fall, bool bounced) {
    constexpr double dt = 1.0 / 240.0;
    for (int i = 0; i < 240 * 3; ++i) {
        v.y -= fall * dt;
        const Point3 last = p;
        p = {p.x + v.x * dt, p.y + v.y * dt, p.z + v.z * dt};
        if (p.y < kTableTop + kBallRadius && v.y < 0 && std::fabs(p.x) <= kTableEnd) {
            p.y = kTableTop + kBallRadius;
            v.y = -v.y * kBounceKeeps;
            bounced = bounced || p.x > 0;
            continue;
        }
        if (p.y < kTableTop - 0.5) return std::nullopt;  // off the table, gone
        if (!bounced) continue;
        if (p.x >= kFarthestStroke || (v.y < 0 && last.y > p.y))
            return p;  // the top of the rise, or as far as the racket reaches
    }
    return std::nullopt;
}

void NewPlayer::Return(const Sample& seen, const Sample& before, std::vector<PointerAction>& out) {
    const Sight& s = seen.sight;
    const double perSecond = 1.0 / options_.frameSeconds;
    const Point3 v{(s.ball.x - before.sight.ball.x) * perSecond,
                   (s.ball.y - before.sight.ball.y) * perSecond,
                   (s.ball.z - before.sight.ball.z) * perSecond};
    if (!s.ballShown || !before.sight.ballShown || v.x <= 0.5) {
        // Not coming (on its way to the other side): back to the ready point.
        coming_ = false;
        if (pointer_) HandTowards(kReady, kHandSpeed * 0.5, out);
        return;
    }
    if (!coming_) {
        // A new ball: this stroke's error, drawn once.
        coming_ = true;
        returnError_ = {aimError_.Next(), aimError_.Next()};
        flight_.Restart();
    }
    flight_.See(static_cast<double>(seen.frame) * options_.frameSeconds, s.ball.x, s.ball.y,
                s.ball.z);
    const std::optional<SeenFlight::Reading> arc = flight_.Read();
    if (!arc) return;  // not read yet
    std::optional<Point3> meet = Meet({arc->px, arc->py, arc->pz}, {arc->vx, arc->vy, arc->vz},
                                      arc->fall, flight_.turned() && arc->px > 0);
    if (!meet) return;
    const Point2 target{meet->x + kRacketAhead + returnError_.x, meet->z + returnError_.y};
    aim_ = target;
    if (!pointer_) {
        hand_ = {s.racket.x, s.racket.z};
        if (auto at = PointerForHand()) Press(*at, out);
    }
    HandTowards(target, kHandSpeed, out);
}

// ---- the hand ---------------------------------------------------------------------------

void NewPlayer::HandTowards(Point2 target, double speed, std::vector<PointerAction>& out) {
    if (!pointer_) return;
    const double step = speed * options_.frameSeconds;
    const double d = Distance(hand_, target);
    hand_ = d <= step ? target
                      : Point2{hand_.x + (target.x - hand_.x) * step / d,
                               hand_.y + (target.y - hand_.y) * step / d};
    std::optional<Point2> at = PointerForHand();
    if (!at || Distance(*at, *pointer_) < 1e-9) return;
    pointer_ = *at;
    out.push_back({PointerKind::Move, *at});
}

void NewPlayer::Press(Point2 at, std::vector<PointerAction>& out) {
    pointer_ = at;
    out.push_back({PointerKind::Down, at});
}

void NewPlayer::Release(std::vector<PointerAction>& out) {
    if (!pointer_) return;
    out.push_back({PointerKind::Up, *pointer_});
    pointer_.reset();
}

}  // namespace newplayer
