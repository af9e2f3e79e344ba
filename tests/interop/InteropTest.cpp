// Our wire pieces and tt-server against the official Node socket.io packages
// and Node's crypto. Skipped when Node or the packages are not installed.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "NodeProcess.h"
#include "TempDir.h"
#include "WireClient.h"
#include "engine/Log.h"
#include "protocol/AesCipher.h"
#include "protocol/Envelope.h"
#include "server/GameServer.h"

namespace {

using engine::Json;
using testing_support::NodeProcess;
using testing_support::TempDir;
using testing_support::WireClient;

// 32 characters of key and 16 of IV, the same sizes the cipher test demands of the development
// settings. The in-process server, the Node scripts and our codec must all be given this one pair,
// or nothing they exchange can be opened.
const std::string kKey = "k3y-for-tests-only-0123456789abc";
const std::string kIv = "iv-tests-only-16";

// This has to be a macro because GTEST_SKIP returns from the function it stands in. Inside a
// helper function it would leave only the helper, and the test body would run on without Node. The
// do/while shape makes it a single statement that takes a semicolon.
#define SKIP_WITHOUT_NODE()                                   \
    do {                                                      \
        std::string missing = testing_support::NodeMissing(); \
        if (!missing.empty()) GTEST_SKIP() << missing;        \
    } while (false)

// The key pair of the development settings file, so that the file's values are
// checked too.
std::pair<std::string, std::string> DevKeys() {
    std::ifstream in(std::string(TT_SOURCE_DIR) + "/server/settings.dev.json");
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions switched off, an absent or malformed file parses to a discarded value, which
    // is not an object. The caller then gets two empty strings instead of an exception.
    Json settings = Json::parse(text.str(), nullptr, false);
    if (!settings.is_object()) return {"", ""};
    return {settings.value("aes_key", ""), settings.value("aes_iv", "")};
}

TEST(Interop, EnvelopeCipherIsByteCompatibleWithNodeCrypto) {
    SKIP_WITHOUT_NODE();
    NodeProcess node("node_crypto.js", {});
    ASSERT_TRUE(node.running());
    auto [devKey, devIv] = DevKeys();
    // These sizes also catch the empty pair DevKeys() returns when it could not read the settings.
    ASSERT_EQ(devKey.size(), 32u);
    ASSERT_EQ(devIv.size(), 16u);
    Json large = Json::object();
    // Two thousand rows with two-byte and three-byte UTF-8 characters give a text of many blocks,
    // in which characters fall across block borders.
    for (int i = 0; i < 2000; ++i)
        large["row" + std::to_string(i)] = "player \xC3\xA9\xE5\x8D\x93 " + std::to_string(i);
    // The plain texts cover a bare envelope, characters of two, three and four bytes, a long text,
    // exactly one 16-byte block and a single byte. The last two are the lengths at which a
    // difference in padding would show.
    const std::string plains[] = {
        engine::json::Print(protocol::MakeEnvelope("RLR")),
        engine::json::Print(protocol::MakeEnvelope(
            "MESSAGE", {{"msg", "Zo\xC3\xAB \xE5\x8D\x93\xE7\x90\x83 \xF0\x9F\x8F\x93"}})),
        engine::json::Print(protocol::MakeEnvelope("BETLISTR", large)),
        "0123456789abcdef",  // exactly one block
        "x",
    };
    for (const auto& [key, iv] : {std::pair{kKey, kIv}, std::pair{devKey, devIv}}) {
        for (const std::string& plain : plains) {
            // Key and IV are both fixed, so the same text has to give the same ciphertext on both
            // sides. That is why the outputs can be compared directly and not only by decrypting
            // them.
            auto ours = protocol::AesCipher::AESEncrypt(plain, key, iv);
            ASSERT_TRUE(ours.ok());
            // The script is driven in strict turns, one JSON request line and then one answer
            // line. A write without its read would pair every later answer with the wrong request.
            ASSERT_TRUE(node.WriteLine(engine::json::Print(
                Json{{"op", "encrypt"}, {"key", key}, {"iv", iv}, {"text", plain}})));
            auto theirs = node.ReadLine();
            ASSERT_TRUE(theirs);
            Json answer = Json::parse(*theirs);
            // The whole answer is the failure message, so an error reported by the script is seen
            // before its text is used.
            ASSERT_EQ(answer["ok"], true) << *theirs;
            // Only the first 40 bytes of the plain text go into the message, as the large envelope
            // would flood the log.
            EXPECT_EQ(answer["text"], ours.text) << plain.substr(0, 40);
            ASSERT_TRUE(node.WriteLine(engine::json::Print(
                Json{{"op", "decrypt"}, {"key", key}, {"iv", iv}, {"text", ours.text}})));
            auto back = node.ReadLine();
            ASSERT_TRUE(back);
            EXPECT_EQ(Json::parse(*back)["text"], plain);
            // The last direction: Node's ciphertext opened by our cipher. Together with the two
            // requests above, each side has encrypted and each side has decrypted the other's
            // output.
            EXPECT_EQ(
                protocol::AesCipher::AESDecrypt(answer["text"].get<std::string>(), key, iv).text,
                plain);
        }
    }
}

// A tt-server living as long as the test's scope. The folder is declared before the server, so it
// is destroyed after it and the server's data directory is still there while the server shuts
// down.
struct RunningServer {
    TempDir dir{"interop"};
    std::unique_ptr<server::GameServer> server;

    // Port 0 lets the system pick a free port, which the tests read back with Port(). With a ping
    // interval of 100 ms, the four heartbeats a client waits for take about 0.4 seconds.
    explicit RunningServer(bool plain) {
        engine::log::SetConsole(false);
        auto outcome = server::SettingsFromJson({{"aes_key", kKey},
                                                 {"aes_iv", kIv},
                                                 {"port", 0},
                                                 {"plain", plain},
                                                 {"threads", 2},
                                                 {"data_dir", dir / "data"},
                                                 {"ping_interval_ms", 100},
                                                 {"ping_timeout_ms", 300}});
        // ASSERT macros cannot be used in a constructor because they return, so a failure is
        // recorded here and construction goes on.
        EXPECT_TRUE(outcome.errors.empty());
        server = std::make_unique<server::GameServer>(outcome.settings);
        EXPECT_TRUE(server->Start());
    }
    ~RunningServer() {
        // The server is stopped before console logging comes back, which keeps its shutdown
        // messages out of the test output.
        server->Stop(std::chrono::milliseconds(500));
        engine::log::SetConsole(true);
    }
};

// Runs the client script to its end, waiting up to 30 seconds, and hands back its exit status and
// what it printed. The result is -1 when the process did not start, and the output is then left as
// it was; the tests expect 0 or 1, so -1 fails them.
int RunNodeClient(const std::vector<std::string>& args, std::string& output) {
    NodeProcess client("node_client.js", args);
    if (!client.running()) return -1;
    int status = client.Wait(std::chrono::seconds(30));
    output = client.output();
    return status;
}

TEST(Interop, NodeClientAgainstTtServerOverPlainWebSocket) {
    SKIP_WITHOUT_NODE();
    RunningServer r(true);
    std::string output;
    int status = RunNodeClient({"--url", "http://localhost:" + std::to_string(r.server->Port()),
                                "--key", kKey, "--iv", kIv, "--heartbeats", "4"},
                               output);
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("OK"), std::string::npos) << output;
}

TEST(Interop, NodeClientAgainstTtServerOverTls) {
    SKIP_WITHOUT_NODE();
    RunningServer r(false);
    std::string output;
    int status =
        RunNodeClient({"--url", "https://localhost:" + std::to_string(r.server->Port()), "--key",
                       kKey, "--iv", kIv, "--ca", r.server->CaFile(), "--heartbeats", "3"},
                      output);
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("OK"), std::string::npos) << output;
}

TEST(Interop, NodeClientRefusesTheServerWithoutItsCa) {
    SKIP_WITHOUT_NODE();
    RunningServer r(false);
    std::string output;
    int status = RunNodeClient({"--url", "https://localhost:" + std::to_string(r.server->Port()),
                                "--key", kKey, "--iv", kIv, "--timeout", "10000"},
                               output);
    // Status 1 together with the printed message shows that the client ran and failed to connect,
    // as opposed to the -1 of a client that never started.
    EXPECT_EQ(status, 1) << output;
    EXPECT_NE(output.find("connect error"), std::string::npos) << output;
}

TEST(Interop, OurProtocolAgainstTheNodeServer) {
    SKIP_WITHOUT_NODE();
    NodeProcess node("node_server.js", {"--key", kKey, "--iv", kIv, "--ping-interval", "100",
                                        "--ping-timeout", "300"});
    ASSERT_TRUE(node.running());
    auto line = node.ReadLine();
    // rfind with position 0 is a prefix test. The server prints its port first, and connecting
    // before that line has arrived would have no port to use.
    ASSERT_TRUE(line && line->rfind("PORT ", 0) == 0) << (line ? *line : "no output");
    // Skips the five characters of "PORT ", so "PORT 41234" gives 41234.
    int port = std::stoi(line->substr(5));
    protocol::EnvelopeCodec codec(kKey, kIv);

    WireClient client(port);
    std::string error;
    ASSERT_TRUE(client.Connect(&error)) << error;
    const auto& open = client.protocol().handshake();
    EXPECT_FALSE(open.sid.empty());
    EXPECT_TRUE(open.upgrades.empty());
    // The two ping values are those passed to the script above, while the payload limit is not
    // among its arguments and comes from the server's side.
    EXPECT_EQ(open.pingInterval, 100);
    EXPECT_EQ(open.pingTimeout, 300);
    EXPECT_EQ(open.maxPayload, 1000000);
    EXPECT_FALSE(client.protocol().sid().empty());

    Json data = {{"name", "Zo\xC3\xAB \xE5\x8D\x93\xE7\x90\x83"}, {"n", 3}};
    ASSERT_TRUE(client.Emit("req", *codec.Seal(protocol::MakeEnvelope("RLR", data))));
    auto res = client.NextEvent();
    ASSERT_TRUE(res);
    ASSERT_EQ(res->name, "res");
    auto envelope = codec.Open(res->argument);
    ASSERT_TRUE(envelope);
    // The Node server answers under the request's name with an "R" added, here "RLR" to "RLRR",
    // and returns the data it decrypted under "echo".
    EXPECT_EQ((*envelope)["en"], "RLRR");
    EXPECT_EQ((*envelope)["data"]["echo"], data);

    // This is an application event named "ping", separate from the transport heartbeats that
    // AnswerPings() deals with below.
    ASSERT_TRUE(client.Emit("ping", nullptr));
    auto pong = client.NextEvent();
    ASSERT_TRUE(pong);
    EXPECT_EQ(pong->name, "pong");

    // Several heartbeats of the official server, each answered by our side.
    ASSERT_TRUE(client.AnswerPings(4));
    EXPECT_FALSE(client.closed());

    ASSERT_TRUE(client.Emit("chat", protocol::MakeEnvelope("SM", {{"msg", "hi"}})));
    auto seen = client.NextEvent();
    ASSERT_TRUE(seen);
    // The chat envelope goes out unsealed, but the answer comes back sealed and carries the whole
    // envelope as its data, hence the name is found under "data".
    EXPECT_EQ((*codec.Open(seen->argument))["data"]["en"], "SM");

    ASSERT_TRUE(client.Emit("req", *codec.Seal(protocol::MakeEnvelope("CLOSE_ME"))));
    EXPECT_TRUE(client.WaitClosed());
    // "41" is an Engine.IO message (4) holding a Socket.IO disconnect (1), so the server ended the
    // session by protocol and did not just drop the connection.
    EXPECT_EQ(client.lastFrame(), "41");
}

TEST(Interop, TheNodeServerRefusesAnotherNamespaceAsOursDoes) {
    SKIP_WITHOUT_NODE();
    NodeProcess node("node_server.js", {"--key", kKey, "--iv", kIv});
    auto line = node.ReadLine();
    ASSERT_TRUE(line && line->rfind("PORT ", 0) == 0);
    WireClient client(std::stoi(line->substr(5)));
    ASSERT_TRUE(client.Connect());
    // An Engine.IO message (4) with a Socket.IO connect (0) for the namespace "/admin", sent raw
    // because the client has already joined the default namespace.
    ASSERT_TRUE(client.SendRaw("40/admin,"));
    // Official server: 44/admin,{"message":"Invalid namespace"}, the same frame our server sends.
    std::optional<std::string> frame;
    // A heartbeat "2" may arrive before the answer and is passed over. Five seconds without a
    // frame end the loop with an empty optional, which the comparison below reports as "nothing".
    do frame = client.NextFrame(std::chrono::seconds(5));
    while (frame && *frame == "2");
    EXPECT_EQ(frame.value_or("nothing"), R"(44/admin,{"message":"Invalid namespace"})");
}

}  // namespace
