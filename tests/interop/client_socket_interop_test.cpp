// Our socket.io client against the official Node socket.io server, which
// decrypts and encrypts with Node's own crypto. Skipped when Node or the
// socket.io package is missing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "net/ChildProcess.h"
#include "net/MainQueue.h"
#include "net/SocketIOClient.h"
#include "net/TestCertificates.h"
#include "protocol/Envelope.h"

namespace {

// 32 characters of key and 16 of IV. The fixture gives the pair both to the Node server in its
// options and to the codec that opens the answers.
constexpr const char* kKey = "Interop-Key-0123456789abcdefABCD";
constexpr const char* kIv = "Interop-IV-01234";

// Accepts the package either in the interop folder or in a folder listed in NODE_PATH. It does not
// look for the node executable itself; without that, StartNode() returns false and the test fails.
bool HasSocketIo() {
    namespace fs = std::filesystem;
    if (fs::exists(fs::path(TT_SOURCE_DIR) / "tests/interop/node_modules/socket.io")) return true;
    if (const char* nodePath = std::getenv("NODE_PATH")) {
        std::stringstream paths(nodePath);
        std::string dir;
        while (std::getline(paths, dir, ':')) {
            // Empty entries are skipped, since they would turn into the relative path "socket.io"
            // and be looked up in the current directory.
            if (!dir.empty() && fs::exists(fs::path(dir) / "socket.io")) return true;
        }
    }
    return false;
}

// One event as the client delivered it. The fixture keeps them in order of arrival, and the tests
// both count them and read their arguments.
struct Seen {
    std::string name;
    engine::Json argument;
};

// Runs the echo server as a child process and the client in this process. Events reach the
// client's handlers through the main queue, which moves only while a test waits on it, and the
// handlers add them to the list that WaitFor() and Responses() read. StartNode() must come before
// Connect(), which needs the port.
class ClientInteropTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A skip raised in SetUp() also keeps the test body from running.
        if (!HasSocketIo())
            GTEST_SKIP() << "the socket.io package is not installed (scripts/setup)";
    }

    // Starts the Node server; false when it did not come up.
    bool StartNode(const engine::Json& extra = engine::Json::object()) {
        engine::Json options = {
            {"key", kKey}, {"iv", kIv}, {"pingInterval", 200}, {"pingTimeout", 400}};
        // Values in extra replace defaults of the same name and add the others, which is how the
        // TLS test passes its certificate files.
        for (auto& [name, value] : extra.items()) options[name] = value;
        std::string script = std::string(TT_SOURCE_DIR) + "/tests/interop/client_echo_server.js";
        if (!node.Start("node", {script, engine::json::Print(options)})) return false;
        std::string line = node.WaitForLine("listening ");
        if (line.empty()) return false;
        // Skips the ten characters of "listening ", so a line ending in "listening 41234" gives
        // 41234.
        port = std::stoi(line.substr(line.find("listening ") + 10));
        return port > 0;
    }

    // Makes a client that is already connecting; the caller still has to wait for "open". The
    // handlers hold a pointer to the fixture, so the client must not outlive it. As a local of the
    // test body, it is destroyed first.
    std::unique_ptr<net::SocketIOClient> Connect(bool tls, const std::string& caFile = "") {
        net::SocketClientOptions options;
        options.allowPlainLoopback = true;
        options.extraCaFile = caFile;
        auto client = std::make_unique<net::SocketIOClient>(options, queue.Poster());
        // The handlers are attached before Connect(), so that not even the first "open" can be
        // missed.
        for (const char* name : {"open", "close", "error", "res", "pong"}) {
            client->On(name, [this, name](const engine::Json& a) { seen.push_back({name, a}); });
        }
        client->SetAddress(std::string(tls ? "wss" : "ws") + "://127.0.0.1:" +
                           std::to_string(port) + "/socket.io/?EIO=4&transport=websocket");
        client->SetUpWS();
        client->Connect();
        return client;
    }

    // Counts since the start of the test, not since this call. To see a second "open" or "pong"
    // the caller has to ask for 2, as the first is still in the list.
    bool WaitFor(const std::string& name, size_t count = 1) {
        return queue.RunUntil([&] {
            node.Drain();
            size_t n = 0;
            for (const Seen& s : seen) n += s.name == name;
            return n >= count;
        });
    }

    // The envelopes received as "res", opened with our codec.
    std::vector<engine::Json> Responses() const {
        std::vector<engine::Json> out;
        for (const Seen& s : seen) {
            if (s.name != "res") continue;
            auto envelope = codec.Open(s.argument);
            // An answer that does not open fails the test and is left out, so the result can be
            // shorter than the number of "res" events.
            EXPECT_TRUE(envelope.has_value());
            if (envelope) out.push_back(*envelope);
        }
        return out;
    }

    nettest::ChildProcess node;
    int port = 0;
    nettest::MainQueue queue;
    std::vector<Seen> seen;
    protocol::EnvelopeCodec codec{kKey, kIv};
};

TEST_F(ClientInteropTest, EnvelopesRoundTripThroughNodeCrypto) {
    ASSERT_TRUE(StartNode()) << node.output();
    auto client = Connect(false);
    ASSERT_TRUE(WaitFor("open")) << node.output();

    // The cases cover non-ASCII text, empty data, a blob of 200,002 bytes (the "ü" takes two), and
    // a key beside "en" and "data". The speed 12.5 has an exact binary form, so it survives
    // printing and parsing unchanged.
    const engine::Json envelopes[] = {
        {{"en", "BETLIST"}, {"data", {{"UserId", "u-1"}, {"det", "android"}, {"n", 3}}}},
        {{"en", "CHATMSG"}, {"data", {{"msg", "héllo wörld ✓ 日本語 🏓"}}}},
        {{"en", "EMPTY"}, {"data", engine::Json::object()}},
        {{"en", "LARGE"}, {"data", {{"blob", std::string(200000, 'x') + "ü"}}}},
        {{"en", "CLR"}, {"data", {{"pos", "(1.5, 2.1, -0.3)"}, {"speed", 12.5f}}}, {"extra", true}},
    };
    // All five are sent before any answer is awaited, and the loop below matches answers to
    // requests by position, so the order has to hold in both directions.
    for (const engine::Json& envelope : envelopes) {
        auto sealed = codec.Seal(envelope);
        ASSERT_TRUE(sealed.has_value());
        client->Emit("req", *sealed);
    }
    ASSERT_TRUE(WaitFor("res", std::size(envelopes))) << node.output();
    std::vector<engine::Json> answers = Responses();
    ASSERT_EQ(answers.size(), std::size(envelopes));
    for (size_t i = 0; i < answers.size(); ++i) {
        SCOPED_TRACE(envelopes[i]["en"].get<std::string>());
        // The server adds an "R" to the request's name: "BETLIST" comes back as "BETLISTR".
        EXPECT_EQ(answers[i]["en"], envelopes[i]["en"].get<std::string>() + "R");
        // Node decrypted exactly the bytes we printed, and its answer decrypts here.
        EXPECT_EQ(answers[i]["data"]["plain"], engine::json::Print(envelopes[i]));
        EXPECT_EQ(answers[i]["data"]["echo"], envelopes[i]["data"]);
    }
}

TEST_F(ClientInteropTest, PingPongChatAndTransportHeartbeats) {
    ASSERT_TRUE(StartNode());
    auto client = Connect(false);
    ASSERT_TRUE(WaitFor("open"));
    // An application event with a null argument, not a transport heartbeat.
    client->Emit("ping", engine::Json());
    ASSERT_TRUE(WaitFor("pong"));
    engine::Json chat = {{"en", "CHAT"}, {"data", {{"to", "u-2"}, {"msg", "ça va?"}}}};
    // Sent unsealed, whereas the server's answers to it come back as sealed "res" events that
    // Responses() can open.
    client->Emit("chat", chat);
    // Five transport pings answered (about a second at 200 ms), and still connected.
    ASSERT_TRUE(queue.RunUntil([&] {
        node.Drain();
        for (const engine::Json& e : Responses()) {
            if (e["en"] == "HEARTBEATS") return true;
        }
        return false;
    })) << node.output();
    std::vector<engine::Json> answers = Responses();
    // The wait above ended on HEARTBEATS, and CHAT_SEEN must have come before it, which makes at
    // least two answers.
    ASSERT_GE(answers.size(), 2u);
    EXPECT_EQ(answers[0]["en"], "CHAT_SEEN");
    EXPECT_EQ(answers[0]["data"], chat);
    for (const Seen& s : seen) EXPECT_NE(s.name, "close");
    client->Emit("ping", engine::Json());
    // The first "pong" is still in the list, so the new one is the second.
    ASSERT_TRUE(WaitFor("pong", 2));
}

TEST_F(ClientInteropTest, ConnectsOverTlsWithTheExtraCa) {
    auto certs = nettest::MakeTestCertificates();
    std::string certFile = nettest::WriteTempFile("interop-cert.pem", certs.serverCertPem);
    std::string keyFile = nettest::WriteTempFile("interop-key.pem", certs.serverKeyPem);
    std::string caFile = nettest::WriteTempFile("interop-ca.pem", certs.caPem);
    // The server gets its certificate and key, the client only the CA that signed the certificate.
    ASSERT_TRUE(StartNode({{"cert", certFile}, {"keyFile", keyFile}})) << node.output();
    auto client = Connect(true, caFile);
    ASSERT_TRUE(WaitFor("open")) << node.output();
    client->Emit("req", *codec.Seal(protocol::MakeEnvelope("SECURE")));
    ASSERT_TRUE(WaitFor("res"));
    // at() throws on an empty list, so an answer that could not be opened ends the test instead of
    // reading past the end.
    EXPECT_EQ(Responses().at(0)["en"], "SECURER");
}

TEST_F(ClientInteropTest, ClientCloseEndsTheNodeSession) {
    ASSERT_TRUE(StartNode());
    auto client = Connect(false);
    ASSERT_TRUE(WaitFor("open"));
    client->Close();
    ASSERT_TRUE(WaitFor("close"));
    // A close asked for by the client is reported as "close" alone, with no "error" beside it.
    for (const Seen& s : seen) EXPECT_NE(s.name, "error");
    // The same client object is used again with its address and handlers kept, so its second
    // "open" lands in the same list.
    client->Connect();
    ASSERT_TRUE(WaitFor("open", 2));
}

}  // namespace
