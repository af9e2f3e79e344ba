#include <gtest/gtest.h>

#include "protocol/Base64.h"

namespace {

struct Vector {
    std::string plain;
    std::string encoded;
};

// RFC 4648 test vectors plus bytes that use "+" and "/".
const Vector kVectors[] = {
    {"", ""},
    {"f", "Zg=="},
    {"fo", "Zm8="},
    {"foo", "Zm9v"},
    {"foob", "Zm9vYg=="},
    {"fooba", "Zm9vYmE="},
    {"foobar", "Zm9vYmFy"},
    {std::string("\xfb\xff\xbf", 3), "+/+/"},
    {std::string("\0\0\0", 3), "AAAA"},
};

TEST(Base64, EncodesTheStandardAlphabetWithPadding) {
    for (const auto& v : kVectors)
        EXPECT_EQ(protocol::EncodeBase64(v.plain), v.encoded) << v.encoded;
}

TEST(Base64, DecodesWhatItEncodes) {
    for (const auto& v : kVectors) {
        auto decoded = protocol::DecodeBase64(v.encoded);
        ASSERT_TRUE(decoded.has_value()) << v.encoded;
        EXPECT_EQ(*decoded, v.plain);
    }
    std::string all;
    for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
    EXPECT_EQ(protocol::DecodeBase64(protocol::EncodeBase64(all)), all);
}

TEST(Base64, RefusesMalformedText) {
    const char* bad[] = {
        "Zg",        // no padding
        "Zg=",       // short
        "Z===",      // too much padding
        "Zg==Zg==",  // padding in the middle
        "Zm9v\n",    // line break
        "Zm 9",      // blank
        "Zm9-",      // URL-safe alphabet is not the standard one
        "Zh==",      // unused bits set
        "Zm9=",      // unused bits set
        "=Zm9",      // padding first
        "Zm=v",      // padding not at the end
    };
    for (const char* text : bad) EXPECT_FALSE(protocol::DecodeBase64(text).has_value()) << text;
}

// The decoder checks a whole text at once; a fault deep inside a long text or in
// its last group must still be found.
TEST(Base64, RefusesAFaultAnywhereInALongText) {
    std::string bytes;
    for (int i = 0; i < 300; ++i) bytes += static_cast<char>(i * 7);
    const std::string good = protocol::EncodeBase64(bytes);
    for (size_t at : {size_t{0}, size_t{1}, good.size() / 2, good.size() - 5, good.size() - 1}) {
        for (char bad : {'=', '-', '\n', ' ', '\0', '\x80'}) {
            // A final "=" can make a well-formed text of its own.
            if (bad == '=' && at == good.size() - 1) continue;
            std::string text = good;
            text[at] = bad;
            EXPECT_FALSE(protocol::DecodeBase64(text).has_value()) << at << " " << int(bad);
        }
    }
}

TEST(Base64, RoundTripsEveryLengthAndReusesTheBuffer) {
    std::string out = "left over from an earlier message";
    for (size_t length = 0; length < 70; ++length) {
        std::string bytes;
        for (size_t i = 0; i < length; ++i) bytes += static_cast<char>(255 - i * 13);
        std::string text = protocol::EncodeBase64(bytes);
        EXPECT_EQ(text.size(), (length + 2) / 3 * 4);
        ASSERT_TRUE(protocol::DecodeBase64Into(text, out)) << text;
        EXPECT_EQ(out, bytes);
    }
}

}  // namespace
