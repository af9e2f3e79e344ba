// The real socket.io client against a small local server, plain and TLS.
#include <gtest/gtest.h>

#include "engine/Log.h"
#include "net/MainQueue.h"
#include "net/SocketIOClient.h"
#include "net/TestSocketServer.h"

namespace {

using nettest::TestSocketServer;

// One delivered event. The order in `seen` is the order in which the handlers ran, which is why
// tests may read `seen.back()` as the latest event.
struct Seen {
    std::string name;
    engine::Json argument;
};

// The client hands its events to `queue` through the poster, so a handler runs when the test runs
// the queue, in WaitSeen or RunPending. A check on `seen` without such a run before it tells
// nothing about events still queued.
class SocketClientTest : public ::testing::Test {
  protected:
    // Returns a client that is set up but not connected, so that a test can log, emit or count
    // before it calls Connect. The handlers are in place before SetUpWS, so no event can come
    // before there is something to record it.
    std::unique_ptr<net::SocketIOClient> MakeClient(net::SocketClientOptions options,
                                                    const std::string& url) {
        auto client = std::make_unique<net::SocketIOClient>(std::move(options), queue.Poster());
        for (const char* name : {"open", "close", "error", "res", "pong"}) {
            // `name` is copied as a pointer to a string literal, which outlives the loop. `this`
            // is held too, so a client must not outlive the fixture; the tests keep theirs in
            // local variables.
            client->On(name, [this, name](const engine::Json& argument) {
                seen.push_back({name, argument});
            });
        }
        client->SetAddress(url);
        client->SetUpWS();
        return client;
    }

    // Counts since the last `seen.clear()`, not since the last wait. The comparison adds 0 or 1
    // for each event.
    int CountSeen(const std::string& name) const {
        int n = 0;
        for (const Seen& s : seen) n += s.name == name;
        return n;
    }
    // Returns at once when enough events have already been recorded. After a reconnect a test must
    // therefore ask for two "open" events, because the first one still counts.
    bool WaitSeen(const std::string& name, int times = 1) {
        return queue.RunUntil([&] { return CountSeen(name) >= times; });
    }
    // Gives the text of the first "error" recorded, or an empty text when there was none, so a
    // failed check can still print it.
    std::string ErrorText() const {
        for (const Seen& s : seen) {
            if (s.name == "error") return s.argument.get<std::string>();
        }
        return "";
    }

    static TestSocketServer::Options Plain() { return {}; }
    static net::SocketClientOptions LoopbackAllowed() {
        net::SocketClientOptions o;
        o.allowPlainLoopback = true;
        return o;
    }

    nettest::MainQueue queue;
    std::vector<Seen> seen;
};

TEST_F(SocketClientTest, PlainLoopbackConnectsAndExchangesEvents) {
    TestSocketServer server(Plain());
    auto client = MakeClient(LoopbackAllowed(), server.Url());
    client->Connect();
    ASSERT_TRUE(WaitSeen("open"));
    // The number in the id goes up with each connection to the server: a later test reconnects and
    // reads "nsp-2".
    EXPECT_EQ(client->Sid(), "nsp-1");
    EXPECT_EQ(client->phase(), net::SocketIOClient::Phase::Open);

    client->Emit("req", {{"data", "QUJD"}});
    ASSERT_TRUE(WaitSeen("res"));
    EXPECT_EQ(seen.back().argument["data"], "QUJD");
    client->Emit("ping", engine::Json());
    ASSERT_TRUE(WaitSeen("pong"));
    // A null argument is still sent, as `null` in second place. The leading 42 is a socket.io
    // event inside an engine.io message, so this application event called "ping" is not the
    // protocol's own ping, which is a bare "2".
    EXPECT_EQ(server.Count(R"(42["ping",null])"), 1);
    EXPECT_EQ(CountSeen("close"), 0);
}

TEST_F(SocketClientTest, PlainWebSocketNeedsTheSettingAndThisMachine) {
    TestSocketServer server(Plain());
    struct Case {
        std::string url;
        bool allowed;
    };
    // The first two rows name this machine but lack the setting. The third has the setting but
    // names another machine, and the last cannot be read as an address at all.
    const Case cases[] = {
        {server.Url(), false},
        {server.Url("localhost"), false},
        {"ws://10.1.2.3:" + std::to_string(server.port()) + "/socket.io/", true},
        {"not an address", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // The fixture lives through all the rows, so without this the "close" of one row would end
        // the wait of the next at once.
        seen.clear();
        engine::log::Capture log;
        net::SocketClientOptions options;
        options.allowPlainLoopback = c.allowed;
        auto client = MakeClient(options, c.url);
        client->Connect();
        // "error" comes before "close", so once "close" is here the count of errors is final.
        ASSERT_TRUE(WaitSeen("close"));
        EXPECT_EQ(CountSeen("error"), 1);
        EXPECT_EQ(CountSeen("open"), 0);
        EXPECT_TRUE(log.Contains("socket:"));
    }
    // A refusal after connecting would also give "error" and "close". The count of zero shows that
    // the client refused before it reached the server.
    EXPECT_EQ(server.accepted(), 0);
}

TEST_F(SocketClientTest, TlsWithTheExtraCaConnects) {
    TestSocketServer::Options o;
    o.tls = true;
    o.certs = nettest::MakeTestCertificates();
    TestSocketServer server(o);
    // allowPlainLoopback stays unset, since a TLS address does not need it.
    net::SocketClientOptions options;
    options.extraCaFile = nettest::WriteTempFile("ca.pem", o.certs.caPem);
    // The certificate has to match both an IP address and a DNS name, which are checked against
    // different kinds of entries in it.
    for (const std::string host : {"127.0.0.1", "localhost"}) {
        SCOPED_TRACE(host);
        seen.clear();
        auto client = MakeClient(options, server.Url(host));
        client->Connect();
        ASSERT_TRUE(WaitSeen("open"));
        client->Emit("req", {{"data", "secure"}});
        ASSERT_TRUE(WaitSeen("res"));
        EXPECT_EQ(seen.back().argument["data"], "secure");
    }
}

TEST_F(SocketClientTest, CertificateThatDoesNotVerifyIsRefused) {
    auto certs = nettest::MakeTestCertificates();
    auto otherCa = nettest::MakeTestCertificates();
    auto wrongHost = nettest::MakeTestCertificates("DNS:game.example.com");
    struct Case {
        const char* what;
        nettest::TestCertificates serverCerts;
        std::string trustedCa;  // "" = system roots only
    };
    // Each row breaks one thing: no extra CA is given, the CA given did not sign the certificate,
    // or the CA is right but the certificate is for a host other than the one dialled.
    const Case cases[] = {
        {"unknown CA", certs, ""},
        {"another CA", certs, otherCa.caPem},
        {"wrong host name", wrongHost, wrongHost.caPem},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        seen.clear();
        TestSocketServer::Options o;
        o.tls = true;
        o.certs = c.serverCerts;
        TestSocketServer server(o);
        net::SocketClientOptions options;
        if (!c.trustedCa.empty())
            options.extraCaFile = nettest::WriteTempFile("other.pem", c.trustedCa);
        engine::log::Capture log;
        auto client = MakeClient(options, server.Url());
        client->Connect();
        ASSERT_TRUE(WaitSeen("close"));
        EXPECT_EQ(CountSeen("open"), 0);
        EXPECT_NE(ErrorText().find("did not verify"), std::string::npos) << ErrorText();
        EXPECT_TRUE(log.Contains("did not verify"));
    }
}

TEST_F(SocketClientTest, EventEmittedWhileNotConnectedIsDroppedNotBuffered) {
    TestSocketServer server(Plain());
    auto client = MakeClient(LoopbackAllowed(), server.Url());
    // The capture starts before the first Emit, because the message about the dropped event is
    // written during that call.
    engine::log::Capture log;
    client->Emit("req", {{"data", "early"}});
    EXPECT_TRUE(log.Contains("\"req\" not sent, not connected (dropped)"));
    client->Connect();
    // Connect has been called but "open" has not been delivered, so this covers the second way of
    // being not connected.
    client->Emit("req", {{"data", "while connecting"}});
    ASSERT_TRUE(WaitSeen("open"));
    client->Emit("req", {{"data", "late"}});
    ASSERT_TRUE(WaitSeen("res"));
    ASSERT_TRUE(server.WaitFor(R"(42["req",{"data":"late"}])"));
    // Frames keep their order on one connection. Once the "late" frame has arrived, a buffered
    // earlier one would have arrived before it and be in this list.
    for (const std::string& frame : server.Received()) {
        EXPECT_EQ(frame.find("early"), std::string::npos);
        EXPECT_EQ(frame.find("while connecting"), std::string::npos);
    }
    ASSERT_EQ(CountSeen("res"), 1);
    EXPECT_EQ(seen.back().argument["data"], "late");
}

TEST_F(SocketClientTest, AnswersServerPingsAndStaysConnected) {
    TestSocketServer::Options o;
    // The client may wait 50 + 200 = 250 ms for a ping. Ten answered pings take about 500 ms, so a
    // client that ignored them as signs of life would have closed by then.
    o.pingIntervalMs = 50;
    o.pingTimeoutMs = 200;
    o.sendPings = true;
    TestSocketServer server(o);
    auto client = MakeClient(LoopbackAllowed(), server.Url());
    client->Connect();
    ASSERT_TRUE(WaitSeen("open"));
    // Several ping rounds, each longer in total than the time a silent server gets.
    ASSERT_TRUE(server.WaitFor("3", 10));
    // WaitFor watches the server and not the queue. A "close" could be waiting there, and it has
    // to run before the count of zero means anything.
    queue.RunPending();
    EXPECT_EQ(CountSeen("close"), 0);
    client->Emit("req", {{"data", "still here"}});
    ASSERT_TRUE(WaitSeen("res"));
}

TEST_F(SocketClientTest, ServerThatStopsPingingIsTakenAsGone) {
    TestSocketServer::Options o;
    // With no pings sent, the client gives up after about 50 + 50 = 100 ms.
    o.pingIntervalMs = 50;
    o.pingTimeoutMs = 50;
    TestSocketServer server(o);
    auto client = MakeClient(LoopbackAllowed(), server.Url());
    client->Connect();
    ASSERT_TRUE(WaitSeen("open"));
    ASSERT_TRUE(WaitSeen("close"));
    // A silent server is reported by "close" alone, with the reason as its argument.
    EXPECT_EQ(CountSeen("error"), 0);
    EXPECT_EQ(seen.back().argument, "ping timeout");
}

TEST_F(SocketClientTest, CloseLeavesThenReportsCloseAndConnectStartsAgain) {
    TestSocketServer server(Plain());
    auto client = MakeClient(LoopbackAllowed(), server.Url());
    client->Connect();
    ASSERT_TRUE(WaitSeen("open"));
    client->Connect();  // already connected: nothing happens
    client->Close();
    ASSERT_TRUE(WaitSeen("close"));
    EXPECT_EQ(CountSeen("error"), 0);
    // "41" leaves the socket.io namespace and the "1" below closes the engine.io connection, so
    // the server is told at both levels.
    ASSERT_TRUE(server.WaitFor("41"));
    ASSERT_TRUE(server.WaitFor("1"));
    client->Connect();
    ASSERT_TRUE(WaitSeen("open", 2));
    // Two connections for three calls of Connect: the call made while already open did not reach
    // the server.
    EXPECT_EQ(server.accepted(), 2);
    EXPECT_EQ(client->Sid(), "nsp-2");
    client->ClearSid();
    EXPECT_EQ(client->Sid(), "");
}

TEST_F(SocketClientTest, LostConnectionAndRefusedConnectionReportErrorThenClose) {
    // Held by pointer so that the server can be destroyed while the client lives on. Its address
    // is copied first for the same reason.
    auto server = std::make_unique<TestSocketServer>(Plain());
    std::string url = server->Url();
    auto client = MakeClient(LoopbackAllowed(), url);
    client->Connect();
    ASSERT_TRUE(WaitSeen("open"));
    server->DropAll();
    ASSERT_TRUE(WaitSeen("close"));
    server.reset();  // nobody listens on the port any more
    seen.clear();
    client->Connect();
    ASSERT_TRUE(WaitSeen("close"));
    // The exact size matters as much as the order: a refused connection gives one "error", then
    // one "close", and nothing else.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].name, "error");
    EXPECT_EQ(seen[1].name, "close");
}

TEST_F(SocketClientTest, ServerThatNeverOpensTimesOut) {
    TestSocketServer::Options o;
    // The server takes the connection but never sends the engine.io open packet, so only the
    // client's own limit of 0.2 seconds can end the wait.
    o.sendOpen = false;
    TestSocketServer server(o);
    net::SocketClientOptions options = LoopbackAllowed();
    options.connectSeconds = 0.2;
    auto client = MakeClient(options, server.Url());
    client->Connect();
    ASSERT_TRUE(WaitSeen("close", 1));
    EXPECT_EQ(CountSeen("open"), 0);
    EXPECT_EQ(CountSeen("error"), 1);
}

TEST_F(SocketClientTest, BadFramesAreDroppedAndTheConnectionStays) {
    TestSocketServer server(Plain());
    auto client = MakeClient(LoopbackAllowed(), server.Url());
    client->Connect();
    ASSERT_TRUE(WaitSeen("open"));
    engine::log::Capture log;
    // In order: an event whose payload is not JSON, an unknown packet type, a packet type that is
    // not a plain text event, and an event cut short. Two of them name "res", so a handler called
    // by mistake would raise the count checked below.
    for (const char* bad : {"42garbage", "x", "45[\"res\"]", "42[\"res\""}) server.SendToAll(bad);
    client->Emit("req", {{"data", "after"}});
    ASSERT_TRUE(WaitSeen("res"));
    EXPECT_EQ(CountSeen("res"), 1);
    EXPECT_EQ(seen.back().argument["data"], "after");
    EXPECT_EQ(CountSeen("close"), 0);
    EXPECT_TRUE(log.Contains("frame dropped"));
}

TEST_F(SocketClientTest, DeeplyNestedFramesAreDroppedAndTheConnectionStays) {
    TestSocketServer server(Plain());
    auto client = MakeClient(LoopbackAllowed(), server.Url());
    client->Connect();
    ASSERT_TRUE(WaitSeen("open"));
    engine::log::Capture log;
    // Builds 100000 objects inside one another. A reader that calls itself once for each level
    // could use up the stack on input like this, so the depth has to be limited before or during
    // parsing.
    std::string objects;
    for (int i = 0; i < 100000; ++i) objects += "{\"a\":";
    objects += "1" + std::string(100000, '}');
    server.SendToAll("42[\"res\"," + std::string(150000, '[') + std::string(150000, ']') + "]");
    server.SendToAll("42[\"res\",{\"data\":" + objects + "}]");
    // The brackets are never closed, so the depth must be noticed on the way in and not only once
    // a whole value has been read.
    server.SendToAll("42" + std::string(150000, '['));
    client->Emit("req", {{"data", "after"}});
    ASSERT_TRUE(WaitSeen("res"));
    EXPECT_EQ(CountSeen("res"), 1);
    EXPECT_EQ(seen.back().argument["data"], "after");
    EXPECT_EQ(CountSeen("close"), 0);
    EXPECT_TRUE(log.Contains("frame dropped (socket.io payload nests too deep)"));
}

TEST_F(SocketClientTest, FrameLongerThanTheMaximumIsRefused) {
    TestSocketServer server(Plain());
    net::SocketClientOptions options = LoopbackAllowed();
    options.maxPayload = 200;
    auto client = MakeClient(options, server.Url());
    client->Connect();
    ASSERT_TRUE(WaitSeen("open"));
    // Builds a frame of exactly `size` characters. The head has 18 and the tail 3, so 200 gives
    // 179 letters of filling. A size under 21 would wrap round in the unsigned subtraction.
    auto frameOf = [](size_t size) {
        std::string head = "42[\"res\",{\"data\":\"";
        std::string tail = "\"}]";
        return head + std::string(size - head.size() - tail.size(), 'a') + tail;
    };
    engine::log::Capture log;
    // Exactly the maximum still passes.
    server.SendToAll(frameOf(200));
    server.SendToAll(frameOf(300));  // dropped, the connection stays
    server.SendToAll(frameOf(150));
    ASSERT_TRUE(WaitSeen("res", 2));
    // The argument is the frame without `42["res",` (9 characters) and the last `]` (1), hence 200
    // - 10. The sizes 190 and 140 show that the frame of 300 was the one left out.
    EXPECT_EQ(engine::json::Print(seen[seen.size() - 2].argument).size(), 200u - 10u);
    EXPECT_EQ(engine::json::Print(seen.back().argument).size(), 150u - 10u);
    EXPECT_TRUE(log.Contains("longer than the agreed maximum"));
    server.SendToAll(frameOf(1000));  // far too long: the connection ends
    ASSERT_TRUE(WaitSeen("close"));
    EXPECT_EQ(CountSeen("res"), 2);
}

TEST_F(SocketClientTest, DestroyingTheClientDropsQueuedEvents) {
    TestSocketServer server(Plain());
    auto client = MakeClient(LoopbackAllowed(), server.Url());
    client->Connect();
    // Waits on the server's side, so the queue is not run and whatever the client has posted stays
    // in it.
    ASSERT_TRUE(server.WaitFor("40"));
    client.reset();
    // The handlers were registered with a client that is gone; running the queue now must not call
    // them.
    queue.RunPending();
    EXPECT_EQ(CountSeen("open"), 0);
}

}  // namespace
