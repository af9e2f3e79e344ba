#include <gtest/gtest.h>

#include "protocol/Utf8.h"

namespace {

struct Case {
    std::string input;
    std::string repaired;
};

const std::string kFffd = "\xEF\xBF\xBD";

TEST(Utf8, KeepsWellFormedTextAndReplacesEveryMalformedByte) {
    const Case cases[] = {
        {"plain", "plain"},
        {"Zo\xC3\xAB \xE5\x8D\x93\xE7\x90\x83 \xF0\x9F\x8F\x93",
         "Zo\xC3\xAB \xE5\x8D\x93\xE7\x90\x83 \xF0\x9F\x8F\x93"},
        {"a\xFF"
         "b",
         "a" + kFffd + "b"},                                  // impossible byte
        {"\xC3", kFffd},                                      // truncated
        {"\xC0\xAF", kFffd + kFffd},                          // overlong
        {"\xED\xA0\x80", kFffd + kFffd + kFffd},              // surrogate
        {"\xF4\x90\x80\x80", kFffd + kFffd + kFffd + kFffd},  // above U+10FFFF
        {"\x80", kFffd},                                      // lone continuation
    };
    for (const auto& c : cases) {
        EXPECT_EQ(protocol::RepairUtf8(c.input), c.repaired);
        EXPECT_EQ(protocol::IsValidUtf8(c.input), c.input == c.repaired);
        EXPECT_TRUE(protocol::IsValidUtf8(protocol::RepairUtf8(c.input)));
    }
}

TEST(Utf8, DropsOneLeadingByteOrderMark) {
    EXPECT_EQ(protocol::DropByteOrderMark("\xEF\xBB\xBF{}"), "{}");
    EXPECT_EQ(protocol::DropByteOrderMark("\xEF\xBB\xBF\xEF\xBB\xBF{}"), "\xEF\xBB\xBF{}");
    EXPECT_EQ(protocol::DropByteOrderMark("{}"), "{}");
    EXPECT_EQ(protocol::DropByteOrderMark("\xEF\xBB"), "\xEF\xBB");
}

}  // namespace
