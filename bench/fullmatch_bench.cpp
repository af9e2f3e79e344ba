// Whole offline matches of three games as the game plays them, headless:
// `tabletennis --quick-match 3` in this process (bench/GameMatch.h), its match
// scene with the score board, canvas and screens, stepped at 1/60 s on a
// manual clock, the local side played by the built-in player. Every iteration
// plays the same four matches (seeds 1 to 4); start-up and the lobby are not
// timed, only the match from its scene opening to the result screen showing.
// The figure: seconds of play (unscaled, 1/60 s a frame) per wall second.

#include <benchmark/benchmark.h>
#include <time.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "GameMatch.h"
#include "engine/Log.h"
#include "match/AutoPlayer.h"

namespace {

constexpr std::array<std::uint64_t, 4> kSeeds = {1, 2, 3, 4};
constexpr float kGiveUp = 3600;  // seconds of play before a match is called stuck

struct MatchWork {
    std::int64_t frames = 0;
    int points = 0, strokes = 0;
    bool operator==(const MatchWork&) const = default;
};

// CPU seconds of this thread: on a shared machine, what the match itself cost.
double ThreadCpuSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The game's log lines off the console while matches play, back on however the benchmark ends.
struct QuietConsole {
    QuietConsole() { engine::log::SetConsole(false); }
    ~QuietConsole() { engine::log::SetConsole(true); }
};

using PlayerFor = AutoPlayer::Options (*)(std::uint64_t seed);

void WholeThreeGameMatches(benchmark::State& state, PlayerFor playerFor, const char* who) {
    QuietConsole quiet;
    double play = 0, game = 0, wall = 0, cpu = 0;
    std::int64_t matches = 0, points = 0, strokes = 0;
    std::array<MatchWork, kSeeds.size()> first{};
    bool firstDone = false;
    for (auto _ : state) {
        for (std::size_t i = 0; i < kSeeds.size(); ++i) {
            state.PauseTiming();
            bench::GameMatch::Setup setup;
            setup.games = 3;
            setup.seed = kSeeds[i];
            setup.player = playerFor(kSeeds[i]);
            auto owned = std::make_unique<bench::GameMatch>(setup);
            bench::GameMatch& match = *owned;
            if (!match.RunUntilMatch()) {
                state.SkipWithError("the quick match did not open");
                return;
            }
            state.ResumeTiming();
            const auto start = std::chrono::steady_clock::now();
            const double cpuStart = ThreadCpuSeconds();
            while (!match.resultShown() && match.playSeconds() < kGiveUp) match.Frame();
            cpu += ThreadCpuSeconds() - cpuStart;
            wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            state.PauseTiming();
            if (!match.resultShown()) {
                state.SkipWithError("a match did not end");
                return;
            }
            const MatchWork work{match.frames(), match.pointsPlayed(), match.strokes()};
            // Same seed, same player: the same match, or the figure compares different work.
            if (firstDone && !(work == first[i])) {
                state.SkipWithError(("seed " + std::to_string(kSeeds[i]) +
                                     " played a different match than in the first iteration")
                                        .c_str());
                return;
            }
            first[i] = work;
            play += match.playSeconds();
            game += match.gameSeconds();
            points += work.points;
            strokes += work.strokes;
            ++matches;
            owned.reset();  // the game's shut-down is not the match's
            state.ResumeTiming();
        }
        firstDone = true;
    }
    const double n = static_cast<double>(matches);
    state.counters["play_s_per_wall_s"] = wall > 0 ? play / wall : 0;
    state.counters["play_s_per_cpu_s"] = cpu > 0 ? play / cpu : 0;
    state.counters["play_s_per_match"] = play / n;
    state.counters["game_clock_s_per_match"] = game / n;
    state.counters["points_per_match"] = static_cast<double>(points) / n;
    state.counters["strokes_per_match"] = static_cast<double>(strokes) / n;
    state.counters["strokes_per_point"] = points > 0 ? static_cast<double>(strokes) / points : 0;
    state.SetLabel(std::string("4 matches of 3 games per iteration, the game's match scene with ") +
                   "HUD and screens, 1/60 s steps, " + who + " player, seeds 1-4");
}

AutoPlayer::Options Perfect(std::uint64_t seed) {
    AutoPlayer::Options o;
    o.seed = seed;
    return o;
}

void BM_WholeThreeGameMatch(benchmark::State& state) {
    WholeThreeGameMatches(state, Perfect, "perfect built-in");
}
BENCHMARK(BM_WholeThreeGameMatch)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WholeThreeGameMatchHumanLike(benchmark::State& state) {
    WholeThreeGameMatches(state, AutoPlayer::HumanLike, "human-like built-in");
}
BENCHMARK(BM_WholeThreeGameMatchHumanLike)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
