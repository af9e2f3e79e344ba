// The client against the real development server on loopback, over TLS with the
// server's generated development CA: connect, send an envelope, get the answer;
// the server goes away, the notice shows, the server comes back and the client
// reconnects and logs in again. Skipped when tt-server is not built.
#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "core/GS.h"
#include "core/PreferenceKeys.h"
#include "core/SessionConstants.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/services/Network.h"
#include "engine/services/Preferences.h"
#include "engine/services/SecretStore.h"
#include "engine/services/Settings.h"
#include "engine/ui/Node.h"
#include "net/ChildProcess.h"
#include "net/LoginProcess.h"
#include "net/NetworkCheck.h"
#include "net/NetworkPreLoader.h"
#include "net/SocketHandler.h"
#include "net/SocketIOClient.h"
#include "protocol/Envelope.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kKey = "E2E-key-0123456789abcdefghijklmn";
constexpr const char* kIv = "E2E-iv-012345678";

class EndToEndServerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        serverBinary = std::string(TT_BINARY_DIR) + "/server/tt-server";
        if (!fs::exists(serverBinary)) GTEST_SKIP() << "tt-server is not built";
        dataDir = ::testing::TempDir() + "tt_net_e2e_" + std::to_string(::getpid());
        fs::remove_all(dataDir);
        port = nettest::FreeLoopbackPort();
        ASSERT_GT(port, 0);

        engine::Settings::Reset({{"aes_key", kKey}, {"aes_iv", kIv}});
        SocketHandler::ENCKEY.clear();
        SocketHandler::ENCIV.clear();
        engine::Network::SetSource(&network);
        for (const char* name : {"Wait", "Menu"}) {
            engine::SceneManager::Inst->Register(name,
                                                 [] { return std::make_unique<engine::Scene>(); });
        }
        engine::SceneManager::Inst->LoadScene("Menu");
        runtime.Frame(0.02f);
        SessionConstants::Reconnect = false;
        // A signed-in player, so the lobby stays when the socket first opens.
        engine::Preferences::SetCurrent(store.get());
        engine::SecretStore::SetCurrent(secrets.get());
        prefs::SetString(prefs::SSN, "GUEST");
        LoginProcess::StoreSession("7", "secret-of-player-7");
    }

    void TearDown() override {
        handler.reset();
        overlay.reset();
        server.Stop();
        engine::Network::SetSource(nullptr);
        SocketHandler::configuration = {};
        SocketHandler::OnSocketResponse.Clear();
        SocketHandler::OnSocketOpenCustomCall.Clear();
        SocketHandler::ENCKEY.clear();
        SocketHandler::ENCIV.clear();
        engine::Settings::Reset(engine::Json::object());
        engine::SecretStore::SetCurrent(nullptr);
        engine::Preferences::SetCurrent(nullptr);
        if (!dataDir.empty()) fs::remove_all(dataDir);
    }

    // Starts tt-server on the test's port; returns the path of its development CA.
    std::string StartServer() {
        // The keys go in a settings file of the test's own, never on a command line.
        fs::create_directories(dataDir);
        std::string settings = dataDir + "/settings.json";
        std::ofstream(settings) << engine::json::Print({{"aes_key", kKey}, {"aes_iv", kIv}});
        EXPECT_TRUE(server.Start(
            serverBinary,
            {"--settings=" + settings, "--port=" + std::to_string(port), "--data_dir=" + dataDir}));
        std::string line = server.WaitForLine("development CA: ");
        EXPECT_FALSE(line.empty()) << server.output();
        if (line.empty()) return "";
        return line.substr(line.find("development CA: ") + 16);
    }

    // The session as the game builds it, with the real client.
    void MakeSession(const std::string& caFile) {
        net::SocketClientOptions options;
        options.extraCaFile = caFile;
        auto client =
            std::make_unique<net::SocketIOClient>(options, [this](std::function<void()> fn) {
                runtime.Post(std::move(fn));
                std::lock_guard lock(mutex);
                posted = true;
                wake.notify_all();
            });
        SocketHandler::configuration.serverUrl = [this] {
            return "wss://127.0.0.1:" + std::to_string(port) +
                   "/socket.io/?EIO=4&transport=websocket";
        };
        handler = std::make_unique<SocketHandler>(std::move(client));
        SocketHandler::OnSocketResponse.Subscribe(
            listener, [this](const engine::Json& envelope) { responses.push_back(envelope); });
        SocketHandler::OnSocketOpenCustomCall.Subscribe(
            listener, [this](const std::string& kind) { logins.push_back(kind); });
        overlayRoot.CreateChild("NwTowerIcon").image.emplace();
        overlay = std::make_unique<NetworkPreLoader>(overlayRoot);
    }

    // Runs frames of the real elapsed time until `done`, waking for network
    // events. `limit` (real seconds) only keeps a broken run from hanging.
    bool Pump(const std::function<bool()>& done, double limit) {
        auto start = std::chrono::steady_clock::now();
        auto last = start;
        while (!done()) {
            auto now = std::chrono::steady_clock::now();
            if (std::chrono::duration<double>(now - start).count() > limit) return false;
            {
                std::unique_lock lock(mutex);
                wake.wait_for(lock, std::chrono::milliseconds(20), [this] { return posted; });
                posted = false;
            }
            now = std::chrono::steady_clock::now();
            runtime.Frame(std::chrono::duration<float>(now - last).count());
            last = now;
            server.Drain();
        }
        return true;
    }

    // Refusals of the test's own probes; the answers to the stored session's
    // re-login ("RLR") are not counted.
    bool AnsweredWithError(size_t count) const {
        size_t n = 0;
        for (const engine::Json& e : responses)
            n += e.value("en", "") == "ERROR" && e["data"].value("code", "") != "RLR";
        return n >= count;
    }

    std::unique_ptr<engine::Preferences> store = engine::MakeMemoryPreferences();
    std::unique_ptr<engine::SecretStore> secrets = engine::MakeMemorySecretStore();
    engine::Runtime runtime;
    engine::FixedReachability network{engine::NetworkReachability::ViaLocalArea};
    engine::Object listener;
    GS gs{"e2e-device"};
    LoginProcess login;
    NetworkCheck check;
    engine::ui::Node overlayRoot{"NetworkPreLoader"};
    std::unique_ptr<NetworkPreLoader> overlay;
    std::unique_ptr<SocketHandler> handler;
    nettest::ChildProcess server;
    std::string serverBinary, dataDir;
    int port = 0;
    std::mutex mutex;
    std::condition_variable wake;
    bool posted = false;
    std::vector<engine::Json> responses;
    std::vector<std::string> logins;
};

TEST_F(EndToEndServerTest, ConnectsOverTlsLosesTheServerAndReconnects) {
    std::string caFile = StartServer();
    ASSERT_FALSE(caFile.empty());
    ASSERT_TRUE(fs::exists(caFile)) << caFile;
    MakeSession(caFile);
    ASSERT_EQ(SocketHandler::ENCKEY, kKey);
    ASSERT_EQ(SocketHandler::ENCIV, kIv);

    handler->Create();
    ASSERT_TRUE(Pump([&] { return handler->IsConnected(); }, 15)) << server.output();
    EXPECT_TRUE(logins.empty());

    // An envelope the server has no handler for: it answers "ERROR".
    handler->SendData(protocol::MakeEnvelope("E2E_HELLO", {{"text", "grüß dich"}}));
    ASSERT_TRUE(Pump([&] { return AnsweredWithError(1); }, 10)) << server.output();
    EXPECT_EQ(responses.back()["data"]["code"], "E2E_HELLO");
    EXPECT_EQ(handler->socketState, SocketState::Running);

    // The game's own keep-alive gets its "pong".
    ASSERT_TRUE(Pump([&] { return handler->isPongReceived; }, 10));

    // The server goes away while the device has lost its network: the notice.
    network.Set(engine::NetworkReachability::NotReachable);
    server.Stop();
    ASSERT_TRUE(Pump([&] { return handler->socketState == SocketState::Close; }, 10));
    ASSERT_TRUE(Pump([&] { return overlay->isShown(); }, 5));

    // Network and server come back: the reconnect loop connects and logs in again.
    network.Set(engine::NetworkReachability::ViaLocalArea);
    ASSERT_EQ(StartServer(), caFile);
    ASSERT_TRUE(Pump([&] { return handler->IsConnected(); }, 20)) << server.output();
    EXPECT_EQ(logins, std::vector<std::string>{"RLR"});
    handler->SendData(protocol::MakeEnvelope("E2E_AGAIN"));
    ASSERT_TRUE(Pump([&] { return AnsweredWithError(2); }, 10)) << server.output();
    EXPECT_EQ(responses.back()["data"]["code"], "E2E_AGAIN");

    // The notice stays until the player closes it.
    EXPECT_TRUE(overlay->isShown());
    overlay->OnButtonClick("retry");
    EXPECT_FALSE(overlay->isShown());
}

TEST_F(EndToEndServerTest, CertificateFromAnotherCaIsRefused) {
    std::string caFile = StartServer();
    ASSERT_FALSE(caFile.empty());
    MakeSession("");  // system roots only: the development CA is unknown
    handler->Create();
    ASSERT_TRUE(Pump([&] { return handler->socketState == SocketState::Close; }, 15));
    EXPECT_FALSE(handler->IsConnected());
}

}  // namespace
