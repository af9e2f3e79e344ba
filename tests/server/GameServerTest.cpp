// The whole server in-process on a free loopback port, driven by real sockets.
// Waits are bounded reads of what the server sends; nothing sleeps.

#include <gtest/gtest.h>

#include <thread>

#include "TestServer.h"
#include "engine/Log.h"
#include "protocol/Envelope.h"
#include "server/GameServer.h"

namespace {

using engine::Json;
using testing_support::TempDir;
using testing_support::WireClient;

using testing_support::NextAnswer;
using testing_support::TestServerSettings;
using Running = testing_support::TestServer;

TEST(GameServer, AnswersAnEncryptedRequestAndThePing) {
    Running r;
    WireClient client(r.port());
    std::string error;
    ASSERT_TRUE(client.Connect(&error)) << error;
    EXPECT_FALSE(client.protocol().sid().empty());
    EXPECT_EQ(client.protocol().handshake().pingInterval, 60000);
    // "NOPE" is no known event code, so an ERROR that opens with the same codec shows the whole
    // round trip: the request was decrypted, looked up, and its answer sealed again.
    ASSERT_TRUE(client.Emit("req", *r.codec.Seal(protocol::MakeEnvelope("NOPE"))));
    auto response = NextAnswer(client, r.codec);
    ASSERT_TRUE(response);
    EXPECT_EQ((*response)["en"], "ERROR");
    ASSERT_TRUE(client.Emit("ping", nullptr));
    auto pong = client.NextEvent();
    ASSERT_TRUE(pong);
    EXPECT_EQ(pong->name, "pong");
}

TEST(GameServer, KeepsAClientThatAnswersHeartbeatsAndDropsOneThatDoesNot) {
    // With a ping after 40 ms and 150 ms to answer it, a silent client is due to be dropped after
    // about 190 ms. Five answered pings take about 200 ms, so the first client has outlived that
    // limit when it is checked.
    Running r(Json{{"ping_interval_ms", 40}, {"ping_timeout_ms", 150}});
    WireClient good(r.port());
    WireClient::Options silent;
    silent.answerPings = false;
    WireClient mute(r.port(), silent);
    ASSERT_TRUE(good.Connect());
    ASSERT_TRUE(good.AnswerPings(5));
    EXPECT_FALSE(good.closed());
    // This "ping" is an application event answered by a "pong" event, apart from the heartbeat. It
    // has to come before the wait on the mute client, since nobody reads for this one during that
    // wait.
    ASSERT_TRUE(good.Emit("ping", nullptr));
    auto pong = good.NextEvent();
    ASSERT_TRUE(pong);
    EXPECT_EQ(pong->name, "pong");
    // One client at a time reads here, so the silent one comes second.
    ASSERT_TRUE(mute.Connect());
    EXPECT_TRUE(mute.WaitClosed());
    // Confirms that the client really stayed silent, so the close above can be put down to missing
    // heartbeat answers.
    EXPECT_EQ(mute.pingsAnswered(), 0);
}

TEST(GameServer, BadInputClosesOnlyThatConnection) {
    Running r(Json{{"max_payload", 2048}});
    struct Case {
        std::string frame;
        bool binary;
    };
    // Each frame gets a fresh connection, because the one before it is closed. The "451-" frame
    // announces a binary event with one attachment; the last frame would be a well-formed event if
    // sent as text, so only its binary flag makes it bad.
    const Case cases[] = {
        {"not socket.io", false},
        {R"(451-["req",{"_placeholder":true,"num":0}])", false},
        {std::string(3000, 'x'), false},  // above max_payload
        {"42[\"req\",{}]", true},         // binary frame
    };
    // Connected before the bad clients and questioned only after them, so its answer at the end
    // shows that their closing did not touch it.
    WireClient bystander(r.port());
    ASSERT_TRUE(bystander.Connect());
    for (const auto& c : cases) {
        WireClient client(r.port());
        ASSERT_TRUE(client.Connect());
        client.SendRaw(c.frame, c.binary);
        EXPECT_TRUE(client.WaitClosed()) << c.frame.substr(0, 40);
    }
    // A "req" that does not decrypt is only dropped: the connection stays.
    WireClient sloppy(r.port());
    ASSERT_TRUE(sloppy.Connect());
    ASSERT_TRUE(sloppy.Emit("req", Json{{"data", "bm90IGVuY3J5cHRlZA=="}}));
    ASSERT_TRUE(sloppy.Emit("ping", nullptr));
    auto pong = sloppy.NextEvent();
    // At most one "res" is skipped. If the join brought its own and the bad request were answered
    // too, the second "res" would fail the name check below.
    if (pong && pong->name == "res") pong = sloppy.NextEvent();  // the "config" of the join
    ASSERT_TRUE(pong);
    EXPECT_EQ(pong->name, "pong");

    ASSERT_TRUE(bystander.Emit("req", *r.codec.Seal(protocol::MakeEnvelope("NOPE"))));
    auto response = NextAnswer(bystander, r.codec);
    ASSERT_TRUE(response);
    EXPECT_EQ((*response)["en"], "ERROR");
}

TEST(GameServer, GarbageBeforeTheUpgradeIsHarmless) {
    Running r;
    // Each target is wrong in one point only: the first asks for polling with the right protocol
    // version, the second for a WebSocket with version 3.
    for (const char* target :
         {"/socket.io/?EIO=4&transport=polling", "/socket.io/?EIO=3&transport=websocket"}) {
        auto answer = testing_support::HttpGet(r.port(), target);
        EXPECT_EQ(answer.status, 400) << target;
    }
    WireClient::Options wrongPath;
    wrongPath.path = "/elsewhere";
    WireClient lost(r.port(), wrongPath);
    EXPECT_FALSE(lost.Connect());
    WireClient::Options oldProtocol;
    oldProtocol.path = "/socket.io/?EIO=3&transport=websocket";
    WireClient old(r.port(), oldProtocol);
    EXPECT_FALSE(old.Connect());
    // After all the refusals an ordinary HTTP request must still work. The port comes back as a
    // JSON string, hence the comparison with text; a JSON number would not be equal.
    auto answer = testing_support::HttpGet(r.port(), "/chooseServer?det=android&v=1.5");
    ASSERT_EQ(answer.status, 200) << answer.error;
    EXPECT_EQ(Json::parse(answer.body)["port"], std::to_string(r.port()));
}

TEST(GameServer, RefusesConnectionsAboveTheLimit) {
    Running r(Json{{"max_connections", 1}});
    // Holds the only slot and must stay connected while the second client tries.
    WireClient first(r.port());
    ASSERT_TRUE(first.Connect());
    WireClient second(r.port());
    EXPECT_FALSE(second.Connect());
    // Stop runs on its own thread so that this one is free to read the first client until it
    // closes.
    std::thread stopping([&] { r.server->Stop(); });
    EXPECT_TRUE(first.WaitClosed());
    stopping.join();
    EXPECT_TRUE(r.capture.Contains("connection refused"));
}

TEST(GameServer, StopSaysGoodbyeToEverySession) {
    Running r;
    WireClient a(r.port()), b(r.port());
    ASSERT_TRUE(a.Connect());
    ASSERT_TRUE(b.Connect());
    // The clients answer the closing handshake while the server waits for them.
    std::thread stopping([&] { r.server->Stop(); });
    EXPECT_TRUE(a.WaitClosed());
    // "41" is an Engine.IO message (4) carrying a Socket.IO disconnect (1), so the session was
    // ended by the protocol before the socket closed.
    EXPECT_EQ(a.lastFrame(), "41");
    EXPECT_TRUE(b.WaitClosed());
    stopping.join();
    EXPECT_FALSE(r.server->Running());
    EXPECT_TRUE(r.capture.Contains("tt-server stopped"));
    EXPECT_FALSE(r.capture.Contains("did not close in time"));
}

TEST(GameServer, RefusesToStartWithoutUsableSettings) {
    TempDir dir("server");
    engine::log::Capture capture;
    // Switched back on in the last line of the test. The checks in between are EXPECTs, which
    // carry on after a failure, so that line is still reached; an ASSERT here could skip it.
    engine::log::SetConsole(false);
    auto settings = TestServerSettings(dir);
    settings.aesKey = "short";
    server::GameServer badKey(settings);
    EXPECT_FALSE(badKey.Start());
    auto open = TestServerSettings(dir);
    open.bindAddress = "0.0.0.0";
    server::GameServer notLoopback(open);
    EXPECT_FALSE(notLoopback.Start());
    // Start only reports false, so the log text is what tells the two refusals apart. Both are
    // looked up before the running server below is built, which has a capture of its own; the port
    // clash is looked up in that one.
    EXPECT_TRUE(capture.Contains("aes_key must be 32"));
    EXPECT_TRUE(capture.Contains("only allowed on a loopback address"));
    Running taken;
    // A database file of its own leaves the occupied port as the reason for the failure.
    auto same = TestServerSettings(dir, {{"port", taken.port()}, {"database", dir / "other.db"}});
    server::GameServer clash(same);
    EXPECT_FALSE(clash.Start());
    taken.server->Stop();
    EXPECT_TRUE(taken.capture.Contains("cannot listen"));
    engine::log::SetConsole(true);
}

TEST(GameServer, TlsWithTheDevelopmentCaAndRefusedWithoutIt) {
    Running r(Json{{"plain", false}});
    ASSERT_FALSE(r.server->CaFile().empty());
    WireClient::Options trusted;
    // The client gets the server's own CA file, as the development CA is not one it would
    // otherwise know.
    trusted.caFile = r.server->CaFile();
    WireClient client(r.port(), trusted);
    std::string error;
    ASSERT_TRUE(client.Connect(&error)) << error;
    ASSERT_TRUE(client.Emit("req", *r.codec.Seal(protocol::MakeEnvelope("NOPE"))));
    auto response = NextAnswer(client, r.codec);
    ASSERT_TRUE(response);
    EXPECT_EQ((*response)["en"], "ERROR");

    // The plain HTTP route shares the port with the WebSocket, so it must work over TLS with the
    // same CA as well.
    auto https =
        testing_support::HttpGet(r.port(), "/chooseServer?det=ios&v=2", r.server->CaFile());
    EXPECT_EQ(https.status, 200) << https.error;

    WireClient::Options untrusted;
    untrusted.caFile = "system";
    WireClient stranger(r.port(), untrusted);
    EXPECT_FALSE(stranger.Connect(&error));
    // Checks the reason and not just the failure: a refused or broken connection would also make
    // Connect return false.
    EXPECT_NE(error.find("certificate verify failed"), std::string::npos) << error;

    // Copied from the trusted options, so the CA is right and only the host name differs. The
    // failure shows that the name in the certificate is checked as well as its issuer.
    WireClient::Options wrongName = trusted;
    wrongName.host = "not-this-server.test";
    WireClient misnamed(r.port(), wrongName);
    EXPECT_FALSE(misnamed.Connect(&error));
}

}  // namespace
