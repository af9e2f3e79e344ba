/*
 * Checks the codec that turns a JSON envelope into an encrypted argument and back, and the helpers
 * that read and log envelopes. Seal prints the envelope, encrypts the text and stores it as a
 * string under "data"; Open undoes these steps and tells through OpenFailure which one stopped it.
 * The codec tests share one key and IV, so text encrypted directly with AesCipher can be opened by
 * the codec too. The later tests need no codec and work on plain envelopes and names.
 */
#include <gtest/gtest.h>

#include "protocol/AesCipher.h"
#include "protocol/Base64.h"
#include "protocol/Envelope.h"
#include "protocol/LogForm.h"

namespace {

using engine::Json;
using protocol::EnvelopeCodec;
using protocol::OpenFailure;

// The lengths matter: 32 characters for the key and 16 for the IV, which is one AES block.
const std::string kKey = "k3y-for-tests-only-0123456789abc";
const std::string kIv = "iv-tests-only-16";

Json Envelope(const char* code, Json data) {
    return protocol::MakeEnvelope(code, std::move(data));
}

TEST(Envelope, RoundTripsATableOfEnvelopes) {
    EnvelopeCodec codec(kKey, kIv);
    Json large = Json::object();
    large["rows"] = Json::array();
    for (int i = 0; i < 3000; ++i)
        large["rows"].push_back({{"n", "player " + std::to_string(i)}, {"c", i}});
    // The last envelope has fields beside "en" and "data", so equality after the round trip shows
    // that Seal keeps the whole object. 12.5f has an exact binary value and so survives printing
    // and parsing unchanged.
    const Json envelopes[] = {
        Envelope("RLR", Json::object()),
        Envelope("MESSAGE",
                 {{"msg", "Zo\xC3\xAB \xE5\x8D\x93\xE7\x90\x83 \xF0\x9F\x8F\x93 \"quoted\" \\ /"}}),
        Envelope("CLR", {{"pos", "(1.5, 2.1, -0.3)"}, {"speed", 12.5f}, {"turn", true}}),
        Envelope("BETLISTR", large),
        Json{{"en", "BCTR"}, {"data", Json::object()}, {"coins", 5}, {"time", "12:00"}},
    };
    for (const Json& envelope : envelopes) {
        std::optional<Json> argument = codec.Seal(envelope);
        ASSERT_TRUE(argument.has_value());
        ASSERT_TRUE(argument->is_object());
        ASSERT_TRUE((*argument)["data"].is_string());
        // Starts at a wrong value, so the check for None below proves that Open also writes the
        // result on success.
        OpenFailure failure = OpenFailure::NotJson;
        std::optional<Json> opened = codec.Open(*argument, &failure);
        ASSERT_TRUE(opened.has_value()) << protocol::Describe(failure);
        EXPECT_EQ(failure, OpenFailure::None);
        EXPECT_EQ(*opened, envelope);
        EXPECT_EQ(protocol::EventCode(*opened), protocol::EventCode(envelope));
    }
}

// The plain text is 22 bytes, which padding brings to 32, hence 44 base64 characters. A space or
// another key order in the printed JSON would change the cipher text.
TEST(Envelope, SealPrintsCompactJsonBeforeEncrypting) {
    EnvelopeCodec codec(kKey, kIv);
    std::optional<Json> argument = codec.Seal(Envelope("RLR", Json::object()));
    ASSERT_TRUE(argument);
    // The known cipher text of {"data":{},"en":"RLR"} with the test key.
    EXPECT_EQ((*argument)["data"], "7RmgAryFGm+q6G2TIBMusNCLf8Yx3ubygiwXlgAw6jc=");
}

TEST(Envelope, OpenNamesEveryWayIn) {
    EnvelopeCodec codec(kKey, kIv);
    // Encrypts raw text without going through Seal, so that content that is no envelope can reach
    // the steps after decryption.
    auto sealedText = [&](const std::string& plain) {
        return Json{{"data", protocol::AesCipher::AESEncrypt(plain, kKey, kIv).text}};
    };
    struct Case {
        Json argument;
        OpenFailure failure;
    };
    // Each row stops at a different point of Open. A missing and an empty "data" both count as
    // NoData, while a number there counts as NotBase64. The ten encoded bytes are valid base64 but
    // do not fill a 16-byte cipher block, so they fail one step later.
    const Case cases[] = {
        {Json("text"), OpenFailure::NotAnObject},
        {Json::object(), OpenFailure::NoData},
        {Json{{"data", ""}}, OpenFailure::NoData},
        {Json{{"data", "%%%"}}, OpenFailure::NotBase64},
        {Json{{"data", protocol::EncodeBase64("0123456789")}}, OpenFailure::NotDecryptable},
        {sealedText("not json"), OpenFailure::NotJson},
        {sealedText("[1,2]"), OpenFailure::NotAnEnvelope},
        {sealedText(R"({"en":"RLR","data":)" + std::string(100000, '[') + std::string(100000, ']') +
                    "}"),
         OpenFailure::TooDeep},
        {Json{{"data", 5}}, OpenFailure::NotBase64},
    };
    for (const auto& c : cases) {
        OpenFailure failure = OpenFailure::None;
        EXPECT_FALSE(codec.Open(c.argument, &failure).has_value())
            << engine::json::Print(c.argument);
        EXPECT_EQ(failure, c.failure) << engine::json::Print(c.argument);
    }
}

TEST(Envelope, CodecWithABadKeyRefusesToSeal) {
    EnvelopeCodec codec("short", kIv);
    EXPECT_FALSE(codec.Valid());
    EXPECT_FALSE(codec.Seal(Envelope("RLR", Json::object())).has_value());
}

TEST(Envelope, EventCodeFollowsTheReadingRule) {
    EXPECT_EQ(protocol::EventCode(Json{{"en", "RLR"}}), "RLR");
    EXPECT_EQ(protocol::EventCode(Json{{"en", 42}}), "42");
    EXPECT_FALSE(protocol::EventCode(Json{{"data", 1}}).has_value());
    EXPECT_FALSE(protocol::EventCode(Json::array()).has_value());
}

// The second list guards against a plain substring match: "ati", "date" and "status" contain "at"
// but must stay readable.
TEST(Envelope, SecretKeysAreKnownInAnyCase) {
    for (const char* key : {"at", "AT", "At", "accessToken", "access_token", "ACCESSTOKEN", "dids",
                            "DIDS", "token", "fbToken", "id_token", "receipt", "purchaseReceipt",
                            "signature", "Signature", "sig", "clientSecret", "password"})
        EXPECT_TRUE(protocol::IsSecretKey(key)) << key;
    for (const char* key : {"en", "data", "name", "coins", "uid", "ati", "date", "status"})
        EXPECT_FALSE(protocol::IsSecretKey(key)) << key;
}

// The limit is 16 bytes: ROUND_TIME_START fits exactly, and one more letter cuts it to four bytes
// plus the length.
TEST(Envelope, ShortCodeKeepsOurCodesAndCutsTheRest) {
    EXPECT_EQ(protocol::ShortCode("RLR"), "RLR");
    EXPECT_EQ(protocol::ShortCode("ROUND_TIME_START"), "ROUND_TIME_START");
    EXPECT_EQ(protocol::ShortCode("ROUND_TIME_STARTX"), "ROUN...(17 bytes)");
    EXPECT_EQ(protocol::ShortCode("NOPE"), "NOPE");
    // The explicit length carries the text past the NUL and stops before the newline. The NUL and
    // the escape byte each become "?".
    EXPECT_EQ(protocol::ShortCode(std::string("a\0b\x1b[31m\n", 8)), "a?b?[31m");
    std::string token = "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08";
    EXPECT_EQ(protocol::ShortCode(token), "9f86...(64 bytes)");
    EXPECT_LT(protocol::ShortCode(std::string(1 << 20, 'x')).size(), 32u);
}

TEST(Envelope, MaskedForLogHidesTokensAtAnyDepth) {
    Json envelope = Envelope("RLR", {{"at", "secret-token"},
                                     {"fdata", {{"dids", "device-ids"}, {"name", "x"}}},
                                     {"list", Json::array({{{"at", "t2"}}})}});
    Json masked = protocol::MaskedForLog(envelope);
    std::string printed = engine::json::Print(masked);
    EXPECT_EQ(printed.find("secret-token"), std::string::npos);
    EXPECT_EQ(printed.find("device-ids"), std::string::npos);
    EXPECT_EQ(printed.find("t2"), std::string::npos);
    EXPECT_EQ(masked["data"]["at"], "****");
    EXPECT_EQ(masked["data"]["fdata"]["name"], "x");
    EXPECT_EQ(envelope["data"]["at"], "secret-token");  // the original is untouched

    // The event code is itself untrusted text: this one has 32 characters, so its first twelve
    // must not show up in the log. The secret keys differ in case and sit at several depths.
    Json other =
        Envelope("x7Kq2mZp9Lw4Rt8Vb3Nc6Yd1Hf5Gj0Sa",
                 {{"AT", "t3"},
                  {"accessToken", "t4"},
                  {"deep", {{"Receipt", "t5"}, {"list", Json::array({{{"TOKEN", "t6"}}})}}}});
    printed = engine::json::Print(protocol::MaskedForLog(other));
    for (const char* secret : {"t3", "t4", "t5", "t6", "x7Kq2mZp9Lw4"})
        EXPECT_EQ(printed.find(secret), std::string::npos) << secret << " in " << printed;
}

}  // namespace
