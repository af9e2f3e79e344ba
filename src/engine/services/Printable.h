#pragma once
// Outside text (addresses, names) shown in a log line: control characters
// become '?', so a value cannot forge extra log lines, and long values are cut.

#include <string>
#include <string_view>

namespace engine {

inline std::string Printable(std::string_view text, size_t longest = 200) {
    std::string out;
    for (char c : text.substr(0, longest)) {
        auto u = static_cast<unsigned char>(c);
        out += (u < 0x20 || u == 0x7f) ? '?' : c;
    }
    if (text.size() > longest) out += "...";
    return out;
}

}  // namespace engine
