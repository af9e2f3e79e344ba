// Frames an attacker can send before or after the join, over plain and TLS:
// each closes only the connection that sent it, and a bystander keeps getting
// its answers from the same server.

#include <gtest/gtest.h>

#include "TestServer.h"
#include "engine/Log.h"
#include "protocol/Envelope.h"
#include "server/GameServer.h"

namespace {

using engine::Json;
using testing_support::WireClient;

std::string Nested(int levels, const std::string& open, const std::string& inner,
                   const std::string& close) {
    std::string out;
    out.reserve(levels * (open.size() + close.size()) + inner.size());
    for (int i = 0; i < levels; ++i) out += open;
    out += inner;
    for (int i = 0; i < levels; ++i) out += close;
    return out;
}

struct Hostile : testing_support::TestServer {
    explicit Hostile(bool plain) : TestServer(Json{{"plain", plain}}, {}, "hostile") {}

    WireClient::Options Options(bool plain, bool join) const {
        WireClient::Options options;
        if (!plain) options.caFile = server->CaFile();
        options.join = join;
        return options;
    }

    // One request and its "ERROR" answer: the server still serves this client.
    bool Answers(WireClient& client) const {
        if (!client.Emit("req", *codec.Seal(protocol::MakeEnvelope("NOPE")))) return false;
        auto answer = testing_support::NextAnswer(client, codec);
        return answer && (*answer)["en"] == "ERROR";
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
