// The whole process of a headless quick match, as a user starts it:
//   tabletennis --headless --fast --seed N --quick-match 3 --script S
// from the spawn to the exit, start-up and shut-down included, on an empty
// data directory each time. The script turns the app's built-in player on,
// waits for the result screen and prints `state`, whose "clock" says how many
// seconds of play the frames were given (unscaled, 1/60 s each with --fast).
// The figure: those seconds of play per wall second of the process.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "engine/Json.h"

#ifndef TT_GAME_PROGRAM
#define TT_GAME_PROGRAM ""
#endif

namespace {

constexpr std::array<std::uint64_t, 4> kSeeds = {1, 2, 3, 4};

constexpr const char* kScript = R"(autoplay on
until-scene TableTennis 60
until-visible "Canvas/GameResult/WinTitle" 3600
state
quit 0
)";

// CPU seconds (user and system) of the children that have exited.
double ChildrenCpuSeconds() {
    rusage u{};
    ::getrusage(RUSAGE_CHILDREN, &u);
    auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
    };
    return seconds(u.ru_utime) + seconds(u.ru_stime);
}

struct Run {
    double wallSeconds = 0;
    double cpuSeconds = 0;    // the game's (and its shell's) CPU time
    double playSeconds = 0;   // the state's "clock" "unscaledSeconds"
    double gameSeconds = 0;   // the state's "clock" "gameSeconds"
    std::int64_t frames = 0;  // the state's "clock" "frames"
};

// The last answer of the output ("ok " and a JSON object) with a "clock".
std::optional<engine::Json> StateLine(const std::string& output) {
    std::istringstream lines(output);
    std::optional<engine::Json> found;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("ok {", 0) != 0) continue;
        engine::Json j = engine::Json::parse(line.substr(3), nullptr, false);
        if (!j.is_discarded() && j.is_object() && j.contains("clock")) found = std::move(j);
    }
    return found;
}

// One process; an error text when it failed.
std::string RunOnce(const std::filesystem::path& work, std::uint64_t seed, Run& run) {
    const std::filesystem::path data = work / "data";
    std::filesystem::remove_all(data);
    const std::string command = std::string("'") + TT_GAME_PROGRAM + "' --headless --fast --seed " +
                                std::to_string(seed) + " --quick-match 3 --data-dir '" +
                                data.string() + "' --script '" + (work / "script.txt").string() +
                                "' 2>/dev/null";
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = ChildrenCpuSeconds();
    FILE* out = ::popen(command.c_str(), "r");
    if (!out) return "cannot start " + std::string(TT_GAME_PROGRAM);
    std::string output;
    std::array<char, 4096> buffer{};
    for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), out)) > 0;)
        output.append(buffer.data(), n);
    const int status = ::pclose(out);
    run.wallSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.cpuSeconds = ChildrenCpuSeconds() - cpuStart;
    if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "the game exited with status " + std::to_string(status) + " (seed " +
               std::to_string(seed) + ")";
    auto state = StateLine(output);
    if (!state) return "no state line in the game's output (seed " + std::to_string(seed) + ")";
    const engine::Json& clock = (*state)["clock"];
    run.playSeconds = clock.value("unscaledSeconds", 0.0);
    run.gameSeconds = clock.value("gameSeconds", 0.0);
    run.frames = clock.value("frames", std::int64_t{0});
    return "";
}

void BM_QuickMatchProcess(benchmark::State& state) {
    const std::string program = TT_GAME_PROGRAM;
    if (program.empty() || !std::filesystem::exists(program)) {
        state.SkipWithError("no game binary to run (TT_GAME_PROGRAM)");
        return;
    }
    const std::filesystem::path work =
        std::filesystem::temp_directory_path() / ("tt-bench-process-" + std::to_string(::getpid()));
    std::filesystem::create_directories(work);
    std::ofstream(work / "script.txt") << kScript;

    double wall = 0, cpu = 0, play = 0, game = 0;
    std::int64_t runs = 0;
    std::array<std::int64_t, kSeeds.size()> firstFrames{};
    for (auto _ : state) {
        for (std::size_t i = 0; i < kSeeds.size(); ++i) {
            Run run;
            std::string error = RunOnce(work, kSeeds[i], run);
            // Same seed, same run: otherwise the iterations compare different work.
            if (error.empty() && runs >= static_cast<std::int64_t>(kSeeds.size()) &&
                run.frames != firstFrames[i])
                error = "seed " + std::to_string(kSeeds[i]) +
                        " ran a different number of frames than in the first iteration";
            if (!error.empty()) {
                state.SkipWithError(error.c_str());
                std::filesystem::remove_all(work);
                return;
            }
            firstFrames[i] = run.frames;
            wall += run.wallSeconds;
            cpu += run.cpuSeconds;
            play += run.playSeconds;
            game += run.gameSeconds;
            ++runs;
        }
    }
    std::filesystem::remove_all(work);
    const double n = static_cast<double>(runs);
    state.counters["play_s_per_wall_s"] = wall > 0 ? play / wall : 0;
    state.counters["play_s_per_cpu_s"] = cpu > 0 ? play / cpu : 0;
    state.counters["play_s_per_run"] = play / n;
    state.counters["game_clock_s_per_run"] = game / n;
    state.counters["wall_s_per_run"] = wall / n;
    state.SetLabel(
        "4 processes per iteration: tabletennis --headless --fast --quick-match 3, app's "
        "built-in player, seeds 1-4, spawn to exit");
}
BENCHMARK(BM_QuickMatchProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
