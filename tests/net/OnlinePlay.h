#pragma once
// The real binaries of online play for end-to-end tests: one tt-server on a
// loopback port over TLS with its development CA, and game clients on the
// development settings for it, each with a data folder of its own and driven
// by an automation script. Everything lives under one temporary folder that
// the fixture removes. Tests skip when a binary is not built.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Json.h"
#include "net/ChildProcess.h"

namespace nettest {

class OnlinePlay : public ::testing::Test {
  protected:
    static constexpr const char* kKey = "E2E-key-0123456789abcdefghijklmn";
    static constexpr const char* kIv = "E2E-iv-012345678";

    // The start of a script for a game with no stored session: the login
    // screen, the guest button and its confirmation, the lobby.
    static constexpr const char* kGuestSignIn =
        "until-scene Login 90\n"
        "until-visible GuestBtn 10\n"
        "click GuestBtn\n"
        "until-visible GuestPlayBtn 5\n"
        "click GuestPlayBtn\n"
        "until-scene Menu 60\n";

    // A new guest with the built-in player on asks for a match of one game at
    // the second stake offered (500); `after` runs once the match scene is open.
    static std::string SearchThen(const std::string& after) {
        return std::string(kGuestSignIn) +
               "until-visible Canvas/Dashboard/CoinToBatBtn 30\n"
               // A new account's daily bat is due: taken later, the screen goes.
               "until-visible MagicLater 10\n"
               "click MagicLater\n"
               "wait-real 2\n"
               "autoplay on\n"
               "click Canvas/Dashboard/OnlinePanel/OL\n"
               "until-visible SelectCoin/coin_bet_cointaner/contentRect/1/Select_play 20\n"
               "click SelectCoin/coin_bet_cointaner/contentRect/1/Select_play\n"
               "until-visible Canvas/TossSelection/Globle 20\n"
               "expect-text \"Play Live Match ONE SET\"\n"
               "click Canvas/TossSelection/Globle\n"
               "until-scene TableTennis 120\n" +
               after;
    }

    // Every answer of the automation command `state` in a program's output, in order.
    static std::vector<engine::Json> States(const std::string& output) {
        std::vector<engine::Json> states;
        std::istringstream lines(output);
        for (std::string line; std::getline(lines, line);)
            if (size_t at = line.find("ok {"); at != std::string::npos)
                states.push_back(engine::Json::parse(line.substr(at + 3), nullptr, false));
        return states;
    }

    static std::string ServerBinary() { return std::string(TT_BINARY_DIR) + "/server/tt-server"; }
    static std::string GameBinary() { return std::string(TT_BINARY_DIR) + "/src/app/tabletennis"; }

    void SetUp() override {
        namespace fs = std::filesystem;
        if (!fs::exists(ServerBinary())) GTEST_SKIP() << "tt-server is not built";
        if (!fs::exists(GameBinary())) GTEST_SKIP() << "the game is not built";
        root = ::testing::TempDir() + "tt_online_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(root);
        fs::create_directories(root);
        port = FreeLoopbackPort();
        ASSERT_GT(port, 0);
    }

    void TearDown() override {
        games.clear();
        server.Stop();
        if (!root.empty()) std::filesystem::remove_all(root);
    }

    // Where a game connects: a server's port and the development CA it trusts.
    struct ServerAddress {
        int port = 0;
        std::string caFile;
    };

    // Starts tt-server with `extra` switches; the same data folder (and so the
    // same CA, database and keys) every time.
    void StartServer(const std::vector<std::string>& extra = {}) {
        StartServerAt(server, port, ServerData(), extra, caFile);
    }
    // Starts `program` as a tt-server on `serverPort` with its own `dataDir`
    // (a second server beside the first shares their key and IV); `ca` is the
    // development CA it made.
    void StartServerAt(ChildProcess& program, int serverPort, const std::string& dataDir,
                       const std::vector<std::string>& extra, std::string& ca) {
        const std::string settings = root + "/server.json";
        std::ofstream(settings) << engine::json::Print({{"aes_key", kKey}, {"aes_iv", kIv}});
        std::vector<std::string> args = {"--settings=" + settings,
                                         "--port=" + std::to_string(serverPort),
                                         "--data_dir=" + dataDir};
        args.insert(args.end(), extra.begin(), extra.end());
        ASSERT_TRUE(program.Start(ServerBinary(), args));
        std::string line = program.WaitForLine("development CA: ");
        ASSERT_FALSE(line.empty()) << program.output();
        ca = line.substr(line.find("development CA: ") + 16);
    }
    void StopServer() { server.Stop(); }
    std::string ServerData() const { return root + "/server"; }

    // The game named `name` (its data folder is root/name, kept across starts)
    // running `script`; `extra` settings are added to the development ones and
    // `args` to the command line.
    ChildProcess& StartGame(const std::string& name, const std::string& script,
                            const engine::Json& extra = engine::Json::object(),
                            const std::vector<std::string>& args = {}) {
        return StartGameOn({port, caFile}, name, script, extra, args);
    }
    // The same, connecting to the server at `at`.
    ChildProcess& StartGameOn(const ServerAddress& at, const std::string& name,
                              const std::string& script,
                              const engine::Json& extra = engine::Json::object(),
                              const std::vector<std::string>& args = {}) {
        engine::Json settings = {
            {"server_type", 1},
            {"connection_type", 0},
            {"web_config_url_dev", "https://localhost:" + std::to_string(at.port) + "/"},
            {"socket_ca_file", at.caFile},
            {"aes_key", kKey},
            {"aes_iv", kIv}};
        for (auto it = extra.begin(); it != extra.end(); ++it) settings[it.key()] = it.value();
        const std::string settingsFile = root + "/" + name + ".json";
        const std::string scriptFile = root + "/" + name + ".script";
        std::ofstream(settingsFile) << engine::json::Print(settings);
        std::ofstream(scriptFile) << script;
        std::unique_ptr<ChildProcess>& game = games[name];
        game = std::make_unique<ChildProcess>();
        std::vector<std::string> line = {"--headless",   "--settings", settingsFile, "--data-dir",
                                         GameData(name), "--script",   scriptFile};
        line.insert(line.end(), args.begin(), args.end());
        EXPECT_TRUE(game->Start(GameBinary(), line));
        return *game;
    }
    std::string GameData(const std::string& name) const { return root + "/" + name; }
    ChildProcess& Game(const std::string& name) { return *games.at(name); }

    // Reads a program's output until each line is seen, in order. The limit is a
    // safety net against a hang, not a schedule.
    static void ExpectLines(ChildProcess& program, const std::vector<std::string>& lines,
                            std::chrono::seconds limit = std::chrono::seconds(60)) {
        for (const std::string& step : lines) {
            std::string line = program.WaitForLine(step, limit);
            ASSERT_FALSE(line.empty()) << "never saw: " << step << "\n" << program.output();
        }
    }

    ChildProcess server;
    std::map<std::string, std::unique_ptr<ChildProcess>> games;
    std::string root, caFile;
    int port = 0;
};

}  // namespace nettest
