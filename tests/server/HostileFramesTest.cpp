// Frames an attacker can send before or after the join, over plain and TLS:
// each closes only the connection that sent it, and a bystander keeps getting
// its answers from the same server.

#include <gtest/gtest.h>

#include "TempDir.h"
#include "WireClient.h"
#include "engine/Log.h"
#include "protocol/Envelope.h"
#include "server/GameServer.h"

namespace {

using engine::Json;
using testing_support::TempDir;
using testing_support::WireClient;

const std::string kKey = "k3y-for-tests-only-0123456789abc";
const std::string kIv = "iv-tests-only-16";

std::string Nested(int levels, const std::string& open, const std::string& inner,
                   const std::string& close) {
    std::string out;
    out.reserve(levels * (open.size() + close.size()) + inner.size());
    for (int i = 0; i < levels; ++i) out += open;
    out += inner;
    for (int i = 0; i < levels; ++i) out += close;
    return out;
}

struct Hostile {
    TempDir dir{"hostile"};
    engine::log::Capture capture;
    protocol::EnvelopeCodec codec{kKey, kIv};
    std::unique_ptr<server::GameServer> server;

    explicit Hostile(bool plain) {
        engine::log::SetConsole(false);
        Json values = {{"aes_key", kKey},
                       {"aes_iv", kIv},
                       {"port", 0},
                       {"plain", plain},
                       {"threads", 2},
                       {"data_dir", dir / "data"},
                       {"ping_interval_ms", 60000},
                       {"www_dir", std::string(TT_SOURCE_DIR) + "/server/www"}};
        auto outcome = server::SettingsFromJson(values);
        EXPECT_TRUE(outcome.errors.empty());
        server = std::make_unique<server::GameServer>(outcome.settings);
        EXPECT_TRUE(server->Start());
    }
    ~Hostile() {
        server->Stop();
        engine::log::SetConsole(true);
    }

    WireClient::Options Options(bool plain, bool join) const {
        WireClient::Options options;
        if (!plain) options.caFile = server->CaFile();
        options.join = join;
        return options;
    }

    // One request and its "ERROR" answer: the server still serves this client.
    bool Answers(WireClient& client) const {
        if (!client.Emit("req", *codec.Seal(protocol::MakeEnvelope("NOPE")))) return false;
        for (int i = 0; i < 10; ++i) {
            auto event = client.NextEvent();
            if (!event) return false;
            if (event->name != "res") continue;
            auto envelope = codec.Open(event->argument);
            if (envelope && (*envelope)["en"] == "config") continue;  // told on joining
            return envelope && (*envelope)["en"] == "ERROR";
        }
        return false;
    }
};

TEST(HostileFrames, DeepNestingClosesOnlyTheSenderOverPlainAndTls) {
    const std::string arrays = Nested(150000, "[", "", "]");
    const std::string objects = Nested(100000, R"({"a":)", "1", "}");
    for (bool plain : {true, false}) {
        SCOPED_TRACE(plain ? "plain" : "TLS");
        Hostile h(plain);
        // A "req" whose decrypted envelope nests 100,000 deep, in a frame that is not deep.
        std::string deepPlainText = R"({"en":"RLR","data":)" + Nested(100000, "[", "", "]") + "}";
        protocol::CipherResult sealed = h.codec.EncryptText(deepPlainText);
        ASSERT_TRUE(sealed.ok());
        const std::string frames[] = {
            R"(42["x",)" + arrays + "]",
            R"(42["x",)" + objects + "]",
            R"(42["req",{"data":)" + arrays + "}]",
            "42" + Nested(150000, "[", R"("req")", "]"),
            R"(42["req",{"data":")" + sealed.text + R"("}])",
        };
        WireClient bystander(h.server->Port(), h.Options(plain, true));
        std::string error;
        ASSERT_TRUE(bystander.Connect(&error)) << error;
        for (bool join : {false, true}) {
            for (const std::string& frame : frames) {
                SCOPED_TRACE((join ? "joined: " : "not joined: ") + frame.substr(0, 24));
                WireClient attacker(h.server->Port(), h.Options(plain, join));
                ASSERT_TRUE(attacker.Connect(&error)) << error;
                ASSERT_TRUE(attacker.SendRaw(frame));
                EXPECT_TRUE(attacker.WaitClosed());
                EXPECT_TRUE(h.Answers(bystander));
            }
        }
        EXPECT_TRUE(h.capture.Contains("nests too deep"));
    }
}

}  // namespace
