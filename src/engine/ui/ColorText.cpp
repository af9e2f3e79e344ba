/*
 * Reads colours from hex or name text and writes them back as eight hex digits. ParseColor decides
 * by the first character: '#' leads to ParseHex, anything else to a search of the name table that
 * ignores ASCII case. Channels are floats from 0 to 1 in memory and bytes in text, so FormatColor
 * rounds to the nearest of 256 steps.
 */
#include "engine/ui/ColorText.h"

#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <utility>

namespace engine::ui {
namespace {

struct Named {
    std::string_view name;
    unsigned rgb;
};

// The colour names of the usual rich-text dialect.
constexpr std::array<Named, 24> kNames = {{
    {"aqua", 0x00ffff},    {"black", 0x000000},    {"blue", 0x0000ff},      {"brown", 0xa52a2a},
    {"cyan", 0x00ffff},    {"darkblue", 0x0000a0}, {"fuchsia", 0xff00ff},   {"green", 0x008000},
    {"grey", 0x808080},    {"gray", 0x808080},     {"lightblue", 0xadd8e6}, {"lime", 0x00ff00},
    {"magenta", 0xff00ff}, {"maroon", 0x800000},   {"navy", 0x000080},      {"olive", 0x808000},
    {"orange", 0xffa500},  {"purple", 0x800080},   {"red", 0xff0000},       {"silver", 0xc0c0c0},
    {"teal", 0x008080},    {"white", 0xffffff},    {"yellow", 0xffff00},    {"clear", 0x000000},
}};

// Gives -1 for a character that is not a hex digit, which makes ParseHex reject the whole text.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<Color> ParseHex(std::string_view hex) {
    if (hex.size() != 3 && hex.size() != 4 && hex.size() != 6 && hex.size() != 8) {
        return std::nullopt;
    }
    bool shortForm = hex.size() <= 4;
    size_t channels = shortForm ? hex.size() : hex.size() / 2;
    // Alpha stays 1 when the text has only three channels.
    float values[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < channels; ++i) {
        int v = 0;
        if (shortForm) {
            int d = HexDigit(hex[i]);
            if (d < 0) return std::nullopt;
            // A single digit stands for itself doubled, and d * 17 equals d * 16 + d: 'f' gives
            // 255 and '8' gives 136, the same as "88".
            v = d * 17;
        } else {
            int hi = HexDigit(hex[2 * i]), lo = HexDigit(hex[2 * i + 1]);
            if (hi < 0 || lo < 0) return std::nullopt;
            v = hi * 16 + lo;
        }
        values[i] = static_cast<float>(v) / 255.f;
    }
    return Color{values[0], values[1], values[2], values[3]};
}

}  // namespace

std::optional<Color> ParseColor(std::string_view text) {
    if (text.empty()) return std::nullopt;
    if (text[0] == '#') return ParseHex(text.substr(1));
    std::string lower;
    for (char c : text) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const Named& n : kNames) {
        if (n.name == lower) {
            Color c{((n.rgb >> 16) & 0xff) / 255.f, ((n.rgb >> 8) & 0xff) / 255.f,
                    (n.rgb & 0xff) / 255.f, 1};
            // "clear" has the same rgb as "black" in the table; only the alpha tells them apart.
            if (n.name == "clear") c.a = 0;
            return c;
        }
    }
    return std::nullopt;
}

std::string FormatColor(Color color) {
    // Clamping keeps each channel within two hex digits. For example, 0.5 * 255 is 127.5, which
    // rounds to 128 and prints as "80".
    auto byte = [](float v) { return static_cast<int>(std::lround(Clamp01(v) * 255.f)); };
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X%02X", byte(color.r), byte(color.g), byte(color.b),
                  byte(color.a));
    return buf;
}

}  // namespace engine::ui
