#include "server/PlayerName.h"

#include "protocol/Utf8.h"

namespace server {
namespace {

// A tag is short; a '<' with no '>' soon after is only a stray character.
constexpr size_t kLongestTag = 64;

bool IsBlank(unsigned char c) {
    return c < 0x20 || c == ' ' || c == 0x7f;
}

// True at the first byte of a UTF-8 character.
bool StartsCharacter(unsigned char c) {
    return (c & 0xC0) != 0x80;
}

}  // namespace

std::string CleanPlayerName(std::string_view text, size_t most) {
    std::string repaired = protocol::RepairUtf8(text);
    std::string out;
    out.reserve(repaired.size());
    bool blank = true;  // at the start, or after a blank already written
    size_t characters = 0;
    for (size_t i = 0; i < repaired.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(repaired[i]);
        if (c == '<') {
            size_t end = repaired.find_first_of("<>", i + 1);
            if (end != std::string::npos && repaired[end] == '>' && end - i <= kLongestTag)
                i = end;  // the whole tag goes
            continue;     // and a stray '<' alone
        }
        if (c == '>') continue;
        if (IsBlank(c)) {
            if (!blank) {
                if (characters == most) break;
                ++characters;
                out += ' ';
            }
            blank = true;
            continue;
        }
        if (StartsCharacter(c)) {
            if (characters == most) break;
            ++characters;
        }
        out += static_cast<char>(c);
        blank = false;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

}  // namespace server
