/*
 * Paints named textures in memory as 8-bit RGBA pixels, with no picture files and no graphics
 * calls. GenerateTexture is the way in: it takes the number out of table and bat names, compares
 * the other names whole, and hands the name to one painter. The painters work alike: they loop
 * over the pixels, turn the pixel position into a colour by formula, and store it through
 * Image::Set, which does the rounding and range checks. Irregularity comes from Hash, which
 * depends on its arguments alone, so these painters give the same pixels for a name on each call.
 */
#include "render/TexturePixels.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "render/IconPixels.h"

namespace render {

using engine::Color;

void Image::Set(int x, int y, Color c) {
    // Writes outside the image are dropped, so a painter may overshoot the edge without touching
    // other memory.
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    // Pixels lie row by row, four bytes each: in a 4 wide image, (1, 2) starts at byte (2 * 4 + 1)
    // * 4 = 36.
    std::size_t i = static_cast<std::size_t>((y * width + x) * 4);
    // The clamp must come before the cast, since a value above 1 would not fit a byte. 0.5 becomes
    // 127.5 and is stored as 128.
    auto to8 = [](float v) {
        return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f));
    };
    rgba[i] = to8(c.r);
    rgba[i + 1] = to8(c.g);
    rgba[i + 2] = to8(c.b);
    rgba[i + 3] = to8(c.a);
}

Color Image::Get(int x, int y) const {
    // Reading outside the image gives the clear colour, the counterpart of Set ignoring such
    // writes.
    if (x < 0 || y < 0 || x >= width || y >= height) return Color::Clear();
    std::size_t i = static_cast<std::size_t>((y * width + x) * 4);
    return {rgba[i] / 255.f, rgba[i + 1] / 255.f, rgba[i + 2] / 255.f, rgba[i + 3] / 255.f};
}

void Image::Fill(Color c) {
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) Set(x, y, c);
}

namespace {
constexpr float kPi = 3.14159265f;

Color Mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}
// Alpha is left alone. A factor above 1 lightens and may push a channel past 1, which Set later
// clamps.
Color Shade(Color c, float f) {
    return {c.r * f, c.g * f, c.b * f, c.a};
}

// Smooth value noise from an integer hash; the same everywhere.
float Hash(int x, int y, int seed) {
    // The sums run in unsigned arithmetic because overflow is intended and must wrap; signed
    // overflow would be undefined. Negative coordinates convert in a defined way too.
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u +
                      static_cast<std::uint32_t>(y) * 668265263u +
                      static_cast<std::uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    // The low 24 bits fit a float exactly, so the result covers 0 to 1 with both ends included.
    return static_cast<float>(h & 0xffffff) / static_cast<float>(0xffffff);
}
float ValueNoise(float x, float y, int seed) {
    // floor, not a plain cast, picks the cell: -0.25 belongs to cell -1, while a cast would give 0
    // and fold the noise around zero.
    int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
    float fx = x - static_cast<float>(xi), fy = y - static_cast<float>(yi);
    // Eases the fraction so that the slope is zero at cell borders and no grid shows: 0.25 becomes
    // 0.0625 * 2.5 = 0.156.
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    float a = Hash(xi, yi, seed), b = Hash(xi + 1, yi, seed);
    float c = Hash(xi, yi + 1, seed), d = Hash(xi + 1, yi + 1, seed);
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

const Color kTableColors[8] = {
    {0.05f, 0.25f, 0.55f, 1}, {0.06f, 0.38f, 0.20f, 1}, {0.55f, 0.10f, 0.10f, 1},
    {0.10f, 0.10f, 0.12f, 1}, {0.32f, 0.12f, 0.45f, 1}, {0.05f, 0.40f, 0.45f, 1},
    {0.50f, 0.28f, 0.08f, 1}, {0.22f, 0.26f, 0.32f, 1},
};

// Surface pattern of a table top: 0..5 (plain, stripes, diagonal, checks, rings, grain).
float TablePattern(int style, float u, float v, int seed) {
    // Each style answers within 0..1, which MakeTableTop relies on for its brightness range. The
    // seed matters to the grain style alone.
    switch (style) {
        case 1:
            return 0.5f + 0.5f * std::sin(v * 60.f);
        case 2:
            return 0.5f + 0.5f * std::sin((u * 1.8f + v) * 40.f);
        case 3:
            // 16 by 9 cells on the 512 x 288 table top make squares of 32 pixels.
            return ((static_cast<int>(u * 16) + static_cast<int>(v * 9)) % 2) ? 1.f : 0.f;
        case 4: {
            // Rings are centred on each half of the table. The factor 1.8 roughly undoes the 16:9
            // shape, so they look round.
            float du = (u - 0.25f) * 1.8f, dv = v - 0.5f;
            if (u > 0.5f) du = (u - 0.75f) * 1.8f;
            return 0.5f + 0.5f * std::sin(std::sqrt(du * du + dv * dv) * 70.f);
        }
        case 5:
            return ValueNoise(u * 4.f, v * 60.f, seed);
        default:
            return 0.5f;
    }
}

Image MakeTableTop(int pattern) {
    Image img(512, 288);
    const int n = std::max(pattern, 1) - 1;
    const Color base = TableColor(pattern);
    // The style moves on one extra step after every eight patterns, so a repeated palette entry
    // meets another surface: pattern 1 gets style 0, pattern 9 gets (8 + 1) % 6 = 3.
    const int style = (n + n / 8) % 6;
    // lineV is scaled by the image shape so that the border is about 6 pixels thick on all four
    // sides.
    const float lineU = 0.012f, lineV = lineU * 512.f / 288.f;
    for (int y = 0; y < img.height; ++y) {
        for (int x = 0; x < img.width; ++x) {
            // Sampling at pixel centres keeps the picture symmetric and u strictly between 0 and
            // 1.
            float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(img.width);
            float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(img.height);
            float p = TablePattern(style, u, v, n);
            float grain = ValueNoise(u * 90.f, v * 50.f, 7 + n) * 0.06f;
            Color c = Shade(base, 0.9f + 0.14f * p + grain);
            // A soft sheen towards the middle of the table.
            float du = u - 0.5f, dv = v - 0.5f;
            // The blend is 0.18 in the middle and reaches zero at a squared distance of 0.36.
            // Corners lie at 0.5, so without the max they would be mixed the wrong way.
            c = Mix(c, Shade(base, 1.35f), std::max(0.f, 0.18f - (du * du + dv * dv) * 0.5f));
            bool border = u < lineU || u > 1 - lineU || v < lineV || v > 1 - lineV;
            bool centre = std::fabs(v - 0.5f) < lineV * 0.35f;
            // Lines replace the finished colour, so neither grain nor sheen shows on them.
            if (border || centre) c = {0.96f, 0.96f, 0.94f, 1};
            img.Set(x, y, c);
        }
    }
    return img;
}

// Bat rubber: light (so the bat colour tints it) with a darker pattern.
Image MakeBatRubber(int pattern) {
    Image img(256, 256);
    const int n = std::max(pattern, 1) - 1;
    const int style = n % 8;
    // Turns the pattern by 0.37 radians per round of eight. It acts through the angle, so it shows
    // in style 3: pattern 12 is pattern 4 turned once.
    const float shift = static_cast<float>(n / 8) * 0.37f;
    for (int y = 0; y < img.height; ++y) {
        for (int x = 0; x < img.width; ++x) {
            float u = (static_cast<float>(x) + 0.5f) / 256.f,
                  v = (static_cast<float>(y) + 0.5f) / 256.f;
            float du = u - 0.5f, dv = v - 0.5f;
            float r = std::sqrt(du * du + dv * dv), a = std::atan2(dv, du) + shift;
            float dark = 0;  // 0 light .. 1 darkest
            switch (style) {
                case 0:
                    dark = 0;
                    break;
                case 1:
                    dark = std::sin((u + v) * 40.f) > 0.6f ? 0.6f : 0;
                    break;
                case 2:
                    dark = std::sin(r * 60.f) > 0.5f ? 0.55f : 0;
                    break;
                case 3:
                    // Six wedges. The jump of atan2 from pi to -pi changes the sine's argument by
                    // whole turns, so no seam appears.
                    dark = std::sin(a * 6.f) > 0.3f ? 0.5f : 0;
                    break;
                case 4: {
                    // Position inside one of 24 x 24 cells, measured from the cell's centre; the
                    // test below draws a dot of radius 0.3 cells.
                    float cx = std::fmod(u * 24.f, 1.f) - 0.5f,
                          cy = std::fmod(v * 24.f, 1.f) - 0.5f;
                    dark = cx * cx + cy * cy < 0.09f ? 0.45f : 0;
                    break;
                }
                case 5:
                    dark = ((static_cast<int>(u * 8) + static_cast<int>(v * 8)) % 2) ? 0.5f : 0;
                    break;
                case 6:
                    // The inner fmod makes a triangle wave along u. Added to v it bends the
                    // horizontal bands into zigzags.
                    dark = std::fabs(std::fmod(v * 10.f + std::fabs(std::fmod(u * 10.f, 2.f) - 1.f),
                                               1.f) -
                                     0.5f) < 0.12f
                               ? 0.6f
                               : 0;
                    break;
                case 7:
                    dark = r * 1.3f;
                    break;
            }
            float tex = ValueNoise(u * 120.f, v * 120.f, 31 + n) * 0.08f;
            // Even a dark value of 0.6 leaves 0.58 of the light, so a colour multiplied in stays
            // visible.
            float l = std::clamp(1.f - dark * 0.7f - tex, 0.f, 1.f);
            // A thin ring near the rim, like a brand's print.
            if (std::fabs(r - 0.44f) < 0.006f) l *= 0.55f;
            img.Set(x, y, {l, l, l, 1});
        }
    }
    return img;
}

Image MakeWood() {
    Image img(256, 64);
    for (int y = 0; y < img.height; ++y) {
        for (int x = 0; x < img.width; ++x) {
            float u = static_cast<float>(x) / 256.f, v = static_cast<float>(y) / 64.f;
            // Few cells along u and many along v stretch the noise into long fibres.
            float g = ValueNoise(u * 6.f, v * 40.f, 3);
            // The noise shifts the phase of the sine, so the growth lines waver instead of running
            // straight.
            float ring = 0.5f + 0.5f * std::sin((v * 30.f + g * 6.f) * kPi);
            Color light{0.86f, 0.68f, 0.45f, 1}, dark{0.62f, 0.42f, 0.24f, 1};
            img.Set(x, y, Mix(light, dark, ring * 0.6f + g * 0.2f));
        }
    }
    return img;
}

Image MakeNetMesh() {
    // Four squares of netting per tile; threads opaque, holes clear.
    Image img(64, 64);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            // The period of 16 divides 64, so the threads carry on without a break when the tile
            // repeats.
            bool thread = x % 16 < 2 || y % 16 < 2;
            // Holes stay white though fully clear, so filtering across a thread's edge does not
            // mix in black.
            img.Set(x, y, thread ? Color{0.92f, 0.92f, 0.95f, 0.9f} : Color{1, 1, 1, 0});
        }
    }
    return img;
}

Image MakeShadow() {
    // A blurred dark disc: full darkness in the middle, fading smoothly to nothing.
    Image img(128, 128);
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 128; ++x) {
            float du = (static_cast<float>(x) + 0.5f) / 64.f - 1.f;
            float dv = (static_cast<float>(y) + 0.5f) / 64.f - 1.f;
            float r = std::sqrt(du * du + dv * dv);
            // The test for r >= 1 is needed: towards the corners 1 - r * r is negative, and pow
            // with a fractional exponent would give NaN. At r = 0.5 alpha is about 0.63.
            float a = r >= 1.f ? 0.f : std::pow(1.f - r * r, 1.6f);
            img.Set(x, y, {0, 0, 0, a});
        }
    }
    return img;
}

Image MakeBall() {
    Image img(64, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) {
            bool seam = std::abs(y - 16) < 1;
            img.Set(x, y, seam ? Color{0.9f, 0.9f, 0.88f, 1} : Color{1, 1, 0.98f, 1});
        }
    return img;
}

Image MakeFloor(bool online) {
    Image img(512, 512);
    for (int y = 0; y < 512; ++y) {
        for (int x = 0; x < 512; ++x) {
            float u = static_cast<float>(x) / 512.f, v = static_cast<float>(y) / 512.f;
            Color c;
            if (!online) {
                // Warm wooden planks, eight across, with staggered joints.
                int plank = x / 64;
                // Moves the plank's joint by a hashed distance: with an offset of 100 the joint
                // falls at row 412, where the sum wraps to 0.
                float offset = Hash(plank, 0, 11) * 512.f;
                float along = std::fmod(static_cast<float>(y) + offset, 512.f);
                // The shift by plank number keeps the grain from running on across neighbouring
                // planks.
                float grain = ValueNoise(u * 30.f, v * 3.f + static_cast<float>(plank) * 5.f, 5);
                c = Mix({0.55f, 0.36f, 0.20f, 1}, {0.70f, 0.50f, 0.30f, 1},
                        grain * 0.7f + Hash(plank, 1, 12) * 0.3f);
                if (x % 64 < 2 || along < 2.f) c = Shade(c, 0.6f);
            } else {
                // A blue sports floor with a faint speckle and a light court line.
                float speck = ValueNoise(u * 200.f, v * 200.f, 9) * 0.08f;
                c = Shade({0.14f, 0.26f, 0.46f, 1}, 0.95f + speck);
                if (std::abs(x - 256) < 3 || std::abs(y - 256) < 3) c = {0.75f, 0.78f, 0.85f, 1};
            }
            img.Set(x, y, c);
        }
    }
    return img;
}

Image MakeWall(bool online) {
    Image img(256, 128);
    Color base = online ? Color{0.10f, 0.13f, 0.30f, 1} : Color{0.42f, 0.12f, 0.10f, 1};
    Color band = online ? Color{0.30f, 0.75f, 0.95f, 1} : Color{0.95f, 0.80f, 0.35f, 1};
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 256; ++x) {
            float v = static_cast<float>(y) / 128.f;
            // Rows count from the bottom, so the wall grows lighter towards the top.
            Color c = Shade(base, 0.8f + 0.4f * v);
            // The band covers rows 73 to 85. It is set before the joints, so those darken it as
            // well.
            if (std::fabs(v - 0.62f) < 0.05f) c = band;
            if (x % 64 < 1) c = Shade(c, 0.7f);  // panel joints
            img.Set(x, y, c);
        }
    }
    return img;
}

std::optional<int> PatternNumber(std::string_view name, std::string_view prefix) {
    if (name.substr(0, prefix.size()) != prefix) return std::nullopt;
    std::string_view digits = name.substr(prefix.size());
    int value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The whole rest must be a number from 1 up: "table/12" passes, while "table/", "table/3x",
    // "table/0" and a number too big for int give nullopt.
    if (ec != std::errc() || end != digits.data() + digits.size() || value < 1) return std::nullopt;
    return value;
}
}  // namespace

Color TableColor(int pattern) {
    int n = std::max(pattern, 1) - 1;
    Color c = kTableColors[n % 8];
    // Later rounds of the palette are a little lighter so every number differs.
    return Shade(c, 1.f + 0.12f * static_cast<float>((n / 8) % 4));
}

std::optional<Image> GenerateTexture(std::string_view name) {
    if (auto n = PatternNumber(name, "table/")) return MakeTableTop(*n);
    if (auto n = PatternNumber(name, "bat/")) return MakeBatRubber(*n);
    if (name == "wood") return MakeWood();
    if (name == "net") return MakeNetMesh();
    if (name == "shadow") return MakeShadow();
    if (name == "ball") return MakeBall();
    if (name == "floor/offline") return MakeFloor(false);
    if (name == "floor/online") return MakeFloor(true);
    if (name == "wall/offline") return MakeWall(false);
    if (name == "wall/online") return MakeWall(true);
    // Icons are asked after the fixed names above, so a name listed there never reaches
    // GenerateIcon, whereas "white" does.
    if (auto icon = GenerateIcon(name)) return icon;
    if (name == "white") {
        Image img(4, 4);
        img.Fill(Color::White());
        return img;
    }
    return std::nullopt;
}

}  // namespace render
