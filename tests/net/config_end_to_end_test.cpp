// The web configuration against the real development server on loopback: the
// HTTP client trusts the server's development CA through "socket_ca_file", and
// the real game binary asks "chooseServer", passes the version gate and
// connects. Skipped when tt-server or the game is not built.
#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/Json.h"
#include "engine/services/CurlHttp.h"
#include "net/ChildProcess.h"
#include "net/ScriptedHttpServer.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kKey = "E2E-key-0123456789abcdefghijklmn";
constexpr const char* kIv = "E2E-iv-012345678";

class ConfigEndToEndTest : public ::testing::Test {
  protected:
    void SetUp() override {
        serverBinary = std::string(TT_BINARY_DIR) + "/server/tt-server";
        if (!fs::exists(serverBinary)) GTEST_SKIP() << "tt-server is not built";
        dataDir = ::testing::TempDir() + "tt_config_e2e_" + std::to_string(::getpid());
        fs::remove_all(dataDir);
        fs::create_directories(dataDir);
        port = nettest::FreeLoopbackPort();
        ASSERT_GT(port, 0);
        StartServer();
    }

    // Starts tt-server on the test's port with `extra` switches; the same data
    // folder each time, so the same development CA.
    void StartServer(const std::vector<std::string>& extra = {}) {
        const std::string settings = dataDir + "/server.json";
        std::ofstream(settings) << engine::json::Print({{"aes_key", kKey}, {"aes_iv", kIv}});
        std::vector<std::string> args = {"--settings=" + settings, "--port=" + std::to_string(port),
                                         "--data_dir=" + dataDir + "/server"};
        args.insert(args.end(), extra.begin(), extra.end());
        ASSERT_TRUE(server.Start(serverBinary, args));
        std::string line = server.WaitForLine("development CA: ");
        ASSERT_FALSE(line.empty()) << server.output();
        caFile = line.substr(line.find("development CA: ") + 16);
    }

    // Starts the game on the development settings for this server (or for the
    // configuration endpoint at `base`), running `script`: by default it keeps
    // running until the test ends it.
    void StartGame(const std::string& scriptText = "wait-real 300\nquit 0\n",
                   std::string base = "") {
        if (base.empty()) base = Base();
        const std::string gameBinary = std::string(TT_BINARY_DIR) + "/src/app/tabletennis";
        const std::string settings = dataDir + "/client.json";
        std::ofstream(settings) << engine::json::Print({{"server_type", 1},
                                                        {"connection_type", 0},
                                                        {"web_config_url_dev", base},
                                                        {"socket_ca_file", caFile},
                                                        {"aes_key", kKey},
                                                        {"aes_iv", kIv}});
        const std::string script = dataDir + "/keep-running.txt";
        std::ofstream(script) << scriptText;
        ASSERT_TRUE(game.Start(gameBinary, {"--headless", "--settings", settings, "--data-dir",
                                            dataDir + "/client", "--script", script}));
    }

    // Reads the game's log until each line is seen, in order. The waits are a
    // safety net against a hang, not a schedule.
    void ExpectLines(const std::vector<std::string>& lines) {
        for (const std::string& step : lines) {
            std::string line = game.WaitForLine(step, std::chrono::seconds(30));
            ASSERT_FALSE(line.empty()) << "never saw: " << step << "\n" << game.output();
        }
    }

    static bool GameBuilt() {
        return fs::exists(std::string(TT_BINARY_DIR) + "/src/app/tabletennis");
    }

    void TearDown() override {
        game.Stop();
        server.Stop();
        if (!dataDir.empty()) fs::remove_all(dataDir);
    }

    std::string Base() const { return "https://localhost:" + std::to_string(port) + "/"; }

    // One GET through the desktop client, its completion taken on this thread.
    engine::HttpResult Fetch(const std::string& extraCaFile) {
        std::mutex mutex;
        std::condition_variable done;
        std::optional<engine::HttpResult> result;
        engine::CurlHttp http([](std::function<void()> fn) { fn(); }, extraCaFile);
        engine::Object owner;
        http.Get(engine::HttpRequest{Base() + "chooseServer?det=android&v=1"}, owner.life(),
                 [&](engine::HttpResult r) {
                     std::lock_guard lock(mutex);
                     result = std::move(r);
                     done.notify_all();
                 });
        std::unique_lock lock(mutex);
        done.wait_for(lock, std::chrono::seconds(20), [&] { return result.has_value(); });
        return result.value_or(engine::HttpResult::Failure("no answer"));
    }

    nettest::ChildProcess server;
    nettest::ChildProcess game;
    std::string serverBinary, dataDir, caFile;
    int port = 0;
};

TEST_F(ConfigEndToEndTest, HttpsTrustsTheExtraCaFileOnly) {
    engine::HttpResult trusted = Fetch(caFile);
    ASSERT_TRUE(trusted.ok) << trusted.error;
    std::optional<engine::Json> answer = engine::json::Parse(trusted.body);
    ASSERT_TRUE(answer && answer->is_object()) << trusted.body;
    EXPECT_EQ(engine::json::Text((*answer)["port"]), std::to_string(port));

    // The system's roots alone do not know the development CA.
    engine::HttpResult unknown = Fetch("");
    EXPECT_FALSE(unknown.ok);
    EXPECT_EQ(unknown.status, 0) << unknown.body;

    // A CA file that is missing is left out, with the same result.
    engine::HttpResult missing = Fetch(dataDir + "/no-such-ca.pem");
    EXPECT_FALSE(missing.ok);
}

TEST_F(ConfigEndToEndTest, TheGameAsksChooseServerAndConnects) {
    if (!GameBuilt()) GTEST_SKIP() << "the game is not built";
    StartGame();
    const std::string portText = std::to_string(port);
    ExpectLines({
        "URL>>>https://localhost:" + portText + "/chooseServer?det=android&v=1",
        "server url:wss://localhost:" + portText + "/socket.io/?EIO=4&transport=websocket",
        "socket open",
        // The server tells every session its configuration when it joins.
        R"("en":"config")",
    });
    EXPECT_NE(game.output().find(R"("ONE_RACKTE_COST":500)"), std::string::npos);
    EXPECT_EQ(game.output().find("Mandatory Version Update"), std::string::npos);
}

TEST_F(ConfigEndToEndTest, MaintenanceAtStartUpEndsWhenTheServerSaysSo) {
    if (!GameBuilt()) GTEST_SKIP() << "the game is not built";
    server.Stop();
    StartServer({"--maintenance", "--maintenance_remove_after=600"});
    StartGame();
    ExpectLines({"server url:", "maintance", "Scene \"Login\" loaded"});
    EXPECT_EQ(game.output().find("socket open"), std::string::npos);

    // The maintenance ends (the server comes back without it): the game sees it
    // on its next question, creates the socket and connects.
    server.Stop();
    StartServer();
    ExpectLines({"configuration: the maintenance is over", "socket open"});
}

TEST_F(ConfigEndToEndTest, ALowestVersionAboveTheGamesShowsTheUpdateDialog) {
    if (!GameBuilt()) GTEST_SKIP() << "the game is not built";
    struct Case {
        bool mandatory;
        const char* title;
        const char* script;  // what the player does with the dialog
        bool connects;
    };
    const Case cases[] = {
        // A mandatory update has no "later": the game stays off the server.
        {true, "Mandatory Version Update",
         "until-text \"Mandatory Version Update\" 60\nwait-real 2\nquit 0\n", false},
        // "Later" closes the dialog and the game goes on to the server.
        {false, "New Version Available",
         "until-text \"New Version Available\" 60\nwait-real 1\nclick laterBtn\nwait-real "
         "300\nquit 0\n",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        server.Stop();
        StartServer({"--android_version=2",
                     std::string("--android_force_update=") + (c.mandatory ? "true" : "false")});
        StartGame(c.script);
        if (c.connects) {
            ExpectLines({"socket open", R"("en":"config")"});
            game.Stop();
        } else {
            EXPECT_EQ(game.Wait(std::chrono::seconds(90)), 0) << game.output();
            EXPECT_EQ(game.output().find("socket open"), std::string::npos);
        }
    }
}

TEST_F(ConfigEndToEndTest, AGarbledConfigurationAnswerIsAskedAgainUntilAGoodOne) {
    if (!GameBuilt()) GTEST_SKIP() << "the game is not built";
    const std::string good = engine::json::Print({{"host", "localhost"},
                                                  {"port", std::to_string(port)},
                                                  {"AV", 0},
                                                  {"AFDNV", false},
                                                  {"IV", 0},
                                                  {"IFDNV", false},
                                                  {"RemoveAfter", 0},
                                                  {"m_mode", false}});
    // An error page that names a host, then a cut answer, then the real one.
    nettest::ScriptedHttpServer endpoint({"<html><body>no such host: localhost</body></html>",
                                          good.substr(0, good.find("localhost")), good});
    ASSERT_GT(endpoint.port(), 0);
    StartGame("wait-real 300\nquit 0\n",
              "http://127.0.0.1:" + std::to_string(endpoint.port()) + "/");
    ExpectLines({"configuration: unusable answer", "configuration: unusable answer",
                 "server url:wss://localhost:" + std::to_string(port), "socket open",
                 R"("en":"config")"});
    EXPECT_GE(endpoint.answered(), 3);
    EXPECT_NE(endpoint.requests().front().find("GET /chooseServer?det=android&v=1"),
              std::string::npos);
}

}  // namespace
