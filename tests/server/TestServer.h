#pragma once
// The whole server in-process on a free loopback port, for tests that talk to
// it over real sockets: plain unless a test says otherwise, two threads, a
// heartbeat slow enough not to get in the way, its log captured and kept off
// the console.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "TempDir.h"
#include "WireClient.h"
#include "engine/Log.h"
#include "protocol/Envelope.h"
#include "server/GameServer.h"

namespace testing_support {

inline const std::string kServerKey = "k3y-for-tests-only-0123456789abc";
inline const std::string kServerIv = "iv-tests-only-16";

// The test server's settings in `dir`, `extra` over them.
inline server::ServerSettings TestServerSettings(const TempDir& dir,
                                                 engine::Json extra = engine::Json::object()) {
    engine::Json values = {{"aes_key", kServerKey},
                           {"aes_iv", kServerIv},
                           {"port", 0},
                           {"plain", true},
                           {"threads", 2},
                           {"data_dir", dir / "data"},
                           {"ping_interval_ms", 60000},
                           {"www_dir", std::string(TT_SOURCE_DIR) + "/server/www"}};
    for (auto it = extra.begin(); it != extra.end(); ++it) values[it.key()] = it.value();
    auto outcome = server::SettingsFromJson(values);
    EXPECT_TRUE(outcome.errors.empty()) << (outcome.errors.empty() ? "" : outcome.errors.front());
    return outcome.settings;
}

struct TestServer {
    TempDir dir;
    engine::log::Capture capture;
    protocol::EnvelopeCodec codec{kServerKey, kServerIv};
    std::unique_ptr<server::GameServer> server;

    // `beforeStart` may register handlers of its own.
    explicit TestServer(engine::Json extra = engine::Json::object(),
                        const std::function<void(server::GameServer&)>& beforeStart = {},
                        const std::string& name = "server")
        : dir(name) {
        engine::log::SetConsole(false);
        server = std::make_unique<server::GameServer>(TestServerSettings(dir, std::move(extra)));
        if (beforeStart) beforeStart(*server);
        EXPECT_TRUE(server->Start());
    }
    ~TestServer() {
        server->Stop();
        engine::log::SetConsole(true);
    }
    int port() const { return server->Port(); }
};

// The envelope of the next "res" that answers a request, skipping other events
// and the "config" every session is told when it joins; nullopt on a close, a
// time-out or a "res" that does not open.
inline std::optional<engine::Json> NextAnswer(
    WireClient& client, const protocol::EnvelopeCodec& codec,
    std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    for (int i = 0; i < 10; ++i) {
        auto event = client.NextEvent(timeout);
        if (!event) return std::nullopt;
        if (event->name != "res") continue;
        auto envelope = codec.Open(event->argument);
        if (envelope && (*envelope)["en"] == "config") continue;
        return envelope;
    }
    return std::nullopt;
}

}  // namespace testing_support
