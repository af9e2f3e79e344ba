// What the socket session sends and how it reads what arrives.
#include <gtest/gtest.h>

#include "engine/Log.h"
#include "net/SessionFixture.h"
#include "protocol/AesCipher.h"
#include "protocol/Envelope.h"

namespace {

// These cases drive a session over the fixture's fake client: what the session sends is read back
// from fake->emitted, and what the server would send is fired as "res". ResOf builds such an
// argument the way the session expects it, the printed envelope encrypted and put as text under
// "data".
class SocketMessagesTest : public nettest::SessionFixture {
  protected:
    // The key can be replaced so that a case can seal a proper envelope the session is unable to
    // open; the IV stays the session's own.
    static engine::Json ResOf(const engine::Json& envelope, const char* key = nettest::kTestKey) {
        auto sealed =
            protocol::AesCipher::AESEncrypt(engine::json::Print(envelope), key, nettest::kTestIv);
        EXPECT_TRUE(sealed.ok());
        return {{"data", sealed.text}};
    }
};

TEST_F(SocketMessagesTest, SendDataEncryptsThePrintedEnvelopeAsReq) {
    StartSession();
    engine::Json envelope = {{"en", "BETLIST"}, {"data", {{"UserId", "u1"}, {"n", 5}}}};
    handler->SendData(envelope);
    ASSERT_EQ(fake->Count("req"), 1);
    const engine::Json& argument = fake->emitted.back().argument;
    ASSERT_TRUE(argument.is_object());
    // A single field means that the event name travels inside the encrypted text and not beside
    // it.
    ASSERT_EQ(argument.size(), 1u);
    auto plain = SocketHandler::AESDecrypt(argument["data"].get<std::string>(), nettest::kTestKey,
                                           nettest::kTestIv);
    ASSERT_TRUE(plain.ok());
    // Compared as text, so an added field or a changed order would fail as well.
    EXPECT_EQ(plain.text, engine::json::Print(envelope));
}

TEST_F(SocketMessagesTest, SendLogLineMasksTokens) {
    StartSession();
    // The capture starts after the session is open, so the one line counted below is the line of
    // this send.
    engine::log::Capture log;
    handler->SendData({{"en", "RLR"},
                       {"data", {{"UserId", "u1"}, {"at", "secret-token"}, {"dids", "device-9"}}}});
    ASSERT_EQ(log.lines().size(), 1u);
    const std::string& line = log.lines()[0];
    // rfind with position 0 asks whether the line starts with this text.
    EXPECT_EQ(line.rfind("<color=blue>SEND : </color> : {", 0), 0u) << line;
    EXPECT_NE(line.find("\"UserId\":\"u1\""), std::string::npos);
    EXPECT_NE(line.find("Time => "), std::string::npos);
    EXPECT_EQ(line.find("secret-token"), std::string::npos);
    EXPECT_EQ(line.find("device-9"), std::string::npos);
    EXPECT_NE(line.find("****"), std::string::npos);
    // Only the log is masked; the server gets the real values.
    auto plain = SocketHandler::AESDecrypt(fake->emitted.back().argument["data"].get<std::string>(),
                                           nettest::kTestKey, nettest::kTestIv);
    EXPECT_NE(plain.text.find("secret-token"), std::string::npos);
}

TEST_F(SocketMessagesTest, SendDataInAnyStateLeavesTheChoiceToTheClient) {
    // No time runs after Create, so neither Init nor Connect has happened; the request reaches the
    // client all the same, because the session does not check its state before it emits.
    handler->Create();  // not connected yet
    handler->SendData({{"en", "PING"}, {"data", engine::Json::object()}});
    EXPECT_EQ(fake->Count("req"), 1);
}

TEST_F(SocketMessagesTest, WithoutAUsableKeyNothingIsSent) {
    StartSession();
    // An empty key, an empty IV and a key of five characters, which is no AES key length. Each has
    // to stop the request before the client sees it.
    const std::pair<std::string, std::string> keys[] = {
        {"", nettest::kTestIv}, {nettest::kTestKey, ""}, {"short", nettest::kTestIv}};
    for (const auto& [key, iv] : keys) {
        SocketHandler::ENCKEY = key;
        SocketHandler::ENCIV = iv;
        engine::log::Capture log;
        handler->SendData({{"en", "BETLIST"}, {"data", engine::Json::object()}});
        EXPECT_TRUE(log.Contains("request not sent"));
        // The message speaks of the Key for the empty IV too, as the AES argument errors further
        // down do.
        EXPECT_TRUE(log.Contains("Key"));
    }
    EXPECT_EQ(fake->Count("req"), 0);
}

TEST_F(SocketMessagesTest, KeysComeFromTheSettingsOnce) {
    EXPECT_EQ(SocketHandler::ENCKEY, nettest::kTestKey);
    EXPECT_EQ(SocketHandler::ENCIV, nettest::kTestIv);
    // The keys are static members and already filled, so a session built after the settings have
    // changed keeps the first key.
    engine::Settings::Reset({{"aes_key", "another key"}});
    handler.reset();
    handler = std::make_unique<SocketHandler>(std::make_unique<nettest::FakeTransport>());
    EXPECT_EQ(SocketHandler::ENCKEY, nettest::kTestKey);
}

TEST_F(SocketMessagesTest, ChatGoesPlainAndUnwrapped) {
    StartSession();
    engine::Json envelope = {{"en", "CHAT"}, {"data", {{"msg", "héllo"}}}};
    handler->SendChatData(envelope);
    ASSERT_EQ(fake->Count("chat"), 1);
    // The argument is the envelope itself: no encryption and no "data" wrapper around it, unlike
    // "req".
    EXPECT_EQ(fake->emitted.back().argument, envelope);
    EXPECT_EQ(fake->Count("req"), 0);
}

TEST_F(SocketMessagesTest, ResIsDecryptedLoggedAndHandedOn) {
    StartSession();
    engine::log::Capture log;
    engine::Json envelope = {{"en", "user_data"}, {"data", {{"name", "Zoë"}, {"at", "tok-1"}}}};
    fake->Fire("res", ResOf(envelope));
    EXPECT_EQ(handler->socketState, SocketState::Running);
    ASSERT_EQ(responses.size(), 1u);
    // Subscribers get the token unmasked; the masking touches the log line alone.
    EXPECT_EQ(responses[0], envelope);
    ASSERT_TRUE(log.Contains("<color=blue>RECEIVE : </color>{"));
    EXPECT_FALSE(log.Contains("tok-1"));
}

TEST_F(SocketMessagesTest, BadResIsDroppedAndTheSessionGoesOn) {
    StartSession();
    struct Case {
        const char* what;
        engine::Json argument;
    };
    // Encrypted properly with the right key, so decryption succeeds and it is the parsing that has
    // to refuse it.
    auto notJson =
        protocol::AesCipher::AESEncrypt("not json {", nettest::kTestKey, nettest::kTestIv);
    // The brackets balance, so the text is well-formed JSON and its depth is the one thing wrong
    // with it. A parser that recursed without a limit could run out of stack here.
    auto deep = protocol::AesCipher::AESEncrypt(
        R"({"en":"X","data":)" + std::string(100000, '[') + std::string(100000, ']') + "}",
        nettest::kTestKey, nettest::kTestIv);
    // The cases fail at different stages: the shape of the argument, the type of "data", the
    // Base64, the decryption and the parsing. The truncated one keeps 8 Base64 characters, at most
    // 6 bytes, which is less than one 16-byte AES block.
    const Case cases[] = {
        {"null", engine::Json()},
        {"a text", engine::Json("abc")},
        {"no data", engine::Json{{"x", 1}}},
        {"empty data", engine::Json{{"data", ""}}},
        {"not Base64", engine::Json{{"data", "@@@"}}},
        {"number", engine::Json{{"data", 5}}},
        {"another key", ResOf({{"en", "X"}}, "ffffffffffffffffffffffffffffffff")},
        {"not JSON", engine::Json{{"data", notJson.text}}},
        {"truncated", engine::Json{{"data", notJson.text.substr(0, 8)}}},
        {"nested 100,000 deep", engine::Json{{"data", deep.text}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set back before each case; otherwise the Running left by the case before would satisfy
        // the check below.
        handler->socketState = SocketState::Open;
        engine::log::Capture log;
        fake->Fire("res", c.argument);
        // Even an unreadable message shows that the connection is alive, so the state moves to
        // Running before the content matters.
        EXPECT_EQ(handler->socketState, SocketState::Running);
        EXPECT_FALSE(log.lines().empty());
        EXPECT_FALSE(log.Contains("RECEIVE"));
    }
    EXPECT_TRUE(responses.empty());
    // A good message after the ten bad ones still arrives, and the socket was not closed on their
    // account.
    fake->Fire("res", ResOf({{"en", "OK"}, {"data", engine::Json::object()}}));
    EXPECT_EQ(responses.size(), 1u);
    EXPECT_EQ(fake->closes, 0);
}

TEST_F(SocketMessagesTest, ResWithoutSubscribersIsFine) {
    StartSession();
    // Drops the fixture's own subscriber, so the event is raised with nobody listening; the state
    // has to change regardless.
    SocketHandler::OnSocketResponse.Clear();
    fake->Fire("res", ResOf({{"en", "OK"}}));
    EXPECT_EQ(handler->socketState, SocketState::Running);
}

TEST_F(SocketMessagesTest, ClientEventsSetTheState) {
    handler->Create();
    // Just past the first second: Init has registered the handlers, while Connect, due a second
    // later, has not run. The events below are therefore the only cause of the state changes.
    Run(1.05f);
    struct Step {
        const char* event;
        SocketState state;
        const char* line;
    };
    // Played in order on one session, each event replacing the state the last one left. A null
    // line means that the log is not checked for that event.
    const Step steps[] = {
        {"open", SocketState::Open, "socket open"},
        {"pong", SocketState::Running, nullptr},
        {"error", SocketState::Error, "socket error"},
        {"close", SocketState::Close, "socket close"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.event);
        engine::log::Capture log;
        fake->Fire(s.event);
        EXPECT_EQ(handler->socketState, s.state);
        if (s.line) {
            EXPECT_TRUE(log.Contains(s.line));
        }
    }
    // Left by the closing step: the session counts as closed and may raise a login again once it
    // reopens.
    EXPECT_TRUE(handler->isSocketClosed);
    EXPECT_TRUE(handler->isCanSendRLR);
}

TEST_F(SocketMessagesTest, AesArgumentErrorsNameTheArgument) {
    struct Case {
        std::string text, key, iv;
        bool encrypt;
        const char* name;
    };
    // An empty text is named differently for each direction. The last three have a text, so the
    // key or the IV is what fails, and an empty IV is reported under "Key" too.
    const Case cases[] = {
        {"", nettest::kTestKey, nettest::kTestIv, true, "plainText"},
        {"", nettest::kTestKey, nettest::kTestIv, false, "cipherText"},
        {"x", "", nettest::kTestIv, true, "Key"},
        {"x", nettest::kTestKey, "", true, "Key"},
        {"QUJD", "", nettest::kTestIv, false, "Key"},
    };
    for (const Case& c : cases) {
        auto result = c.encrypt ? SocketHandler::AESEncrypt(c.text, c.key, c.iv)
                                : SocketHandler::AESDecrypt(c.text, c.key, c.iv);
        EXPECT_FALSE(result.ok());
        EXPECT_NE(result.error.find(c.name), std::string::npos) << result.error;
    }
    // A character outside ASCII shows that the text survives the round trip as UTF-8 bytes.
    auto round = SocketHandler::AESEncrypt("{\"en\":\"Ü\"}", nettest::kTestKey, nettest::kTestIv);
    ASSERT_TRUE(round.ok());
    EXPECT_EQ(SocketHandler::AESDecrypt(round.text, nettest::kTestKey, nettest::kTestIv).text,
              "{\"en\":\"Ü\"}");
}

}  // namespace
