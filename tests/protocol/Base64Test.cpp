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

}  // namespace
