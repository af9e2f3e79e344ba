/*
 * Checks AES-256-CBC encryption to Base64 text and back. The static calls take text, key and IV
 * and return a result with text, a fault and an error message, so refusals are checked as values.
 * A table of fixed answers anchors both directions and is used again to show that state kept per
 * thread does not leak from one call to the next. An instance holding its own key must agree with
 * the same table.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "protocol/AesCipher.h"
#include "protocol/Base64.h"

namespace {

using protocol::AesCipher;
using protocol::CipherFault;

// A key and IV for tests only; the deployment values live in settings files.
const std::string kKey = "k3y-for-tests-only-0123456789abc";
// The key has 32 bytes and the IV 16, the sizes this cipher needs. The refusal cases below cut or
// extend them by one byte, so keep these lengths.
const std::string kIv = "iv-tests-only-16";

struct KnownAnswer {
    std::string plain;
    std::string cipher;
};

// Produced independently with another AES-256-CBC implementation.
const KnownAnswer kKnown[] = {
    {R"({"data":{},"en":"RLR"})", "7RmgAryFGm+q6G2TIBMusNCLf8Yx3ubygiwXlgAw6jc="},
    {"{\"data\":{\"name\":\"Zo\xC3\xAB \xE5\x8D\x93\xE7\x90\x83\"},\"en\":\"MESSAGE\"}",
     "Aa5jqeq2XztJdt9OrUXqjQUPPu/TzqkYh3EFDC1JL2YVnj+skFJG4D2D9Xzn5732"},
    {"a", "qGkHSrFMh5wMdzTOy2WR7Q=="},
    // A whole block gets a whole block of padding.
    {"0123456789abcdef", "FUPDotxYll2Etq4x/AYIez577wHStzmJJcDysTUqHXM="},
};

TEST(AesCipher, MatchesKnownAnswersBothWays) {
    for (const auto& k : kKnown) {
        auto sealed = AesCipher::AESEncrypt(k.plain, kKey, kIv);
        ASSERT_TRUE(sealed.ok()) << sealed.error;
        EXPECT_EQ(sealed.text, k.cipher);
        auto opened = AesCipher::AESDecrypt(k.cipher, kKey, kIv);
        ASSERT_TRUE(opened.ok()) << opened.error;
        EXPECT_EQ(opened.text, k.plain);
    }
}

TEST(AesCipher, RoundTripsLargeText) {
    std::string large(200000, 'x');
    // The pattern repeats every 26 bytes, out of step with the 16-byte blocks, so swapping two
    // neighbouring blocks would change the text.
    for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>('a' + i % 26);
    auto sealed = AesCipher::AESEncrypt(large, kKey, kIv);
    ASSERT_TRUE(sealed.ok());
    EXPECT_EQ(AesCipher::AESDecrypt(sealed.text, kKey, kIv).text, large);
}

struct ArgumentCase {
    bool encrypt;
    std::string text, key, iv;
    std::string named;
};

// A missing or wrongly sized IV is reported under the name "Key" as well, so the message alone
// does not tell the two apart.
TEST(AesCipher, RefusesMissingArgumentsNamingThem) {
    const ArgumentCase cases[] = {
        {true, "", kKey, kIv, "plainText"},
        {false, "", kKey, kIv, "cipherText"},
        {true, "x", "", kIv, "Key"},
        {true, "x", kKey, "", "Key"},
        {false, "qGkHSrFMh5wMdzTOy2WR7Q==", "", kIv, "Key"},
        {false, "qGkHSrFMh5wMdzTOy2WR7Q==", kKey, "", "Key"},
        // A key or IV of the wrong size would make the cipher read past it.
        {true, "x", kKey.substr(0, 31), kIv, "Key"},
        {true, "x", kKey + "z", kIv, "Key"},
        {true, "x", kKey, kIv.substr(0, 15), "Key"},
    };
    for (const auto& c : cases) {
        auto result = c.encrypt ? AesCipher::AESEncrypt(c.text, c.key, c.iv)
                                : AesCipher::AESDecrypt(c.text, c.key, c.iv);
        EXPECT_FALSE(result.ok());
        EXPECT_EQ(result.fault, CipherFault::Argument);
        EXPECT_NE(result.error.find("argument error: " + c.named), std::string::npos)
            << result.error;
        EXPECT_TRUE(result.text.empty());
    }
}

TEST(AesCipher, RefusesCipherTextThatIsNotBase64OrDoesNotDecrypt) {
    struct Case {
        std::string cipher;
        CipherFault fault;
    };
    // This key is also 32 bytes long, so it passes the size check and the failure comes from
    // decrypting.
    const std::string otherKey = "another-key-for-tests-0123456789";
    // The second text lacks its "==" and so is not Base64. The next two decode to 5 and 17 bytes,
    // neither a multiple of the 16-byte block.
    const Case cases[] = {
        {"not base64!", CipherFault::NotBase64},
        {"qGkHSrFMh5wMdzTOy2WR7Q", CipherFault::NotBase64},
        {protocol::EncodeBase64("short"), CipherFault::NotDecryptable},
        {protocol::EncodeBase64(std::string(17, 'a')), CipherFault::NotDecryptable},
        // The right length encrypted with another key fails on its padding.
        {AesCipher::AESEncrypt("0123456789abcdef0123", otherKey, kIv).text,
         CipherFault::NotDecryptable},
    };
    for (const auto& c : cases) {
        auto result = AesCipher::AESDecrypt(c.cipher, kKey, kIv);
        EXPECT_EQ(result.fault, c.fault) << c.cipher << " " << result.error;
    }
}

// Decrypting is not byte for byte in these two cases: a leading EF BB BF is removed, and the stray
// FF becomes EF BF BD, the UTF-8 form of U+FFFD.
TEST(AesCipher, DecryptDropsAByteOrderMarkAndRepairsBadUtf8) {
    auto withBom = AesCipher::AESEncrypt("\xEF\xBB\xBF{}", kKey, kIv);
    EXPECT_EQ(AesCipher::AESDecrypt(withBom.text, kKey, kIv).text, "{}");
    auto badUtf8 = AesCipher::AESEncrypt("a\xFF", kKey, kIv);
    EXPECT_EQ(AesCipher::AESDecrypt(badUtf8.text, kKey, kIv).text, "a\xEF\xBF\xBD");
}

// Each thread keeps its contexts keyed between messages: another key, a refused
// message or another thread in between must not change any answer.
TEST(AesCipher, KnownAnswersHoldAcrossKeysRefusalsAndThreads) {
    const std::string otherKey = "another-key-for-tests-0123456789";
    auto checkAll = [&] {
        // Results are gathered in one bool that the threads can hand back. Once it is false, the
        // && skips the remaining cipher calls.
        bool held = true;
        for (const auto& k : kKnown) {
            held = held && AesCipher::AESEncrypt(k.plain, kKey, kIv).text == k.cipher;
            auto foreign = AesCipher::AESEncrypt(k.plain, otherKey, kIv);
            held = held && AesCipher::AESDecrypt(foreign.text, otherKey, kIv).text == k.plain;
            // A wrong key can by chance leave valid padding, about once in 256 texts. These inputs
            // are fixed, so the outcome repeats, but a new key or known answer may need another
            // choice.
            held = held && !AesCipher::AESDecrypt(foreign.text, kKey, kIv).ok();
            // Runs straight after the refusal above, so a context left half used by it would show
            // here.
            held = held && AesCipher::AESDecrypt(k.cipher, kKey, kIv).text == k.plain;
            // This IV has the right length and differs only in its last byte, so it is accepted
            // but must change the cipher text. A context that kept the earlier IV would fail here.
            held =
                held && AesCipher::AESEncrypt(k.plain, kKey, "iv-tests-only-17").text != k.cipher;
        }
        return held;
    };
    EXPECT_TRUE(checkAll());
    // Holds char rather than bool because vector<bool> packs its elements into shared bytes, and
    // threads writing neighbouring ones would race.
    std::vector<char> held(4, 0);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < held.size(); ++t) {
        // The index is captured by value, since the loop changes t while the thread runs; the rest
        // is shared by reference.
        threads.emplace_back([&, t] {
            bool all = true;
            for (int round = 0; round < 50; ++round) all = all && checkAll();
            held[t] = all;
        });
    }
    // Joining first makes the threads' writes to held visible to the checks that follow.
    for (auto& thread : threads) thread.join();
    for (char h : held) EXPECT_TRUE(h);
}

TEST(AesCipher, InstanceUsesItsKeyAndReportsValidity) {
    AesCipher cipher(kKey, kIv);
    EXPECT_TRUE(cipher.Valid());
    EXPECT_EQ(cipher.Encrypt("a").text, "qGkHSrFMh5wMdzTOy2WR7Q==");
    EXPECT_FALSE(AesCipher("short", kIv).Valid());
    EXPECT_FALSE(AesCipher(kKey, "").Valid());
}

}  // namespace
