#pragma once
// The built-in player ("autoplay"): it plays the local side of a match for
// tests, benchmarks and demos by watching the ball and putting a finger on
// the touch surface - pointer presses, moves and releases injected into the
// input snapshot, handled by SwipeDetection like a person's. It never calls
// the stroke code; what it strikes, and how well, the match decides.
//
// How it plays:
//   serve   - after a short pause it presses where the racket is, pulls the
//             racket back to the far end, moves there once more (that enables
//             the serve) and pushes forward towards the ball, straight, from a
//             sideways position drawn at random;
//   return  - once the opponent has struck, it forecasts the ball's flight
//             (AutoForecast) and picks the step where the ball, after its one
//             bounce on the local half, rises through the racket's reach best;
//             then it presses just beside that point and, in the next frame,
//             moves onto it: that one drag places the racket and gives the
//             stroke its direction, towards a point of the far half drawn at
//             random. It holds still until the ball is struck and then lifts
//             the finger. A ball that will not come within reach legally (out,
//             into the net) is left alone. When the ball leaves the forecast
//             (a serve's speed-up, a net ball) it forecasts again.
//
// By default it plays perfectly: it sees the ball at once, its racket is
// where it wants it the moment it wants it, and it aims where it means to.
// The human-like options give it a reaction time, a hand that takes time to
// get to the ball (a fast ball into a far corner is missed) and an aim and a
// placement that stray, so that it loses points by its own errors.
//
// While the app is in the background it plays nothing (lifts its finger), as
// nobody can touch a game that is not on screen.
//
// It acts in the pre-frame phase, so the frame's input must have been begun
// (engine::Input::BeginFrame) before the runtime's frame, as the front end does.
// Its random draws come from its own seeded generator: a match with a seeded
// robot and a seeded autoplay replays exactly.

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "match/AutoForecast.h"

class MatchScene;

class AutoPlayer : public engine::Object {
  public:
    struct Options {
        std::uint64_t seed = 1;
        // Returns are aimed at z drawn from [-aimSpread, aimSpread] on the far half.
        float aimSpread = 1.2f;
        // Serves start from a touch z drawn from [-serveSpread, serveSpread]
        // (the ball then stands 1.2 times as far out); straight serves from
        // further out than about 1.05 fly past the far half after their
        // speed-up.
        float serveSpread = 0.6f;
        // Game seconds between a serve becoming due and the finger going down.
        float serveDelay = 0.3f;
        // The share of the balls it could return that it does return; the
        // others it lets pass (a weaker player, for matches either side wins).
        float returnRate = 1.f;

        // A person's limits; all 0 is the perfect player, the default.
        // Game seconds after the opponent's stroke before it looks at the ball.
        float reactionTime = 0;
        // How fast the finger carries the racket to the stroke, units per
        // game second; 0: at once. A stroke it cannot get to in time is missed.
        float handSpeed = 0;
        // The aim's sideways error: up to this much either side of the aim point.
        float aimError = 0;
        // The racket's placement error along the ball's path, either way.
        float timingError = 0;
    };
    // A player with a person's reaction time, hand speed and aim: it misses
    // fast balls into the corners and sometimes aims wide.
    static Options HumanLike(std::uint64_t seed);
    // What it has done, for tests and the benchmark's report.
    struct Stats {
        int serves = 0;     // local serves struck
        int returns = 0;    // local strokes other than serves
        int plans = 0;      // forecasts that found a stroke
        int replans = 0;    // forecasts made again when the ball left the path
        int leftAlone = 0;  // forecasts that found no legal stroke
        int declined = 0;   // balls let pass on purpose (returnRate)
        int tooLate = 0;    // strokes found that the hand could not get to in time
    };

    // The farthest the forecast looks ahead, in physics steps.
    static constexpr int kForecastSteps = 200;

    explicit AutoPlayer(MatchScene& scene);
    AutoPlayer(MatchScene& scene, Options options);
    ~AutoPlayer() override;

    // One frame's decision (registered as a pre-frame callback).
    void Act();

    const Stats& stats() const { return stats_; }
    const Options& options() const { return options_; }
    bool fingerDown() const { return down_; }

  private:
    // A planned return: where the racket goes and the press that aims it.
    struct Plan {
        double baseTime = 0;  // fixed time of the forecast's start
        int strikeStep = 0;   // forecast step of the planned stroke
        engine::Vec3 press;   // touch point of the press (surface coordinates)
        engine::Vec3 place;   // touch point that places the racket
        int stage = 0;        // 0 press, 1 place, 2 hold
    };

    void Serve();
    void Return();
    // Forecasts the ball's flight from now and looks for a stroke in it.
    void Watch(engine::Vec3 ball, engine::Vec3 velocity);
    std::optional<Plan> FindStroke(const AutoForecast::Path& path);
    // The ball is not where the last forecast said it would be by now.
    bool OffForecast(engine::Vec3 ball) const;
    void CountStroke();
    void Forget();

    // Finger actions at touch-surface points (x, z) of the surface's top.
    engine::Vec2 ScreenOf(float x, float z) const;
    void Down(float x, float z);
    void MoveTo(float x, float z);
    void Up();

    // Own generator: splitmix64.
    float Uniform(float lo, float hi);
    // Uniform in [-most, most]; 0 without a draw when most is 0.
    float Jitter(float most);

    MatchScene& scene_;
    Options options_;
    AutoForecast forecast_;
    Stats stats_;
    std::uint64_t random_;
    float surfaceTop_ = 0;

    bool down_ = false;
    engine::Vec2 finger_;
    std::optional<Plan> plan_;
    // The last forecast of the ball now in play (with or without a plan).
    bool watching_ = false;
    bool declined_ = false;  // the ball in play is let pass
    double watchBase_ = 0;
    std::vector<engine::Vec3> watched_;

    // Serve sequence.
    int servePhase_ = 0;
    double serveDue_ = -1;
    float serveZ_ = 0;
    int serveWait_ = 0;

    // Whose turn it was at the last frame, to count strokes, and when the
    // turn last came to the local side.
    bool lastPlayerTurn_ = false;
    double turnSince_ = 0;
    bool lastFirstHit_ = false;
};
