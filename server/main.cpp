// tt-server: the development game server. Reads its settings, starts, and runs
// until SIGINT or SIGTERM, then shuts down cleanly.

#include <signal.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "server/GameServer.h"
#include "server/ServerSettings.h"

#ifndef TT_SERVER_DEFAULT_SETTINGS
#define TT_SERVER_DEFAULT_SETTINGS ""
#endif

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    server::SettingsOutcome outcome = server::ReadSettings(args, TT_SERVER_DEFAULT_SETTINGS);
    if (outcome.help) {
        std::fputs(server::HelpText().c_str(), stdout);
        return 0;
    }
    if (!outcome.errors.empty()) {
        for (const auto& e : outcome.errors) engine::log::Error("tt-server: " + e);
        std::fputs("tt-server --help lists the settings.\n", stderr);
        return 2;
    }
    if (!outcome.settingsFile.empty()) engine::log::Info("settings: " + outcome.settingsFile);
    engine::log::AddSecret(outcome.settings.aesKey);
    engine::log::AddSecret(outcome.settings.aesIv);
    engine::log::AddSecret(outcome.settings.adminToken);

    // The signals are taken by sigwait on this thread; the I/O threads inherit
    // the mask and never see them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    ::signal(SIGPIPE, SIG_IGN);

    server::GameServer gameServer(outcome.settings);
    if (!gameServer.Start()) return gameServer.RefusedByDeployment() ? 2 : 1;
    int received = 0;
    sigwait(&signals, &received);
    engine::log::Info(std::string("tt-server: ") + (received == SIGINT ? "SIGINT" : "SIGTERM") +
                      " received");
    gameServer.Stop();
    return 0;
}
