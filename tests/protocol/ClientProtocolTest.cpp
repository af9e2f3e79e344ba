/*
 * Drives the client side of a Socket.IO session without a network or a real clock. Frames and time
 * points are passed in by hand, and the client answers by filling a ProtocolOutput with frames to
 * send, received events and a request to close. The order is Begin, the server's handshake frame,
 * then the join reply; events count only after that. The last test connects the client to a
 * ServerProtocol and passes frames between them until both are quiet.
 */
#include <gtest/gtest.h>

#include "engine/Log.h"
#include "protocol/ClientProtocol.h"
#include "protocol/ServerProtocol.h"

namespace {

using engine::Json;
using protocol::ClientProtocol;
using protocol::Millis;
using protocol::ProtocolOutput;
using State = ClientProtocol::State;

// Without a ping the client gives up after 300 + 200 = 500 ms. The maxPayload of 120 limits what
// the client may send, while the 500 in the fixture's options limits what it accepts.
const char* kOpen =
    R"(0{"sid":"e1","upgrades":[],"pingInterval":300,"pingTimeout":200,"maxPayload":120})";

// Output piles up in out across calls until a test clears it, so a check sees everything since the
// last Clear.
struct Fixture {
    ClientProtocol client{[] {
        protocol::ProtocolOptions o;
        o.connectTimeout = Millis(1000);
        o.maxPayload = 500;
        return o;
    }()};
    protocol::TimePoint now{};
    ProtocolOutput out;
    engine::log::Capture capture;

    // Moves the clock in one jump and ticks once at the new time, so no tick happens in between.
    void Advance(int ms) {
        now += Millis(ms);
        client.OnTick(now, out);
    }
    void Receive(std::string_view frame) { client.OnFrame(frame, now, out); }
    void Join() {
        client.Begin(now);
        Receive(kOpen);
        Receive(R"(40{"sid":"s1"})");
        // Drops the "40" frame and the joined flag left by the handshake, so tests start with
        // empty output but a joined client.
        out.Clear();
    }
};

TEST(ClientProtocol, JoinsTheMainNamespaceAfterTheHandshake) {
    Fixture f;
    f.client.Begin(f.now);
    f.Receive(kOpen);
    EXPECT_EQ(f.out.frames, std::vector<std::string>{"40"});
    EXPECT_EQ(f.client.state(), State::AwaitingJoin);
    EXPECT_EQ(f.client.handshake().sid, "e1");
    EXPECT_EQ(f.client.handshake().pingInterval, 300);
    EXPECT_FALSE(f.out.joined);
    f.Receive(R"(40{"sid":"s1"})");
    EXPECT_TRUE(f.out.joined);
    EXPECT_TRUE(f.client.joined());
    EXPECT_EQ(f.client.sid(), "s1");
    f.client.ClearSid();
    EXPECT_EQ(f.client.sid(), "");
}

TEST(ClientProtocol, SendsItsAuthObjectWithTheJoin) {
    ClientProtocol client({}, Json{{"token", "t"}});
    ProtocolOutput out;
    client.Begin({});
    client.OnFrame(kOpen, {}, out);
    EXPECT_EQ(out.frames, std::vector<std::string>{R"(40{"token":"t"})"});
}

TEST(ClientProtocol, AnswersEachPingAndNoticesTheirAbsence) {
    Fixture f;
    f.Join();
    // Four rounds of 300 ms add up to 1200 ms, well past the 500 ms limit, so the client stays
    // open only if each ping renews the deadline.
    for (int round = 0; round < 4; ++round) {
        f.Advance(300);
        f.Receive("2");
        EXPECT_EQ(f.out.frames, std::vector<std::string>{"3"});
        f.out.Clear();
    }
    // Counted from the last ping, 499 ms is still in time and the next millisecond reaches 500 and
    // closes.
    f.Advance(499);
    EXPECT_FALSE(f.out.close);
    f.Advance(1);
    EXPECT_TRUE(f.out.close);
    EXPECT_EQ(f.out.closeReason, "ping timeout");
}

TEST(ClientProtocol, IncomingDataDoesNotStandInForAPing) {
    Fixture f;
    f.Join();
    // No ping arrives for 5 x 100 = 500 ms. The fifth tick closes the client before the fifth
    // event is handed over, which is why four events are expected.
    for (int i = 0; i < 5; ++i) {
        f.Advance(100);
        f.Receive(R"(42["res",{"data":"QQ=="}])");
    }
    EXPECT_TRUE(f.out.close);
    EXPECT_EQ(f.out.events.size(), 4u);
}

TEST(ClientProtocol, BadFramesAreDroppedAndTheConnectionStays) {
    Fixture f;
    f.Join();
    // Among these are an unknown type, a cut-off array, a binary event, an object in place of an
    // array and an event whose name is a number.
    const char* bad[] = {"", "9", "4", "42[", R"(451-["res"])", R"(42{"x":1})", "42[7]"};
    for (const char* frame : bad) f.Receive(frame);
    // Well formed, but over 600 bytes against the accepted 500, so its size alone gets it dropped.
    f.Receive(R"(42["res",{"data":")" + std::string(600, 'A') + R"("}])");
    EXPECT_FALSE(f.out.close);
    EXPECT_TRUE(f.out.events.empty());
    EXPECT_TRUE(f.out.frames.empty());
    EXPECT_TRUE(f.capture.Contains("frame dropped"));
    f.Receive(R"(42["pong"])");
    ASSERT_EQ(f.out.events.size(), 1u);
    EXPECT_EQ(f.out.events[0].name, "pong");
    EXPECT_TRUE(f.client.joined());
}

TEST(ClientProtocol, AServerCannotSendTheSessionsOwnEvents) {
    Fixture f;
    f.Join();
    // These names stand for the session's own events, so a listener must not get them from a
    // server frame. Even "disconnect" and "close" leave the connection open.
    for (const char* frame : {R"(42["close","x"])", R"(42["open"])", R"(42["error",{}])",
                              R"(42["disconnect"])", R"(42["connect_error","x"])"})
        f.Receive(frame);
    EXPECT_TRUE(f.out.events.empty());
    EXPECT_FALSE(f.out.close);
    EXPECT_TRUE(f.capture.Contains("a server event named \"close\" dropped"));
    f.Receive(R"(42["res",{}])");
    EXPECT_EQ(f.out.events.size(), 1u);
}

TEST(ClientProtocol, EventsBeforeTheJoinAreDropped) {
    Fixture f;
    f.client.Begin(f.now);
    // Sent once before the handshake and once between handshake and join, as both states must
    // ignore events.
    f.Receive(R"(42["res",{}])");
    f.Receive(kOpen);
    f.Receive(R"(42["res",{}])");
    EXPECT_TRUE(f.out.events.empty());
    EXPECT_FALSE(f.out.close);
}

TEST(ClientProtocol, ARefusedJoinOrAGoodbyeCloses) {
    struct Case {
        const char* frame;
        const char* reason;
    };
    const Case cases[] = {
        {R"(44{"message":"Not authorized"})", "connect error: Not authorized"},
        {"41", "server left the namespace"},
        {"1", "server closed the transport"},
    };
    for (const auto& c : cases) {
        // Each case needs a fresh client, since the one before ends in Closed.
        Fixture f;
        f.client.Begin(f.now);
        f.Receive(kOpen);
        f.Receive(c.frame);
        EXPECT_TRUE(f.out.close) << c.frame;
        EXPECT_EQ(f.out.closeReason, c.reason);
        EXPECT_EQ(f.client.state(), State::Closed);
    }
}

TEST(ClientProtocol, ABadHandshakeClosesAndALateOneTimesOut) {
    Fixture bad;
    bad.client.Begin(bad.now);
    // Has a sid but no ping timings, so the client cannot work out its deadline and closes.
    bad.Receive(R"(0{"sid":"x"})");
    EXPECT_TRUE(bad.out.close);
    EXPECT_EQ(bad.out.closeReason, "bad handshake");

    Fixture late;
    late.client.Begin(late.now);
    // The fixture's connectTimeout is 1000 ms from Begin, so 999 passes and one more millisecond
    // closes.
    late.Advance(999);
    EXPECT_FALSE(late.out.close);
    late.Advance(1);
    EXPECT_TRUE(late.out.close);
    EXPECT_EQ(late.out.closeReason, "handshake timed out");
}

TEST(ClientProtocol, EmitsOnlyWhenJoinedAndWithinTheServersLimit) {
    Fixture f;
    f.client.Begin(f.now);
    EXPECT_FALSE(f.client.Emit("req", Json::object(), f.out));
    EXPECT_TRUE(f.out.frames.empty());
    f.Receive(kOpen);
    f.Receive(R"(40{"sid":"s1"})");
    f.out.Clear();
    EXPECT_TRUE(f.client.Emit("ping", nullptr, f.out));
    EXPECT_TRUE(f.client.Emit("req", Json{{"data", "QQ=="}}, f.out));
    // With its wrapping this frame is 141 bytes: under the client's own 500 but over the server's
    // 120. Emit returns false and adds no frame.
    EXPECT_FALSE(f.client.Emit("req", Json{{"data", std::string(120, 'A')}}, f.out));
    EXPECT_EQ(f.out.frames,
              (std::vector<std::string>{R"(42["ping",null])", R"(42["req",{"data":"QQ=="}])"}));
    f.client.Disconnect(f.out);
    EXPECT_EQ(f.out.frames.back(), "41");
    EXPECT_TRUE(f.out.close);
}

// Both machines against each other: what one sends the other understands.
TEST(ClientProtocol, TalksToTheServerSide) {
    protocol::ProtocolOptions options;
    options.pingInterval = Millis(100);
    options.pingTimeout = Millis(50);
    protocol::ServerProtocol server("e", "s", options);
    ClientProtocol client;
    protocol::TimePoint now{};
    ProtocolOutput toClient, toServer;
    std::vector<protocol::ReceivedEvent> atServer, atClient;
    bool joined = false;
    // Passes frames back and forth until neither side has more to say. Each output is named after
    // the receiver of its frames, but its events are those its writer received, so toServer.events
    // belong to the client.
    auto pump = [&] {
        while (!toClient.frames.empty() || !toServer.frames.empty()) {
            // The batch is moved out first because handling it appends replies to the other
            // output. The clear is needed since a moved-from vector has no guaranteed content.
            auto frames = std::move(toClient.frames);
            toClient.frames.clear();
            for (const auto& frame : frames) client.OnFrame(frame, now, toServer);
            frames = std::move(toServer.frames);
            toServer.frames.clear();
            for (const auto& frame : frames) server.OnFrame(frame, now, toClient);
            joined = joined || toServer.joined;
            for (auto& e : toServer.events) atClient.push_back(e);
            for (auto& e : toClient.events) atServer.push_back(e);
            toServer.events.clear();
            toClient.events.clear();
        }
    };
    client.Begin(now);
    server.Start(now, toClient);
    pump();
    ASSERT_TRUE(joined);
    EXPECT_EQ(client.sid(), "s");
    ASSERT_TRUE(client.Emit("req", Json{{"data", "QQ=="}}, toServer));
    pump();
    ASSERT_EQ(atServer.size(), 1u);
    EXPECT_EQ(atServer[0].argument["data"], "QQ==");
    ASSERT_TRUE(server.Emit("pong", nullptr, toClient));
    pump();
    ASSERT_EQ(atClient.size(), 1u);
    EXPECT_EQ(atClient[0].name, "pong");
    // Ten heartbeats: neither side closes.
    for (int i = 0; i < 10; ++i) {
        // Each step equals the ping interval. The client ticks before the new ping is delivered,
        // 100 ms after the last one and within its 150 ms limit; pump then brings the ping over
        // and the answer back.
        now += Millis(100);
        server.OnTick(now, toClient);
        client.OnTick(now, toServer);
        pump();
    }
    EXPECT_EQ(server.state(), protocol::ServerProtocol::State::Joined);
    EXPECT_TRUE(client.joined());
    // pump clears frames and events but not the close flags, so a close asked for in an earlier
    // round still shows here.
    EXPECT_FALSE(toClient.close || toServer.close);
}

}  // namespace
