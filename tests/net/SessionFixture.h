#pragma once
// A runtime on the manual clock with the persistent objects the socket session
// works with: GS, LoginProcess, NetworkCheck, the configuration hooks and a SocketHandler on
// a fake socket.io client. The network is reachable unless a test says otherwise.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/GS.h"
#include "engine/Runtime.h"
#include "engine/services/Network.h"
#include "engine/services/Settings.h"
#include "net/FakeTransport.h"
#include "net/LoginProcess.h"
#include "net/NetworkCheck.h"
#include "net/SocketHandler.h"

namespace nettest {

inline constexpr const char* kTestKey = "0123456789abcdef0123456789ABCDEF";
inline constexpr const char* kTestIv = "fedcba9876543210";

class SessionFixture : public ::testing::Test {
  protected:
    static constexpr const char* kServerUrl =
        "wss://game.test:3000/socket.io/?EIO=4&transport=websocket";
    static constexpr float kFrame = 0.02f;

    void SetUp() override {
        engine::Settings::Reset({{"aes_key", kTestKey}, {"aes_iv", kTestIv}});
        SocketHandler::ENCKEY.clear();
        SocketHandler::ENCIV.clear();
        SocketHandler::OnSocketResponse.Clear();
        SocketHandler::OnSocketOpenCustomCall.Clear();
        engine::Network::SetSource(&network);
        gs = std::make_unique<GS>("test-device");
        SocketHandler::configuration.serverUrl = [] { return std::string(kServerUrl); };
        SocketHandler::configuration.maintenance = [this] { return maintenance; };
        login = std::make_unique<LoginProcess>();
        check = std::make_unique<NetworkCheck>();
        auto transport = std::make_unique<FakeTransport>();
        fake = transport.get();
        handler = std::make_unique<SocketHandler>(std::move(transport));
        SocketHandler::OnSocketOpenCustomCall.Subscribe(
            listener, [this](const std::string& kind) { logins.push_back(kind); });
        SocketHandler::OnSocketResponse.Subscribe(
            listener, [this](const engine::Json& envelope) { responses.push_back(envelope); });
    }

    void TearDown() override {
        handler.reset();
        check.reset();
        login.reset();
        SocketHandler::configuration = {};
        gs.reset();
        engine::Network::SetSource(nullptr);
        SocketHandler::OnSocketResponse.Clear();
        SocketHandler::OnSocketOpenCustomCall.Clear();
        SocketHandler::ENCKEY.clear();
        SocketHandler::ENCIV.clear();
        engine::Settings::Reset(engine::Json::object());
    }

    void SetMaintenance(bool on) { maintenance = on; }

    // Frames of 0.02 s of real time, `seconds` in all.
    void Run(float seconds) {
        int frames = static_cast<int>(std::lround(seconds / kFrame));
        for (int i = 0; i < frames; ++i) runtime.Frame(kFrame);
    }
    // Frames until `done` holds, at most `seconds` of them.
    bool RunUntil(const std::function<bool()>& done, float seconds) {
        int frames = static_cast<int>(std::lround(seconds / kFrame));
        for (int i = 0; i < frames && !done(); ++i) runtime.Frame(kFrame);
        return done();
    }

    // Create, Init and Connect have run (about 2 s); then the server's "open".
    void StartSession() {
        handler->Create();
        StartedAndOpen();
    }
    void StartedAndOpen() {
        ASSERT_TRUE(RunUntil([&] { return fake->connects >= 1; }, 3));
        fake->Fire("open");
    }

    engine::Runtime runtime;  // first: outlives everything below
    engine::FixedReachability network{engine::NetworkReachability::ViaLocalArea};
    engine::Object listener;
    std::unique_ptr<GS> gs;
    bool maintenance = false;
    std::unique_ptr<LoginProcess> login;
    std::unique_ptr<NetworkCheck> check;
    std::unique_ptr<SocketHandler> handler;
    FakeTransport* fake = nullptr;
    std::vector<std::string> logins;
    std::vector<engine::Json> responses;
};

}  // namespace nettest
