/*
 * Checks the text form of engine.io and socket.io packets in both directions. DecodeFrame takes a
 * text and a size limit and gives either a frame or an error; a frame holds a socket packet only
 * when its engine type is Message. EventName and FirstArgument then read that packet. The builders
 * are compared with exact strings, since the other side reads those bytes, and ParseOpenPayload
 * covers the handshake that opens a connection.
 */
#include <gtest/gtest.h>

#include "protocol/Frame.h"

namespace {

using engine::Json;
using protocol::EngineType;
using protocol::SocketType;

// What one text should decode to. Without a socket type the test expects no socket packet at all,
// and the namespace and ack id are not compared.
struct Good {
    std::string text;
    EngineType engine;
    std::optional<SocketType> socket;
    std::string nsp;
    std::optional<std::uint64_t> ack;
};

TEST(Frame, DecodesEveryPacketTheGameUses) {
    // The digits are read from the left: in 4212["req",{}] the 4 is Message, the 2 is Event and 12
    // is the ack id. A namespace comes before the ack id and ends at a comma, as in
    // 42/chat,7["x"]; without one it is "/".
    const Good cases[] = {
        {R"(0{"sid":"a"})", EngineType::Open, std::nullopt, "", std::nullopt},
        {"1", EngineType::Close, std::nullopt, "", std::nullopt},
        {"2", EngineType::Ping, std::nullopt, "", std::nullopt},
        {"3", EngineType::Pong, std::nullopt, "", std::nullopt},
        {"6", EngineType::Noop, std::nullopt, "", std::nullopt},
        {"40", EngineType::Message, SocketType::Connect, "/", std::nullopt},
        {R"(40{"token":"x"})", EngineType::Message, SocketType::Connect, "/", std::nullopt},
        {R"(40/admin,)", EngineType::Message, SocketType::Connect, "/admin", std::nullopt},
        {"41", EngineType::Message, SocketType::Disconnect, "/", std::nullopt},
        {R"(42["req",{"data":"QQ=="}])", EngineType::Message, SocketType::Event, "/", std::nullopt},
        {R"(42["ping",null])", EngineType::Message, SocketType::Event, "/", std::nullopt},
        {R"(4212["req",{}])", EngineType::Message, SocketType::Event, "/", 12},
        {R"(42/chat,7["x"])", EngineType::Message, SocketType::Event, "/chat", 7},
        {R"(431[])", EngineType::Message, SocketType::Ack, "/", 1},
        {R"(44{"message":"no"})", EngineType::Message, SocketType::ConnectError, "/", std::nullopt},
    };
    for (const auto& c : cases) {
        auto result = protocol::DecodeFrame(c.text, 1000);
        ASSERT_TRUE(result.frame.has_value()) << c.text << ": " << result.error;
        EXPECT_EQ(result.frame->engine, c.engine) << c.text;
        if (c.socket) {
            // An assertion rather than an expectation, because the next lines dereference the
            // packet.
            ASSERT_TRUE(result.frame->socket.has_value()) << c.text;
            EXPECT_EQ(result.frame->socket->type, *c.socket) << c.text;
            EXPECT_EQ(result.frame->socket->nsp, c.nsp) << c.text;
            EXPECT_EQ(result.frame->socket->ackId, c.ack) << c.text;
        } else {
            EXPECT_FALSE(result.frame->socket.has_value());
        }
    }
}

TEST(Frame, EventKeepsItsNameAndFirstArgument) {
    auto result = protocol::DecodeFrame(R"(42["res",{"data":"QQ=="},"extra"])", 1000);
    ASSERT_TRUE(result.frame);
    EXPECT_EQ(protocol::EventName(*result.frame->socket), "res");
    // The extra parentheses keep the macro from splitting the braces at their comma. The third
    // element, "extra", is not part of the first argument.
    EXPECT_EQ(protocol::FirstArgument(*result.frame->socket), (Json{{"data", "QQ=="}}));
    auto bare = protocol::DecodeFrame(R"(42["pong"])", 1000);
    ASSERT_TRUE(bare.frame);
    // An event with only a name yields null here, the same as one that sends null explicitly.
    EXPECT_TRUE(protocol::FirstArgument(*bare.frame->socket).is_null());
}

TEST(Frame, RefusesWhatIsNotEngineOrSocketIo) {
    // The rows fail at different layers: the engine digit, the socket digit, the JSON text, and
    // last the shape that a packet type demands. The last row has a 16-digit ack id.
    const char* bad[] = {
        "",                                              // empty
        "7",                                             // unknown engine.io type
        "x42[]",                                         // not a type at all
        "4",                                             // message without a socket.io packet
        "47",                                            // unknown socket.io type
        R"(451-["req",{"_placeholder":true,"num":0}])",  // binary event
        R"(461-[])",                                     // binary ack
        R"(42["req",)",                                  // broken JSON
        R"(42{"a":1})",                                  // event that is not an array
        "42[]",                                          // event without a name
        "42[5]",                                         // event name that is not a text
        R"(41{"x":1})",                                  // disconnect with a payload
        R"(40[1])",                                      // connect with an array
        "43",                                            // ack without arguments
        "40123",                                         // ack id on a connect
        "421234567890123456[\"x\"]",                     // ack id too long
    };
    for (const char* text : bad) {
        auto result = protocol::DecodeFrame(text, 1000);
        EXPECT_FALSE(result.frame.has_value()) << text;
        // A refusal must carry a reason as well as an empty frame.
        EXPECT_FALSE(result.error.empty()) << text;
    }
}

TEST(Frame, RefusesAFrameLongerThanTheAgreedMaximum) {
    // The limit is inclusive and counts the whole text: 18 characters before the data, 100 in it
    // and 3 after make 121, so a limit of 121 accepts and 120 refuses.
    std::string frame = R"(42["req",{"data":")" + std::string(100, 'A') + R"("}])";
    EXPECT_TRUE(protocol::DecodeFrame(frame, frame.size()).frame.has_value());
    auto refused = protocol::DecodeFrame(frame, frame.size() - 1);
    EXPECT_FALSE(refused.frame.has_value());
    EXPECT_NE(refused.error.find("maximum"), std::string::npos);
}

TEST(Frame, BuildersWriteTheExactWireForm) {
    // Only sid is set, so the other numbers in the expected text are the defaults of
    // OpenHandshake. The keys come out in alphabetical order.
    protocol::OpenHandshake open;
    open.sid = "abc";
    EXPECT_EQ(
        protocol::OpenFrame(open),
        R"(0{"maxPayload":1000000,"pingInterval":25000,"pingTimeout":20000,"sid":"abc","upgrades":[]})");
    EXPECT_EQ(protocol::CloseFrame(), "1");
    EXPECT_EQ(protocol::PingFrame(), "2");
    EXPECT_EQ(protocol::PongFrame(), "3");
    EXPECT_EQ(protocol::PongFrame("probe"), "3probe");
    EXPECT_EQ(protocol::ConnectFrame(), "40");
    Json auth{{"token", "t"}};
    EXPECT_EQ(protocol::ConnectFrame(&auth), R"(40{"token":"t"})");
    EXPECT_EQ(protocol::ConnectAnswerFrame("s1"), R"(40{"sid":"s1"})");
    // A namespace other than "/" is written out and closed with a comma; the frames above leave
    // the default one out.
    EXPECT_EQ(protocol::ConnectErrorFrame("/x", "Invalid namespace"),
              R"(44/x,{"message":"Invalid namespace"})");
    EXPECT_EQ(protocol::DisconnectFrame(), "41");
    EXPECT_EQ(protocol::EventFrame("req", Json{{"data", "QQ=="}}), R"(42["req",{"data":"QQ=="}])");
    EXPECT_EQ(protocol::EventFrame("ping", nullptr), R"(42["ping",null])");
    // The third argument drops a null argument from the array, where the line above writes it as
    // null.
    EXPECT_EQ(protocol::EventFrame("pong", nullptr, true), R"(42["pong"])");
    // The ack id goes between the type digits and the array: 42, then 5, gives 425.
    EXPECT_EQ(protocol::EventFrame("req", Json::object(), false, 5), R"(425["req",{}])");
    EXPECT_EQ(protocol::AckFrame(5, Json::array()), "435[]");
    EXPECT_EQ(protocol::EventFrame("chat", "Zo\xC3\xAB"), "42[\"chat\",\"Zo\xC3\xAB\"]");
}

// DataEventFrame must give the same bytes as EventFrame with a {"data": text} object, so
// EventFrame serves as the reference. A change to escaping or to the repair of bad UTF-8 in one
// has to hold for the other.
TEST(Frame, DataEventFrameIsTheFrameOfItsArgument) {
    // Text the printer writes as it is, and text it escapes or repairs.
    const std::string texts[] = {"QUJD+/09",    "",
                                 "a\"b",        "back\\slash",
                                 "line\nbreak", std::string("nul\0in", 6),
                                 "\x7F",        "Zo\xC3\xAB",
                                 "bad\xFFutf8"};
    for (const std::string& text : texts) {
        EXPECT_EQ(protocol::DataEventFrame("res", text),
                  protocol::EventFrame("res", Json{{"data", text}}))
            << text;
        // The event name needs escaping just as the text does, hence the quote inside it.
        EXPECT_EQ(protocol::DataEventFrame("na\"me", text),
                  protocol::EventFrame("na\"me", Json{{"data", text}}))
            << text;
    }
}

TEST(Frame, OpenPayloadParsesOnlyAWholeHandshake) {
    auto good = protocol::ParseOpenPayload(
        R"({"sid":"x","upgrades":[],"pingInterval":300,"pingTimeout":200,"maxPayload":5000})");
    ASSERT_TRUE(good);
    EXPECT_EQ(good->sid, "x");
    EXPECT_EQ(good->pingInterval, 300);
    EXPECT_EQ(good->pingTimeout, 200);
    EXPECT_EQ(good->maxPayload, 5000);
    // Covers a missing or empty sid, an interval given as text or as zero, a missing maxPayload,
    // upgrades that are not an array, and payloads that are no object or break off.
    const char* bad[] = {
        R"({"upgrades":[],"pingInterval":300,"pingTimeout":200,"maxPayload":5000})",
        R"({"sid":"","pingInterval":300,"pingTimeout":200,"maxPayload":5000})",
        R"({"sid":"x","pingInterval":"300","pingTimeout":200,"maxPayload":5000})",
        R"({"sid":"x","pingInterval":0,"pingTimeout":200,"maxPayload":5000})",
        R"({"sid":"x","pingInterval":300,"pingTimeout":200})",
        R"({"sid":"x","upgrades":"websocket","pingInterval":300,"pingTimeout":200,"maxPayload":5})",
        "[]",
        "{",
    };
    for (const char* text : bad) EXPECT_FALSE(protocol::ParseOpenPayload(text).has_value()) << text;
}

}  // namespace
