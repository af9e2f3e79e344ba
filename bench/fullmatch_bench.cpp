// A whole offline match of three games, headless, as fast as one core runs
// it: the match scene, the robot and the built-in player on the touch surface,
// driven frame by frame on a manual clock (20 frames per second of real time,
// so that even at the fastest time scale a frame stays within its physics
// step budget). Reported as game seconds simulated per second of wall time.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "core/GS.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Runtime.h"
#include "engine/services/Device.h"
#include "engine/services/Preferences.h"
#include "match/AutoPlayer.h"
#include "match/Constant.h"
#include "match/MatchHooks.h"
#include "match/SwipeDetection.h"
#include "match/TableTennisScene.h"

namespace {

constexpr float kFrame = 1.f / 20;
constexpr float kGiveUp = 20000;  // real seconds of frames before a match is called stuck

// One headless offline match with everything it needs.
class HeadlessMatch {
  public:
    HeadlessMatch(int games, std::uint64_t seed) {
        Constant::RestoreInitialValues();
        MatchHooks::Clear();
        engine::Input::Reset();
        engine::Random::Seed(seed);
        prefs_ = engine::MakeMemoryPreferences();
        engine::Preferences::SetCurrent(prefs_.get());
        engine::Device::SetInfo(&device_);
        runtime_ = std::make_unique<engine::Runtime>();
        gs_ = std::make_unique<GS>("bench-device");
        gs_->gameMode = GameMode::Offline;
        gs_->Gameset = games;
        gs_->gameInfo.Gameset = games;
        gs_->curInningInfo.targetSets = games;
        gs_->curInningInfo.isMyService = true;
        scene_ = std::make_unique<TableTennisScene>();
        scene_->Build();
        swipe_ = std::make_unique<SwipeDetection>(scene_->objects());
        player_ = std::make_unique<AutoPlayer>(
            scene_->objects(), AutoPlayer::Options{.seed = seed, .returnRate = 0.6f});
    }
    ~HeadlessMatch() {
        player_.reset();
        swipe_.reset();
        scene_.reset();
        runtime_.reset();
        gs_.reset();
        engine::Device::SetInfo(nullptr);
        engine::Preferences::SetCurrent(nullptr);
        MatchHooks::Clear();
        Constant::RestoreInitialValues();
        engine::Input::Reset();
    }

    // Plays to the match end; false when it does not end.
    bool Play() {
        for (float t = 0; t < kGiveUp && !Constant::game_stop; t += kFrame) {
            engine::Input::BeginFrame();
            runtime_->Frame(kFrame);
        }
        return Constant::game_stop;
    }
    double gameSeconds() const { return engine::Time::time(); }
    const AutoPlayer::Stats& stats() const { return player_->stats(); }

  private:
    std::unique_ptr<engine::Preferences> prefs_;
    engine::FakeDeviceInfo device_{"bench-device", "BenchOS 1", "Bench"};
    std::unique_ptr<engine::Runtime> runtime_;
    std::unique_ptr<GS> gs_;
    std::unique_ptr<TableTennisScene> scene_;
    std::unique_ptr<SwipeDetection> swipe_;
    std::unique_ptr<AutoPlayer> player_;
};

void BM_WholeThreeGameMatch(benchmark::State& state) {
    engine::log::SetConsole(false);
    double game = 0, wall = 0;
    int strokes = 0;
    std::uint64_t seed = 1;
    for (auto _ : state) {
        state.PauseTiming();
        auto match = std::make_unique<HeadlessMatch>(3, seed++);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const bool ended = match->Play();
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        if (!ended) state.SkipWithError("the match did not end");
        game += match->gameSeconds();
        strokes += match->stats().serves + match->stats().returns;
        match.reset();
        state.ResumeTiming();
    }
    engine::log::SetConsole(true);
    state.counters["game_seconds_per_match"] =
        benchmark::Counter(game, benchmark::Counter::kAvgIterations);
    state.counters["local_strokes_per_match"] =
        benchmark::Counter(strokes, benchmark::Counter::kAvgIterations);
    // The goal is at least 2,000 game seconds per second of one core.
    state.counters["game_s_per_real_s"] = wall > 0 ? game / wall : 0;
}
BENCHMARK(BM_WholeThreeGameMatch)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
