// new-player: plays the first match of a new player for each seed, through
// the game's automation pointer commands only, and prints the figures.
//
//   new-player --binary PATH [--seeds A-B] [--windowed] [--work DIR] [--limit SECONDS]
//
// Headless by default; --windowed runs the game in its window (give it a
// display, e.g. under xvfb-run). Either way the game runs on the fixed
// 1/60 s clock in lockstep with the player: each frame the player reads the
// state, acts on what it saw 0.25 s before, and lets one frame run.
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "GameProcess.h"
#include "NewPlayer.h"
#include "Trial.h"

namespace {

using namespace newplayer;

struct Args {
    std::string binary;
    int firstSeed = 1, lastSeed = 10;
    bool windowed = false;
    std::string work = "new-player-trial";
    // Game seconds of the match at most: long enough for ten serves' points
    // when the rallies are long.
    double limit = 900;
};

bool ParseArgs(int argc, char** argv, Args& a) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (arg == "--windowed") {
            a.windowed = true;
        } else if (arg == "--binary" || arg == "--work" || arg == "--seeds" || arg == "--limit") {
            const char* v = value();
            if (!v) return false;
            if (arg == "--binary") a.binary = v;
            if (arg == "--work") a.work = v;
            if (arg == "--limit") a.limit = std::atof(v);
            if (arg == "--seeds") {
                const std::string s = v;
                const auto dash = s.find('-');
                a.firstSeed = std::atoi(s.substr(0, dash).c_str());
                a.lastSeed =
                    dash == std::string::npos ? a.firstSeed : std::atoi(s.substr(dash + 1).c_str());
            }
        } else {
            return false;
        }
    }
    return !a.binary.empty() && a.firstSeed >= 0 && a.lastSeed >= a.firstSeed && a.limit > 0;
}

std::string Command(const PointerAction& a) {
    const char* name = a.kind == PointerKind::Down   ? "pointer-down"
                       : a.kind == PointerKind::Move ? "pointer-move"
                                                     : "pointer-up";
    char line[96];
    std::snprintf(line, sizeof line, "%s %.1f %.1f", name, a.at.x, a.at.y);
    return line;
}

std::optional<nlohmann::json> StateOf(const std::string& answer) {
    if (answer.rfind("ok {", 0) != 0) return std::nullopt;
    nlohmann::json j = nlohmann::json::parse(answer.substr(3), nullptr, false);
    if (j.is_discarded()) return std::nullopt;
    return j;
}

// One seed's first match; false when the game could not be played.
bool PlaySeed(const Args& args, int seed, Trial& trial) {
    const std::filesystem::path dir =
        std::filesystem::path(args.work) / ("seed-" + std::to_string(seed));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "data");
    std::vector<std::string> argv = {
        args.binary, "--fast",    "--seed",     std::to_string(seed),   "--quick-match",
        "5",         "--control", "--data-dir", (dir / "data").string()};
    if (!args.windowed) argv.insert(argv.begin() + 1, "--headless");
    GameProcess game(argv, (dir / "game.log").string());
    // Lockstep from the first scene on, so that the match opens on the same
    // frame however fast the machine is and the trial replays exactly.
    if (game.Ask("lockstep on") != "ok" || game.Ask("until-scene TableTennis 120") != "ok") {
        std::cerr << "seed " << seed << ": the match did not open (see " << (dir / "game.log")
                  << ")\n";
        return false;
    }
    NewPlayer player({.seed = static_cast<std::uint64_t>(seed)});
    std::optional<nlohmann::json> state = StateOf(game.Ask("state"));
    if (!state) return false;
    const double start = (*state)["clock"].value("gameSeconds", 0.0);
    while (true) {
        if (state->value("scene", "") != "TableTennis") break;  // the match is over
        const double seconds = (*state)["clock"].value("gameSeconds", 0.0) - start;
        trial.Observe(*state, seconds);
        if (trial.done(seconds) || seconds >= args.limit) break;
        const std::vector<PointerAction> actions = player.Frame(SightOf(*state));
        for (const PointerAction& a : actions) game.Send(Command(a));
        game.Send("frames 1");
        game.Send("state");
        for (std::size_t i = 0; i <= actions.size(); ++i) {
            const std::string answer = game.Answer();
            if (answer != "ok") std::cerr << "seed " << seed << ": " << answer << "\n";
        }
        state = StateOf(game.Answer());
        if (!state) {
            std::cerr << "seed " << seed << ": the game stopped answering\n";
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Args args;
    if (!ParseArgs(argc, argv, args)) {
        std::cerr << "usage: new-player --binary PATH [--seeds A-B] [--windowed] [--work DIR] "
                     "[--limit SECONDS]\n";
        return 2;
    }
    signal(SIGPIPE, SIG_IGN);  // a game that died is reported, not fatal
    int seeds = 0, served = 0, legal = 0, nineOfTen = 0, tenInMinute = 0, failed = 0;
    std::vector<int> longest;
    for (int seed = args.firstSeed; seed <= args.lastSeed; ++seed) {
        Trial trial;
        if (!PlaySeed(args, seed, trial)) {
            ++failed;
            continue;
        }
        std::cout << trial.Report(seed) << std::endl;
        ++seeds;
        served += trial.serves();
        legal += trial.legalServes();
        nineOfTen += trial.serves() == Trial::kServes && trial.legalServes() >= 9;
        tenInMinute += trial.firstLongRallyAt() && *trial.firstLongRallyAt() <= Trial::kFirstMinute;
        longest.push_back(trial.longestFirstMinute());
    }
    std::sort(longest.begin(), longest.end());
    const int median = longest.empty() ? 0 : longest[longest.size() / 2];
    std::printf(
        "summary: %d seeds played%s; first serves legal %d of %d; seeds with 9 of 10 "
        "legal: %d; seeds with a rally of %d strokes in the first minute: %d; median "
        "longest rally in the first minute: %d\n",
        seeds, failed ? (" (" + std::to_string(failed) + " failed)").c_str() : "", legal, served,
        nineOfTen, Trial::kLongRally, tenInMinute, median);
    return failed ? 1 : 0;
}
