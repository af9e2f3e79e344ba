/*
 * Reads a hex colour text into channels from 0 to 1, two digits at a time.
 */
#include "engine/graph/Material.h"

#include <cctype>

namespace engine::graph {

namespace {
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    // The unsigned cast matters because tolower is undefined for negative char values.
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}
}  // namespace

bool ParseHtmlColor(const std::string& text, Color& out) {
    std::string_view s = text;
    if (!s.empty() && s.front() == '#') s.remove_prefix(1);
    if (s.size() != 6 && s.size() != 8) return false;
    // Alpha starts at 1 for six-digit texts; out is written only after every digit has passed.
    float channels[4] = {1, 1, 1, 1};
    for (std::size_t i = 0; i < s.size(); i += 2) {
        int hi = HexDigit(s[i]), lo = HexDigit(s[i + 1]);
        if (hi < 0 || lo < 0) return false;
        channels[i / 2] = static_cast<float>(hi * 16 + lo) / 255.f;
    }
    out = {channels[0], channels[1], channels[2], channels[3]};
    return true;
}

}  // namespace engine::graph
