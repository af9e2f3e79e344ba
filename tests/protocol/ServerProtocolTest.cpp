/*
 * Drives the server side of one connection without a socket or a real clock. Start, OnFrame and
 * OnTick receive the time from the caller and add their results to a ProtocolOutput: frames to
 * send, events to deliver, and whether to close and why. The state goes from AwaitingJoin to
 * Joined once the client's "40" arrives, and ends at Closed. Output piles up until it is cleared,
 * so the tests clear it between steps to see only what the next step produced.
 */
#include <gtest/gtest.h>

#include "engine/Log.h"
#include "protocol/Frame.h"
#include "protocol/ServerProtocol.h"

namespace {

using engine::Json;
using protocol::Millis;
using protocol::ProtocolOutput;
using protocol::ServerProtocol;
using State = ServerProtocol::State;

// Small round numbers keep the timelines easy to follow. The join timeout is longer than three
// ping intervals, so a client can answer pings and still run out of time to join. The payload
// limit of 200 is small enough to exceed with a short string.
protocol::ProtocolOptions ShortTimes() {
    protocol::ProtocolOptions options;
    options.pingInterval = Millis(300);
    options.pingTimeout = Millis(200);
    options.connectTimeout = Millis(1000);
    options.maxPayload = 200;
    return options;
}

// A server side driven on a hand-moved clock.
struct Fixture {
    ServerProtocol server{"engine-sid", "socket-sid", ShortTimes()};
    protocol::TimePoint now{};
    ProtocolOutput out;
    engine::log::Capture capture;

    // Moves the clock before the tick, so a deadline exactly ms away is already due in this call.
    void Advance(int ms) {
        now += Millis(ms);
        server.OnTick(now, out);
    }
    void Receive(std::string_view frame) { server.OnFrame(frame, now, out); }
    // Brings the server to Joined and throws away the handshake and the join answer, so that a
    // test starts with empty output.
    void Join() {
        server.Start(now, out);
        Receive("40");
        out.Clear();
    }
};

TEST(ServerProtocol, OpensWithTheHandshakeAndAnswersTheJoin) {
    Fixture f;
    f.server.Start(f.now, f.out);
    ASSERT_EQ(f.out.frames.size(), 1u);
    EXPECT_EQ(
        f.out.frames[0],
        R"(0{"maxPayload":200,"pingInterval":300,"pingTimeout":200,"sid":"engine-sid","upgrades":[]})");
    EXPECT_EQ(f.server.state(), State::AwaitingJoin);
    f.out.Clear();
    f.Receive(R"(40{"token":"ignored"})");
    EXPECT_TRUE(f.out.joined);
    ASSERT_EQ(f.out.frames.size(), 1u);
    EXPECT_EQ(f.out.frames[0], R"(40{"sid":"socket-sid"})");
    EXPECT_EQ(f.server.state(), State::Joined);
}

// Asking for an unknown namespace is answered with an error and leaves the state alone, so the
// client may still join "/". Sending an event to such a namespace closes the connection instead.
TEST(ServerProtocol, AnOtherNamespaceIsRefusedAndTheConnectionStays) {
    Fixture f;
    f.server.Start(f.now, f.out);
    f.out.Clear();
    f.Receive("40/admin,");
    ASSERT_EQ(f.out.frames.size(), 1u);
    EXPECT_EQ(f.out.frames[0], R"(44/admin,{"message":"Invalid namespace"})");
    EXPECT_FALSE(f.out.close);
    EXPECT_EQ(f.server.state(), State::AwaitingJoin);
}

// The timeline in milliseconds: ping at 300, pong at 450, so the next ping is due at 750 and not
// at 600. That one gets no answer, and with a timeout of 200 the connection is still open at 949
// and closes at 950.
TEST(ServerProtocol, PingsEveryIntervalAndClosesWithoutPong) {
    Fixture f;
    f.Join();
    f.Advance(299);
    EXPECT_TRUE(f.out.frames.empty());
    f.Advance(1);
    ASSERT_EQ(f.out.frames, std::vector<std::string>{"2"});
    f.out.Clear();
    f.Advance(150);
    f.Receive("3");
    // The next ping is one interval after the pong.
    f.Advance(299);
    EXPECT_TRUE(f.out.frames.empty());
    f.Advance(1);
    EXPECT_EQ(f.out.frames, std::vector<std::string>{"2"});
    f.out.Clear();
    f.Advance(199);
    EXPECT_FALSE(f.out.close);
    f.Advance(1);
    EXPECT_TRUE(f.out.close);
    EXPECT_EQ(f.out.closeReason, "ping timeout");
    EXPECT_EQ(f.server.state(), State::Closed);
}

TEST(ServerProtocol, NextDeadlineNamesTheNextTimedStep) {
    Fixture f;
    // Before Start nothing is scheduled, and the largest time point stands for that.
    EXPECT_EQ(f.server.NextDeadline(), protocol::TimePoint::max());
    f.server.Start(f.now, f.out);
    // Two timers run here, the ping at 300 and the join limit at 1000; the nearer one is reported.
    EXPECT_EQ(f.server.NextDeadline(), f.now + Millis(300));
    f.Receive("40");
    f.Advance(300);
    // The ping has just gone out, so the next step is the limit for its pong, at 500 on this
    // clock.
    EXPECT_EQ(f.server.NextDeadline(), f.now + Millis(200));
}

TEST(ServerProtocol, ClosesWhenTheJoinNeverComes) {
    Fixture f;
    f.server.Start(f.now, f.out);
    f.out.Clear();
    // Answers the pings at 300, 600 and 900, which rules out a ping timeout. The join limit,
    // counted from Start, is then what closes the connection at 1000.
    for (int i = 0; i < 3; ++i) {
        f.Advance(300);
        f.Receive("3");
    }
    EXPECT_FALSE(f.out.close);
    f.Advance(100);
    EXPECT_TRUE(f.out.close);
    EXPECT_EQ(f.out.closeReason, "namespace join timed out");
}

TEST(ServerProtocol, DeliversEventsOnlyAfterTheJoin) {
    Fixture f;
    f.Join();
    f.Receive(R"(42["req",{"data":"QQ=="}])");
    f.Receive(R"(42["ping",null])");
    // The 7 after the type digits is the ack id, which is passed on with the event.
    f.Receive(R"(427["chat",{"en":"SM"}])");
    ASSERT_EQ(f.out.events.size(), 3u);
    EXPECT_EQ(f.out.events[0].name, "req");
    EXPECT_EQ(f.out.events[0].argument, (Json{{"data", "QQ=="}}));
    EXPECT_EQ(f.out.events[1].name, "ping");
    EXPECT_TRUE(f.out.events[1].argument.is_null());
    EXPECT_EQ(f.out.events[2].ackId, 7u);
    EXPECT_FALSE(f.out.close);
}

// Sealed requests are read without the JSON parser when they have the plain
// form; every frame must still give what the full decoder makes of it.
TEST(ServerProtocol, EveryEventIsWhatTheDecoderMakesOfItsFrame) {
    // Most rows differ from the plain form in one detail, such as another name, an ack id, a
    // second argument, a space or an escape. In {"data":"}] a single quote would serve as both the
    // start and the end of the text. The last row begins and ends like the plain form but has a
    // quote in the middle, so checking only both ends would accept broken JSON.
    const std::string frames[] = {
        R"(42["req",{"data":"QUJD+/09=="}])", R"(42["req",{"data":""}])",
        R"(42["res",{"data":"QQ=="}])",       R"(42["req",{"data":"QQ=="},1])",
        R"(42["req",{"data":"QQ==","x":1}])", R"(42["req",{"data":"Q\u0051"}])",
        R"(42["req",{"data":"Q Q"}])",        R"(42["req",{"data":1}])",
        R"(42["re q",{"data":"QQ=="}])",      R"(42["req" ,{"data":"QQ=="}])",
        R"(421["req",{"data":"QQ=="}])",      R"(42["",{"data":"QQ=="}])",
        R"(42["req",{"data":"QQ=="}] )",      R"(42["req",{"data":"}])",
        R"(42["req",{"data":"QQ"}]"}])",
    };
    for (const std::string& text : frames) {
        Fixture f;
        f.Join();
        f.Receive(text);
        // The limit equals the fixture's maxPayload, so both paths judge the same text under the
        // same rule.
        protocol::FrameResult decoded = protocol::DecodeFrame(text, 200);
        SCOPED_TRACE(text);
        // A frame the decoder refuses must close the connection, and one it accepts must not.
        ASSERT_EQ(f.out.close, !decoded.frame);
        if (!decoded.frame) continue;
        ASSERT_EQ(f.out.events.size(), 1u);
        EXPECT_EQ(f.out.events[0].name, protocol::EventName(*decoded.frame->socket));
        EXPECT_EQ(f.out.events[0].argument, protocol::FirstArgument(*decoded.frame->socket));
        EXPECT_EQ(f.out.events[0].ackId, decoded.frame->socket->ackId);
    }
}

// The short path for sealed requests must keep the checks of the full one: the joined state and
// the size limit. The second frame has 18 + 200 + 3 = 221 characters against a limit of 200.
TEST(ServerProtocol, APlainSealedRequestBeforeTheJoinOrAboveTheMaximumCloses) {
    Fixture early;
    early.server.Start(early.now, early.out);
    early.Receive(R"(42["req",{"data":"QQ=="}])");
    EXPECT_TRUE(early.out.close);
    EXPECT_TRUE(early.out.events.empty());

    Fixture big;
    big.Join();
    big.Receive(R"(42["req",{"data":")" + std::string(200, 'Q') + R"("}])");
    EXPECT_TRUE(big.out.close);
    EXPECT_TRUE(big.out.events.empty());
}

TEST(ServerProtocol, BadInputClosesThisConnection) {
    // Not every row is malformed: the decoder accepts the 44 packet, but a client has no business
    // sending a connect error. Such frames close with the same "parse error" reason as unreadable
    // ones.
    const char* bad[] = {
        "", "9", "4", "42[", R"(451-["req"])", "5", "0{}", R"(42{"x":1})", R"(44{"message":"x"})"};
    for (const char* frame : bad) {
        Fixture f;
        f.Join();
        f.Receive(frame);
        EXPECT_TRUE(f.out.close) << frame;
        EXPECT_TRUE(f.out.events.empty()) << frame;
        EXPECT_NE(f.out.closeReason.find("parse error"), std::string::npos) << frame;
    }
}

TEST(ServerProtocol, AnEventForANamespaceNotJoinedCloses) {
    struct Case {
        bool joined;
        const char* frame;
    };
    // Covers events with and without an ack id, a disconnect and an ack. After the join to "/",
    // packets for /admin are still refused, since joining one namespace does not open another.
    const Case cases[] = {
        {false, R"(42["req",{}])"},       {false, R"(42/admin,["req",{}])"},
        {false, R"(42/x,1["req",{}])"},   {false, "41/admin,"},
        {true, R"(42/admin,["req",{}])"}, {true, R"(43/admin,1[])"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        Fixture f;
        if (c.joined)
            f.Join();
        else
            f.server.Start(f.now, f.out);
        f.Receive(c.frame);
        EXPECT_TRUE(f.out.close);
        EXPECT_TRUE(f.out.events.empty());
    }
}

TEST(ServerProtocol, DeeplyNestedFramesCloseThisConnection) {
    // Before the join, after it, as the event's argument and as its name's sibling.
    const std::string deep = std::string(150000, '[') + std::string(150000, ']');
    const std::string objects = [] {
        std::string s;
        for (int i = 0; i < 100000; ++i) s += "{\"a\":";
        return s + "1" + std::string(100000, '}');
    }();
    for (bool joined : {false, true}) {
        for (const std::string& payload : {deep, objects}) {
            Fixture f;
            protocol::ProtocolOptions roomy = ShortTimes();
            // Raised far above both payloads, so that the size check cannot refuse the frame
            // first. This is also why the test builds its own server instead of using the
            // fixture's.
            roomy.maxPayload = 10'000'000;
            ServerProtocol server{"e", "s", roomy};
            server.Start(f.now, f.out);
            if (joined) server.OnFrame("40", f.now, f.out);
            f.out.Clear();
            server.OnFrame(R"(42["x",)" + payload + "]", f.now, f.out);
            EXPECT_TRUE(f.out.close);
            EXPECT_TRUE(f.out.events.empty());
            // The same reason is expected before the join, so the nesting is judged before the
            // missing join is.
            EXPECT_NE(f.out.closeReason.find("nests too deep"), std::string::npos)
                << f.out.closeReason;
        }
    }
}

TEST(ServerProtocol, AFrameAboveTheMaximumCloses) {
    Fixture f;
    f.Join();
    f.Receive(R"(42["req",{"data":")" + std::string(200, 'A') + R"("}])");
    EXPECT_TRUE(f.out.close);
    EXPECT_TRUE(f.out.events.empty());
}

// 41 leaves the namespace and 1 closes the engine connection; the server treats both as the end.
// Afterwards incoming frames yield no events and Emit returns false.
TEST(ServerProtocol, LeavingOrClosingEndsTheConnection) {
    for (const char* frame : {"41", "1"}) {
        Fixture f;
        f.Join();
        f.Receive(frame);
        EXPECT_TRUE(f.out.close) << frame;
        EXPECT_EQ(f.server.state(), State::Closed);
        f.out.Clear();
        f.Receive(R"(42["req",{}])");
        EXPECT_TRUE(f.out.events.empty());
        EXPECT_FALSE(f.server.Emit("res", Json::object(), f.out));
    }
}

TEST(ServerProtocol, EmitsOnlyWhenJoinedAndDisconnectSaysGoodbye) {
    Fixture f;
    f.server.Start(f.now, f.out);
    f.out.Clear();
    // Before the join Emit reports false and adds no frame, so the caller can tell that nothing
    // was queued.
    EXPECT_FALSE(f.server.Emit("res", Json::object(), f.out));
    EXPECT_TRUE(f.out.frames.empty());
    f.Receive("40");
    f.out.Clear();
    EXPECT_TRUE(f.server.Emit("res", Json{{"data", "QQ=="}}, f.out));
    EXPECT_TRUE(f.server.Acknowledge(3, Json::array(), f.out));
    // Disconnect adds "41" behind the frames already queued and sets close in the same output.
    // Whoever handles the output has to send the frames before closing, or the goodbye is lost.
    f.server.Disconnect("shutdown", f.out);
    EXPECT_EQ(f.out.frames,
              (std::vector<std::string>{R"(42["res",{"data":"QQ=="}])", "433[]", "41"}));
    EXPECT_TRUE(f.out.close);
    EXPECT_EQ(f.out.closeReason, "shutdown");
}

TEST(ServerProtocol, IdsAreFreshAndUrlSafe) {
    std::string a = ServerProtocol::NewSid(), b = ServerProtocol::NewSid();
    EXPECT_EQ(a.size(), 20u);
    EXPECT_NE(a, b);
    // The cast is needed because std::isalnum has undefined behaviour for negative char values.
    for (char c : a)
        EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_');
}

}  // namespace
