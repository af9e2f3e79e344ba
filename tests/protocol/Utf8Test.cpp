/*
 * Exercises UTF-8 repair, validation and byte order mark removal on byte strings written as hex
 * escapes. Short inputs go through the copying repair, the in-place repair and the validity check
 * together, so the three must agree with one another. A second test slides damage along a long
 * text. The rule throughout is one U+FFFD for each malformed byte, not one for each broken
 * sequence.
 */
#include <gtest/gtest.h>

#include "protocol/Utf8.h"

namespace {

struct Case {
    std::string input;
    std::string repaired;
};

// U+FFFD itself takes three bytes, so a repair can lengthen the text: the two bytes C0 AF become
// six.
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
        std::string inPlace = c.input;
        protocol::RepairUtf8InPlace(inPlace);
        EXPECT_EQ(inPlace, c.repaired);
        EXPECT_EQ(protocol::IsValidUtf8(c.input), c.input == c.repaired);
        EXPECT_TRUE(protocol::IsValidUtf8(protocol::RepairUtf8(c.input)));
    }
}

// Long ASCII runs are read eight bytes at a time: a malformed byte at any place
// in or after such a run, or a sequence cut by the end of the text, is still found.
TEST(Utf8, FindsMalformedBytesAtEveryPlaceOfALongText) {
    const std::string ascii(40, 'a');
    const std::string ball = "\xF0\x9F\x8F\x93";
    for (size_t at = 0; at <= ascii.size(); ++at) {
        for (const std::string& bad : {std::string("\xFF"), std::string("\xE5\x8D")}) {
            std::string text = ascii.substr(0, at) + bad + ascii.substr(at) + ball;
            std::string expected = ascii.substr(0, at) + kFffd;
            // E5 announces three bytes and 8D is a good second one, but an 'a' or the ball's F0
            // follows, so both count as malformed.
            if (bad.size() == 2) expected += kFffd;
            expected += ascii.substr(at) + ball;
            EXPECT_EQ(protocol::RepairUtf8(text), expected) << at;
            EXPECT_FALSE(protocol::IsValidUtf8(text)) << at;
        }
        // Three of the ball's four bytes end the text, which gives three replacements.
        std::string cut = ascii.substr(0, at) + ball.substr(0, 3);
        EXPECT_EQ(protocol::RepairUtf8(cut), ascii.substr(0, at) + kFffd + kFffd + kFffd);
        EXPECT_TRUE(protocol::IsValidUtf8(ascii.substr(0, at) + ball));
    }
}

TEST(Utf8, DropsOneLeadingByteOrderMark) {
    EXPECT_EQ(protocol::DropByteOrderMark("\xEF\xBB\xBF{}"), "{}");
    EXPECT_EQ(protocol::DropByteOrderMark("\xEF\xBB\xBF\xEF\xBB\xBF{}"), "\xEF\xBB\xBF{}");
    EXPECT_EQ(protocol::DropByteOrderMark("{}"), "{}");
    // Two of the mark's three bytes are no mark and stay.
    EXPECT_EQ(protocol::DropByteOrderMark("\xEF\xBB"), "\xEF\xBB");
}

}  // namespace
