#include "protocol/Utf8.h"

#include <cstdint>
#include <cstring>

namespace protocol {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Length of the well-formed sequence starting at `at`, or 0 when it is malformed.
size_t SequenceLength(std::string_view s, size_t at) {
    auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char lead = byte(at);
    if (lead < 0x80) return 1;
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // overlong
        if (lead == 0xED) high = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;   // overlong
        if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
    } else {
        return 0;
    }
    if (at + length > s.size()) return 0;
    if (byte(at + 1) < low || byte(at + 1) > high) return 0;
    for (size_t k = 2; k < length; ++k) {
        if (byte(at + k) < 0x80 || byte(at + k) > 0xBF) return 0;
    }
    return length;
}

// The envelopes are nearly all ASCII JSON: eight bytes are tested at once while
// none has its top bit set, and only the rest goes through SequenceLength.
size_t AsciiRun(std::string_view s, size_t at) {
    while (at + 8 <= s.size()) {
        std::uint64_t word;
        std::memcpy(&word, s.data() + at, 8);
        if (word & 0x8080808080808080ull) break;
        at += 8;
    }
    while (at < s.size() && static_cast<unsigned char>(s[at]) < 0x80) ++at;
    return at;
}

// The index of the first malformed byte at or after `at`, or s.size().
size_t FirstMalformed(std::string_view s, size_t at) {
    while (true) {
        at = AsciiRun(s, at);
        if (at == s.size()) return at;
        size_t n = SequenceLength(s, at);
        if (n == 0) return at;
        at += n;
    }
}

// Appends the repaired form of s from `at` on, which starts with a malformed byte.
void AppendRepaired(std::string_view s, size_t at, std::string& out) {
    while (at < s.size()) {
        out += kReplacement;
        size_t end = FirstMalformed(s, at + 1);
        out.append(s.substr(at + 1, end - at - 1));
        at = end;
    }
}

}  // namespace

std::string RepairUtf8(std::string_view bytes) {
    size_t bad = FirstMalformed(bytes, 0);
    std::string out;
    if (bad == bytes.size()) return std::string(bytes);
    out.reserve(bytes.size() + 8);
    out.append(bytes.substr(0, bad));
    AppendRepaired(bytes, bad, out);
    return out;
}

void RepairUtf8InPlace(std::string& text) {
    size_t bad = FirstMalformed(text, 0);
    if (bad == text.size()) return;
    std::string out;
    out.reserve(text.size() + 8);
    out.append(text, 0, bad);
    AppendRepaired(text, bad, out);
    text = std::move(out);
}

bool IsValidUtf8(std::string_view bytes) {
    return FirstMalformed(bytes, 0) == bytes.size();
}

std::string_view DropByteOrderMark(std::string_view text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    return text;
}

}  // namespace protocol
