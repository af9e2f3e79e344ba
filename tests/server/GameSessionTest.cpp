/*
 * Runs one game session against a real client protocol in memory, without sockets or waiting: time
 * moves only when a test changes the fixture's clock. A request is sealed, turned into frames by
 * the client and fed to the session; replies travel back until the server side has nothing more to
 * send. Tests then look at the events the client received, the close flags and the captured log.
 * Client and server share one codec, so an answer that opens was sealed correctly.
 */
#include <gtest/gtest.h>

#include "FakeLink.h"
#include "engine/Log.h"
#include "protocol/ClientProtocol.h"
#include "server/GameSession.h"

namespace {

using engine::Json;
using protocol::Millis;
using protocol::ProtocolOutput;

// 32 bytes, the length the server demands of its AES key; the IV below is 16 bytes, one AES block.
const std::string kKey = "k3y-for-tests-only-0123456789abc";
const std::string kIv = "iv-tests-only-16";

// One session with a real client protocol on the other side, on a hand clock.
struct Fixture {
    protocol::EnvelopeCodec codec{kKey, kIv};
    server::RequestRouter router;
    server::SessionHub hub;
    std::shared_ptr<testing_support::FakeLink> link = std::make_shared<testing_support::FakeLink>();
    std::unique_ptr<server::GameSession> session;
    protocol::ClientProtocol client;
    protocol::TimePoint now{};
    std::vector<protocol::ReceivedEvent> atClient;
    bool clientClosed = false, serverClosed = false;
    // Declared last, so it is destroyed first: what the session logs in its destructor is captured
    // only if a test resets the session while the fixture is alive.
    engine::log::Capture capture;

    Fixture() {
        router.Register("GuestSignup", [](server::RequestContext& c, const Json&) {
            c.BindPlayer(5);
            c.Reply(protocol::MakeEnvelope("user_data", {{"pid", 5}}));
        });
        // Ignores the request's argument and answers with the bound player. Dereferencing the id
        // needs a bound player, so the router has to refuse this code before login.
        router.Register("BETLIST", [](server::RequestContext& c, const Json&) {
            c.Reply(protocol::MakeEnvelope("BETLISTR", {{"player", *c.PlayerId()}}));
        });
        protocol::ProtocolOptions options;
        options.pingInterval = Millis(100);
        options.pingTimeout = Millis(50);
        options.maxPayload = 4000;
        session = std::make_unique<server::GameSession>(
            server::SessionServices{codec, router, hub, options, true}, "test-peer");
        hub.Add(session->id(), link);
        ProtocolOutput out;
        // The client must be ready before the session starts, because the server speaks first.
        // Deliver then carries the handshake to its end, so each test begins with a joined client.
        client.Begin(now);
        session->Start(now, out);
        Deliver(out);
    }

    // Carries frames both ways until both sides are quiet.
    void Deliver(ProtocolOutput& fromServer) {
        // The close flags are only ever set, so a close in an early round is still visible after
        // later ones.
        serverClosed = serverClosed || fromServer.close;
        std::vector<std::string> toClient = std::move(fromServer.frames);
        // Each round hands the server's frames to the client and the client's answers to the
        // session, whose output feeds the next round. In the handshake, the open packet brings a
        // connect request, that brings the connect answer, and the client's silence then ends the
        // loop.
        while (!toClient.empty()) {
            ProtocolOutput fromClient;
            for (const auto& f : toClient) client.OnFrame(f, now, fromClient);
            clientClosed = clientClosed || fromClient.close;
            for (auto& e : fromClient.events) atClient.push_back(e);
            ProtocolOutput back;
            for (const auto& f : fromClient.frames) session->OnFrame(f, now, back);
            serverClosed = serverClosed || back.close;
            toClient = std::move(back.frames);
        }
    }
    void Send(std::string_view name, const Json& argument) {
        ProtocolOutput toServer;
        // A failed ASSERT leaves only this helper, not the calling test, which goes on with the
        // failure recorded.
        ASSERT_TRUE(client.Emit(name, argument, toServer));
        ProtocolOutput back;
        for (const auto& f : toServer.frames) session->OnFrame(f, now, back);
        Deliver(back);
    }
    // Goes past the client protocol, so a test can send frames that a correct client would not
    // build.
    void SendRaw(std::string_view frame) {
        ProtocolOutput back;
        session->OnFrame(frame, now, back);
        Deliver(back);
    }
    void Request(const Json& envelope) { Send("req", *codec.Seal(envelope)); }
    // The envelopes of the "res" events the client got, opened.
    std::vector<Json> Responses() {
        std::vector<Json> out;
        for (const auto& e : atClient)
            if (e.name == "res") out.push_back(codec.Open(e.argument).value_or(Json()));
        return out;
    }
};

TEST(GameSession, JoinsAndAnswersAnUnknownCodeWithError) {
    Fixture f;
    ASSERT_TRUE(f.client.joined());
    f.Request(protocol::MakeEnvelope("NOPE", {{"x", 1}}));
    auto responses = f.Responses();
    ASSERT_EQ(responses.size(), 1u);
    EXPECT_EQ(responses[0]["en"], "ERROR");
    EXPECT_EQ(responses[0]["data"]["code"], "NOPE");
}

TEST(GameSession, AnswersThePingWithPong) {
    Fixture f;
    f.Send("ping", nullptr);
    ASSERT_EQ(f.atClient.size(), 1u);
    EXPECT_EQ(f.atClient[0].name, "pong");
}

TEST(GameSession, ASessionActsOnlyForItsOwnPlayer) {
    Fixture f;
    // The same request is made before and after signing up, both times naming player 99. First it
    // is refused with "login required"; then it is answered for player 5, the one bound to the
    // session.
    f.Request(protocol::MakeEnvelope("BETLIST", {{"player", 99}}));
    f.Request(protocol::MakeEnvelope("GuestSignup"));
    f.Request(protocol::MakeEnvelope("BETLIST", {{"player", 99}}));
    auto responses = f.Responses();
    ASSERT_EQ(responses.size(), 3u);
    EXPECT_EQ(responses[0]["data"]["message"], "login required");
    EXPECT_EQ(responses[1]["en"], "user_data");
    EXPECT_EQ(responses[2]["en"], "BETLISTR");
    EXPECT_EQ(responses[2]["data"]["player"], 5);
    EXPECT_EQ(f.hub.SessionOf(5), f.session->id());
}

TEST(GameSession, BadRequestsAreDroppedAndTheSessionGoesOn) {
    Fixture f;
    // The cases fail at different steps: Base64, block length, JSON parsing, the object check, the
    // missing "data" field and an argument that is no object.
    const Json bad[] = {
        Json{{"data", "not base64!"}},
        Json{{"data", "QUJD"}},  // not whole blocks
        Json{{"data", f.codec.EncryptText("not json").text}},
        Json{{"data", f.codec.EncryptText("[1]").text}},  // not an object
        Json{{"nodata", 1}},
        Json("text"),
    };
    for (const Json& argument : bad) f.Send("req", argument);
    EXPECT_TRUE(f.Responses().empty());
    EXPECT_FALSE(f.serverClosed);
    EXPECT_TRUE(f.capture.Contains("\"req\" dropped"));
    // The six bad requests got no answer, so exactly one response shows that this good one was
    // still served.
    f.Request(protocol::MakeEnvelope("NOPE"));
    EXPECT_EQ(f.Responses().size(), 1u);
}

TEST(GameSession, ChatIsAcceptedWithoutAnswer) {
    Fixture f;
    // Unlike "req", a "chat" event carries its envelope unsealed.
    f.Send("chat", protocol::MakeEnvelope("SM", {{"msg", "hello"}}));
    f.Send("chat", Json("not an envelope"));
    f.Send("whatever", Json::object());
    EXPECT_TRUE(f.atClient.empty());
    EXPECT_FALSE(f.serverClosed);
}

TEST(GameSession, TrafficLogMasksTokens) {
    Fixture f;
    f.Request(protocol::MakeEnvelope(
        "GuestSignup", {{"at", "token-123"}, {"AT", "token-456"}, {"accessToken", "token-789"}}));
    // A token sent in place of the event code could leak twice, through the log and through the
    // ERROR answer that repeats the code. Both must shorten it to the first four characters and
    // its length, while a short code such as "NOPE" is repeated in full.
    const std::string tokenAsCode = "c0ffee00deadbeef1234567890abcdef";
    f.Request(protocol::MakeEnvelope(tokenAsCode));
    // Proves that traffic was logged at all; without it, the missing secrets below would prove
    // nothing.
    EXPECT_TRUE(f.capture.Contains("RECEIVE"));
    for (const char* secret : {"token-123", "token-456", "token-789", "c0ffee00deadbeef"})
        EXPECT_FALSE(f.capture.Contains(secret)) << secret;
    auto responses = f.Responses();
    ASSERT_EQ(responses.size(), 2u);
    EXPECT_EQ(responses[1]["data"]["code"], "c0ff...(32 bytes)");
}

TEST(GameSession, FloodsOfBadInputAreHeldBackAndCounted) {
    Fixture f;
    auto countLines = [&](std::string_view fragment) {
        int n = 0;
        // The comparison adds 0 or 1, so a line counts once however often it holds the fragment.
        for (const auto& line : f.capture.lines()) n += line.find(fragment) != std::string::npos;
        return n;
    };
    // The clock stands still, so all 1000 rounds fall into one limiter window. Each kind of
    // complaint gets 5 lines and 995 are held back; traffic lines, received and sent together,
    // stop at 50.
    for (int i = 0; i < 1000; ++i) {
        f.Send("req", Json{{"data", "not base64!"}});
        f.Send("nonsense", Json::object());
        f.Request(protocol::MakeEnvelope("NOPE"));
    }
    EXPECT_EQ(countLines("\"req\" dropped"), 5);
    EXPECT_EQ(countLines("event \"nonsense\" ignored"), 5);
    EXPECT_EQ(countLines("refused (unknown event code)"), 5);
    EXPECT_EQ(countLines("RECEIVE") + countLines("SEND"), 50);
    EXPECT_EQ(f.Responses().size(), 1000u);  // answers are never held back

    // Opens a new window. The next dropped "req" is logged again and reports the 1000 - 5 = 995
    // held back before it.
    f.now += server::LogLimiter::kWindow;
    f.Send("req", Json{{"data", "not base64!"}});
    EXPECT_TRUE(
        f.capture.Contains("\"req\" dropped (\"data\" is not Base64) (995 more like this "
                           "not logged)"));
    // No further "nonsense" event came to report its 995 held-back lines, so the session must do
    // it when it ends.
    f.session.reset();
    EXPECT_TRUE(f.capture.Contains("ended; lines not logged: "));
    EXPECT_TRUE(f.capture.Contains("995 ignored events"));
}

TEST(GameSession, AnAcknowledgedEventGetsItsAck) {
    Fixture f;
    ProtocolOutput out;
    // In "429", 4 is a message, 2 an event and 9 the acknowledgement id. The "pong" goes out
    // first, then "439[]", an empty acknowledgement (3) with the same id. The output is compared
    // raw, without Deliver.
    f.session->OnFrame(R"(429["ping",null])", f.now, out);
    EXPECT_EQ(out.frames, (std::vector<std::string>{R"(42["pong"])", "439[]"}));
}

TEST(GameSession, InvalidFramesCloseOnlyThisSession) {
    Fixture f;
    // A message (4) whose next character is no Socket.IO packet type.
    f.SendRaw("4{broken");
    EXPECT_TRUE(f.serverClosed);
    EXPECT_EQ(f.session->state(), protocol::ServerProtocol::State::Closed);
}

TEST(GameSession, HeartbeatKeepsAnAnsweringClient) {
    Fixture f;
    for (int i = 0; i < 10; ++i) {
        // Each step is one full ping interval. Deliver must bring the client's answer back before
        // the next step, which is already past the 50 ms timeout. Ten steps make 1000 ms, far
        // beyond the 150 ms a silent client would get.
        f.now += Millis(100);
        ProtocolOutput out;
        f.session->OnTick(f.now, out);
        f.Deliver(out);
    }
    EXPECT_FALSE(f.serverClosed);
    EXPECT_TRUE(f.client.joined());
}

TEST(GameSession, PushesGoOutAsResponses) {
    Fixture f;
    ProtocolOutput out;
    // No request precedes this, and the envelope is handed over unsealed; that Responses can open
    // it shows that Push seals it and sends it as a "res" event.
    f.session->Push(protocol::MakeEnvelope("update_coins", {{"coins", 10}}), out);
    f.Deliver(out);
    auto responses = f.Responses();
    ASSERT_EQ(responses.size(), 1u);
    EXPECT_EQ(responses[0]["en"], "update_coins");
}

}  // namespace
