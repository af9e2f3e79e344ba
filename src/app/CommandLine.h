#pragma once
// The options of the `tabletennis` binary.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct Options {
    bool headless = false;
    bool fast = false;
    std::optional<std::uint64_t> seed;
    std::string dataDir;
    std::string settingsFile;
    std::string logFile;
    int quickMatchGames = 0;  // 0: none; else 1, 3 or 5
    std::string scriptFile;
    bool control = false;
    bool help = false;
    bool fullscreen = false;
    // The window's size at start (window units); 0 x 0: 1280 x 720, shrunk to
    // fit a smaller screen.
    int windowWidth = 0, windowHeight = 0;
};

// Parses argv; on a bad option returns nullopt and sets `error`.
std::optional<Options> ParseCommandLine(const std::vector<std::string>& args, std::string& error);

// The text of --help.
std::string HelpText();

}  // namespace app
