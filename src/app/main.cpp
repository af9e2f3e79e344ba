// tabletennis: the game. See --help and the README.

#include <iostream>

#include "app/CommandLine.h"
#include "app/Game.h"
#include "app/WindowedFrontEnd.h"
#include "engine/Log.h"

int main(int argc, char** argv) {
    std::string error;
    auto options = app::ParseCommandLine({argv + 1, argv + argc}, error);
    if (!options) {
        std::cerr << "tabletennis: " << error << "\n";
        return 2;
    }
    if (options->help) {
        std::cout << app::HelpText();
        return 0;
    }

    // Under automation standard output carries only the answers.
    if (!options->scriptFile.empty() || options->control) engine::log::SetConsoleToStderr(true);

    app::Game game(*options);
    std::unique_ptr<app::FrontEnd> frontEnd;
    if (!options->headless) {
        frontEnd = app::MakeWindowedFrontEnd(*options, error);
        if (!frontEnd) {
            // Without a window the game can still run a script; played by hand it cannot.
            if (options->scriptFile.empty() && !options->control) {
                std::cerr << "tabletennis: no window (" << error
                          << "); use --headless with --script or --control to run without one\n";
                return 1;
            }
            engine::log::Error("no window (" + error + "); running headless");
        }
    }
    if (!frontEnd) frontEnd = std::make_unique<app::HeadlessFrontEnd>();
    if (!game.Start(std::move(frontEnd))) return 1;
    return game.Run();
}
