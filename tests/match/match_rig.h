#pragma once
// A headless match scene on the manual clock for the match tests: a memory
// preference store, the global state, the runtime, the scene "TableTennis",
// and a simple stand-in for the local player that strikes by setting the
// swipe outputs the touch side would set. Everything process-wide is put
// back when the rig goes.

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "../engine/ManualClock.h"
#include "core/GS.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Runtime.h"
#include "engine/services/Device.h"
#include "engine/services/Preferences.h"
#include "match/Ball.h"
#include "match/Constant.h"
#include "match/MatchHooks.h"
#include "match/PlayingScript.h"
#include "match/TableTennisScene.h"

namespace match_test {

struct RigOptions {
    int games = 1;
    bool localServesFirst = true;
    std::uint64_t seed = 1;
    GameMode mode = GameMode::Offline;
    bool build = true;  // make and build the scene at once
};

class MatchRig {
  public:
    explicit MatchRig(RigOptions options = {}) : options_(options) {
        engine::log::SetConsole(false);
        Constant::RestoreInitialValues();
        MatchHooks::Pause_flag = false;  // hooks installed before the rig stay
        engine::Input::Reset();
        engine::Random::Seed(options.seed);
        prefs_ = engine::MakeMemoryPreferences();
        engine::Preferences::SetCurrent(prefs_.get());
        engine::Device::SetInfo(&device_);
        gs_ = std::make_unique<GS>("test-device");
        gs_->gameMode = options.mode;
        gs_->Gameset = options.games;
        gs_->gameInfo.Gameset = options.games;
        gs_->curInningInfo.targetSets = options.games;
        gs_->curInningInfo.isMyService = options.localServesFirst;
        gs_->gameInfo.Userid = "me";
        gs_->gameInfo.Oppid = "them";
        if (options.build) Build();
    }

    ~MatchRig() {
        scene_.reset();
        clock_.Shutdown();
        gs_.reset();
        engine::Device::SetInfo(nullptr);
        engine::Preferences::SetCurrent(nullptr);
        MatchHooks::Clear();
        Constant::RestoreInitialValues();
        engine::Input::Reset();
        engine::log::SetConsole(true);
    }

    void Build() {
        // The tests play the local side themselves (hooks or their own SwipeDetection).
        scene_ = std::make_unique<TableTennisScene>(MatchSettings::Default(), false);
        scene_->Build();
    }

    // Frames of `frame` seconds of real time until `seconds` have passed.
    void Run(float seconds, float frame = engine::testing::kFrame) {
        for (float t = 0; t < seconds; t += frame) clock_.Frame(frame);
    }
    // Frames until the condition holds (checked after every frame); false on
    // giving up after `seconds`.
    bool RunUntil(const std::function<bool()>& done, float seconds,
                  float frame = engine::testing::kFrame) {
        for (float t = 0; t < seconds; t += frame) {
            clock_.Frame(frame);
            if (done()) return true;
        }
        return false;
    }

    // One 1/60 s frame with its input begun first, as the front end runs it,
    // so that pointer events injected before it reach the touch side.
    void InputFrame() {
        engine::Input::BeginFrame();
        clock_.Frame(1.f / 60);
    }
    bool InputFramesUntil(const std::function<bool()>& done, int frames) {
        for (int i = 0; i < frames; ++i) {
            InputFrame();
            if (done()) return true;
        }
        return false;
    }
    // The window point that touches the court at (x, z).
    engine::Vec2 TouchScreenOf(float x, float z) {
        const MatchSettings& s = objects().settings();
        engine::Vec3 p =
            objects().camera().WorldToScreenPoint({x, s.touchCentre.y + s.touchHalfExtents.y, z});
        return {p.x, p.y};
    }

    // Physics steps of the match run by hand (no frame, no routines).
    void Step(int count = 1) {
        for (int i = 0; i < count; ++i) scene_->PhysicsStep(engine::Runtime::kFixedStep);
    }
    // A ball of the test's own (the controller does not hold it); it becomes
    // Ball::Inst.
    std::unique_ptr<Ball> NewBall(engine::Vec3 position) {
        return std::make_unique<Ball>(objects(), position);
    }

    GS& gs() { return *gs_; }
    TableTennisScene& scene() { return *scene_; }
    PlayingScript& controller() { return scene_->controller(); }
    MatchScene& objects() { return scene_->objects(); }
    engine::testing::ManualClock& clock() { return clock_; }

  private:
    RigOptions options_;
    engine::testing::ManualClock clock_;
    std::unique_ptr<engine::Preferences> prefs_;
    engine::FakeDeviceInfo device_{"test-device", "TestOS 1", "Test model"};
    std::unique_ptr<GS> gs_;
    std::unique_ptr<TableTennisScene> scene_;
};

// The robot's serve has bounced on its own half and is coming to the player.
inline bool RobotServeBouncedOnItsHalf() {
    return Constant::Game_start && Constant::turn == Turn::Player_turn && !Constant::First_Hit &&
           Constant::sSide_pitch_counter == 1 && !Constant::receive_Firsthit;
}

// Plays the local side by writing what the touch side would write: it pulls
// the racket to the ball and arms a stroke aimed at the middle of the far
// half (give or take `spread` sideways), or serves straight. Runs in the
// fixed update, just before each physics step.
class StandInPlayer : public engine::Object {
  public:
    explicit StandInPlayer(std::uint64_t seed = 7, float spread = 1.f)
        : random_(static_cast<std::mt19937::result_type>(seed)), spread_(spread) {
        engine::OnFixedUpdate(*this, [this] { Step(); });
    }

    bool active = true;
    int strokesArmed = 0;

  private:
    void Step() {
        Ball* ball = Ball::Inst;
        PlayingScript* ps = PlayingScript::Inst;
        if (!active || !ball || !ps || !Constant::Game_start || Constant::game_stop) return;
        if (Constant::turn != Turn::Player_turn) return;
        const engine::Vec3 b = ball->position();
        engine::graph::Node& racket = *ps->Current_user;
        const float y = racket.position().y;
        if (Constant::First_Hit) {
            Constant::able_to_service = true;
            racket.setPosition({b.x + 0.3f, y, b.z});
            Arm({-1.2f, 0, 0});
            return;
        }
        const engine::Vec3 v = ball->velocity();
        const bool bounced = Constant::oSide_pitch_counter >= 1;
        if (!bounced || v.x <= 0 || b.y <= 1.5f || b.y >= 2.9f || b.x < 1) return;
        if (v.y > 0 && b.x < 6) return;  // let it rise towards the racket
        racket.setPosition({std::min(b.x + 0.2f, 9.f), y, b.z});
        std::uniform_real_distribution<float> side(-spread_, spread_);
        Arm({-4 - b.x, 0, side(random_) - b.z});
    }

    void Arm(engine::Vec3 direction) {
        if (!Constant::Swipe_detect) ++strokesArmed;
        Constant::SwipeDirection = direction;
        Constant::Swipe_detect = true;
    }

    std::mt19937 random_;
    float spread_;
};

}  // namespace match_test

namespace match_test {

// Watches every stroke of a match from the fixed update and records where the
// ball first came down after it: on the receiver's half, on the striker's
// own half, or on the floor (or the point ended some other way first).
class StrokeObserver : public engine::Object {
  public:
    enum class Landing { Pending, ReceiverHalf, OwnHalf, Floor, Other };
    struct Stroke {
        Turn striker = Turn::Player_turn;
        bool serve = false;
        bool offTarget = false;  // robot returns only
        Landing landing = Landing::Pending;
        bool net = false;
    };

    StrokeObserver() {
        engine::OnFixedUpdate(*this, [this] { Step(); });
    }

    std::vector<Stroke> strokes;

    int Count(Turn striker, bool serve, bool offTarget, Landing landing) const {
        int n = 0;
        for (const Stroke& s : strokes)
            n += s.striker == striker && s.serve == serve && s.offTarget == offTarget &&
                 s.landing == landing;
        return n;
    }
    int Count(Turn striker, bool serve, bool offTarget) const {
        int n = 0;
        for (const Stroke& s : strokes)
            n += s.striker == striker && s.serve == serve && s.offTarget == offTarget &&
                 s.landing != Landing::Pending;
        return n;
    }

  private:
    void Step() {
        Ball* ball = Ball::Inst;
        if (ball != lastBall_) {
            lastBall_ = ball;
            lastTurn_ = Constant::turn;
            lastFirstHit_ = true;
            open_ = false;
        }
        if (!ball) return;
        if (Constant::turn != lastTurn_ && (lastFirstHit_ || !Constant::First_Hit)) {
            // the player who was to hit has struck
            Stroke s;
            s.striker = lastTurn_;
            s.serve = lastFirstHit_;
            s.offTarget = s.striker == Turn::Opp_turn && !s.serve && ball->lastReturnOffTarget;
            strokes.push_back(s);
            open_ = true;
        }
        lastTurn_ = Constant::turn;
        lastFirstHit_ = Constant::First_Hit;
        if (!open_) return;
        Stroke& s = strokes.back();
        s.net = s.net || Constant::net_hit;
        const int receiver = s.striker == Turn::Player_turn ? Constant::sSide_pitch_counter
                                                            : Constant::oSide_pitch_counter;
        const int own = s.striker == Turn::Player_turn ? Constant::oSide_pitch_counter
                                                       : Constant::sSide_pitch_counter;
        const PlayingScript* ps = PlayingScript::Inst;
        // A serve must bounce on its own half first: judge it by its second bounce.
        if (s.serve && own == 1 && receiver == 0 && !(ps && ps->ballfalldown)) return;
        if (s.serve && own == 0 && receiver >= 1) {
            s.landing = Landing::Other;  // a serve that skipped its own half
        } else if (receiver >= 1 && (!s.serve || own == 1)) {
            s.landing = Landing::ReceiverHalf;
        } else if (own >= 1) {
            s.landing = Landing::OwnHalf;
        } else if (ps && ps->ballfalldown) {
            s.landing = Landing::Floor;
        } else {
            return;
        }
        open_ = false;
    }

    const Ball* lastBall_ = nullptr;
    Turn lastTurn_ = Turn::Player_turn;
    bool lastFirstHit_ = true;
    bool open_ = false;
};

}  // namespace match_test
