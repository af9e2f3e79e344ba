/*
 * Builds the display forms of player names and picture addresses, and resets shared static state.
 * FilterTxt first splits a name at spaces, then cuts the words by code point, so multi-byte
 * characters stay whole. The shorter overloads of CheckURLContain and GetRobotPicUrl supply the
 * base address or the random generator and pass on to the longer ones, which callers can use
 * directly for predictable input.
 */
#include "core/SessionConstants.h"

#include <vector>

namespace {

// Splits UTF-8 text into characters (code points). A malformed byte becomes
// one character of its own, written as U+FFFD, so a cut never leaves half a
// sequence behind.
std::vector<std::string> SplitCharacters(std::string_view text) {
    static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
    std::vector<std::string> out;
    size_t i = 0;
    while (i < text.size()) {
        auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
        unsigned char lead = byte(i);
        // Stays 0 for a byte that cannot start a sequence: a stray continuation byte (0x80 to
        // 0xBF), 0xC0, 0xC1, or 0xF5 and above.
        size_t length = 0;
        unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
        if (lead < 0x80) {
            length = 1;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0) lo = 0xA0;  // no overlong forms
            if (lead == 0xED) hi = 0x9F;  // no surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            // A lower second byte would be an overlong form of a code point below U+10000.
            if (lead == 0xF0) lo = 0x90;
            // A higher second byte would go past U+10FFFF, the last code point.
            if (lead == 0xF4) hi = 0x8F;
        }
        // The length test keeps the loop below from reading past the end; a sequence cut off by
        // the end of the text counts as malformed.
        bool valid = length > 0 && i + length <= text.size();
        for (size_t k = 1; valid && k < length; ++k) {
            unsigned char c = byte(i + k);
            unsigned char min = k == 1 ? lo : 0x80;
            unsigned char max = k == 1 ? hi : 0xBF;
            valid = c >= min && c <= max;
        }
        if (valid) {
            out.emplace_back(text.substr(i, length));
            i += length;
        } else {
            out.emplace_back(kReplacement);
            // Steps over one byte only, so an intact character after a broken lead byte survives:
            // E2 41 gives U+FFFD and then "A".
            i += 1;
        }
    }
    return out;
}

std::string FirstCharacters(std::string_view text, size_t count) {
    std::string out;
    auto chars = SplitCharacters(text);
    for (size_t k = 0; k < chars.size() && k < count; ++k) out += chars[k];
    return out;
}

// Split at every single space, keeping empty words ("a  b" gives "a", "", "b").
std::vector<std::string_view> SplitAtSpaces(std::string_view text) {
    std::vector<std::string_view> words;
    size_t start = 0;
    while (true) {
        size_t space = text.find(' ', start);
        // The last piece is pushed even when it is empty, so the result has at least one word.
        // FilterTxt relies on this when it reads words[0].
        if (space == std::string_view::npos) {
            words.push_back(text.substr(start));
            return words;
        }
        words.push_back(text.substr(start, space - start));
        start = space + 1;
    }
}

}  // namespace

// Words after the second are ignored. Empty words count, so a leading space shifts the result: "
// Bob" splits into "" and "Bob" and gives " B.".
std::string SessionConstants::FilterTxt(std::string_view name) {
    auto words = SplitAtSpaces(name);
    std::string result = FirstCharacters(words[0], 9);
    if (words.size() > 1) result += " " + FirstCharacters(words[1], 1);
    return result + ".";
}

std::string SessionConstants::CheckURLContain(std::string_view url) {
    // Calling an unset std::function would throw, hence the test.
    std::string base = pictureBaseAddress ? pictureBaseAddress() : std::string();
    return CheckURLContain(url, base);
}

std::string SessionConstants::CheckURLContain(std::string_view url, std::string_view baseAddress) {
    if (url.find("https") != std::string_view::npos) return std::string(url);
    return std::string(baseAddress) + std::string(url);
}

std::string SessionConstants::GetRobotPicUrl() {
    // Seeded once, on the first call, and then kept for the life of the process.
    static std::mt19937 random{std::random_device{}()};
    return GetRobotPicUrl(random);
}

std::string SessionConstants::GetRobotPicUrl(std::mt19937& random) {
    std::uniform_int_distribution<int> avatar(1, 19);
    return "images/user_avatar/" + std::to_string(avatar(random)) + ".png";
}

void SessionConstants::RestoreInitialValues() {
    _isLive = is_Robot = reJoinBatMove = false;
    Reconnect = P_Allow = isMoreGameShow = isPSO = false;
    networkcondition = f_loginerror = f_cancellogin = false;
    DefaultImage = DefaultCountry = Picture{};
    DVCInfo.clear();
    OSInfo.clear();
    // Must match the initial value in the header, or a reset would differ from a fresh start.
    robot_speed = 5;
}
