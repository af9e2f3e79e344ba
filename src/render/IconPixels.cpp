/*
 * Paints icons, avatars and UI shapes by formula, choosing the painter from the name in
 * GenerateIcon. The painters visit pixel centres, work out how far inside a shape each one lies,
 * and turn that distance into soft coverage through Edge. Coloured pictures stack layers with
 * Over, back to front; white ones merge their shapes into a single distance first. In these
 * pictures y grows upwards, so small y values are the bottom.
 */
#include "render/IconPixels.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "render/FlagPixels.h"
#include "services/Avatars.h"

namespace render {

using engine::Color;

namespace {
// Coverage of a shape edge: 1 inside, 0 outside, a one-pixel soft border.
float Edge(float distanceInside) {
    // A pixel centre right on the edge gives 0.5, one a quarter pixel inside 0.75, and half a
    // pixel outside gives 0.
    return std::clamp(distanceInside + 0.5f, 0.f, 1.f);
}

// Colours are not premultiplied, hence the division by the resulting alpha. Half coverage of an
// opaque colour over a clear pixel gives alpha 0.5 with the colour unchanged, so soft borders do
// not darken.
Color Over(Color under, Color over, float coverage) {
    float a = over.a * coverage;
    float outA = a + under.a * (1 - a);
    // Nothing visible in either layer; this also avoids dividing by zero.
    if (outA <= 0) return Color::Clear();
    auto ch = [&](float o, float u) { return (o * a + u * under.a * (1 - a)) / outA; };
    return {ch(over.r, under.r), ch(over.g, under.g), ch(over.b, under.b), outA};
}

// One colour per portrait in turn; the robot is drawn with another than the player's.
const Color kAvatarBackgrounds[avatars::kPortraitColours] = {
    {0.95f, 0.45f, 0.25f, 1}, {0.25f, 0.6f, 0.95f, 1}, {0.4f, 0.8f, 0.4f, 1},
    {0.85f, 0.35f, 0.65f, 1}, {0.95f, 0.75f, 0.2f, 1}, {0.5f, 0.45f, 0.9f, 1},
    {0.3f, 0.75f, 0.75f, 1},
};
const Color kSkins[4] = {{0.98f, 0.84f, 0.7f, 1},
                         {0.87f, 0.67f, 0.5f, 1},
                         {0.7f, 0.5f, 0.35f, 1},
                         {0.45f, 0.3f, 0.2f, 1}};
const Color kShirts[5] = {{0.15f, 0.2f, 0.45f, 1},
                          {0.8f, 0.15f, 0.15f, 1},
                          {0.1f, 0.45f, 0.25f, 1},
                          {0.2f, 0.2f, 0.2f, 1},
                          {0.95f, 0.95f, 0.95f, 1}};

// A round portrait: coloured disc, shoulders in a shirt, a head, hair.
Image Avatar(int n) {
    const int size = 256;
    Image img(size, size);
    // Numbers below 1 are drawn as portrait 1.
    int k = std::max(n, 1) - 1;
    Color bg = kAvatarBackgrounds[k % avatars::kPortraitColours];
    // The different steps keep skin, shirt and hair from changing in lockstep. For n = 5, k is 4:
    // skin 0, shirt 12 % 5 = 2, and the hair is first brown, then blond, because the later test
    // wins.
    Color skin = kSkins[(k / 7 + k) % 4];
    Color shirt = kShirts[(k * 3) % 5];
    Color hair = Color{0.15f, 0.1f, 0.05f, 1};
    if (k % 3 == 1) hair = {0.55f, 0.35f, 0.15f, 1};
    if (k % 5 == 4) hair = {0.9f, 0.8f, 0.4f, 1};
    const float c = size / 2.f, r = size / 2.f - 2;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
            float dc = std::hypot(px - c, py - c);
            float inDisc = Edge(r - dc);
            if (inDisc <= 0) continue;
            Color out = bg;
            // Shoulders: an ellipse rising from the bottom.
            float sx = (px - c) / (size * 0.38f), sy = (py - size * 0.05f) / (size * 0.33f);
            // The ellipse test gives a ratio, 1 at the rim, so it is scaled to roughly pixels
            // before Edge. The centre is at y 12.8 and the top at about 97.
            out = Over(out, shirt, Edge((1 - std::sqrt(sx * sx + sy * sy)) * size * 0.3f));
            // Hair behind the head, then the head.
            float hx = px - c, hy = py - size * 0.56f;
            float hairR = size * 0.22f;
            float hairTop = std::hypot(hx, (hy - size * 0.03f) * 1.05f);
            // Hair is kept to the upper half and has a larger radius than the head, about 56
            // against 46. The head painted next covers its middle and leaves a rim of about 11
            // pixels on top.
            if (py > size * 0.5f) out = Over(out, hair, Edge(hairR - hairTop));
            float head = std::hypot(hx, hy * 0.92f);
            out = Over(out, skin, Edge(size * 0.18f - head));
            // Eyes.
            for (float ex : {-0.065f, 0.065f}) {
                float e = std::hypot(px - (c + ex * size), py - size * 0.58f);
                out = Over(out, {0.1f, 0.1f, 0.12f, 1}, Edge(size * 0.018f - e));
            }
            // A smile: an arc below the eyes.
            float m = std::hypot(px - c, py - size * 0.55f);
            // Cuts the lower part out of a thin ring of radius about 22 around y 141; its lowest
            // point is near y 119. Coverage is a plain 1, so this arc has no soft border.
            if (py < size * 0.52f && std::fabs(m - size * 0.085f) < size * 0.012f &&
                std::fabs(px - c) < size * 0.07f)
                out = Over(out, {0.55f, 0.2f, 0.2f, 1}, 1);
            // The layers lie on an opaque background, so the disc's soft border is applied once,
            // at the end.
            out.a *= inDisc;
            img.Set(x, y, out);
        }
    }
    return img;
}

Image Coin() {
    const int size = 128;
    Image img(size, size);
    const float c = size / 2.f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float d =
                std::hypot(static_cast<float>(x) + 0.5f - c, static_cast<float>(y) + 0.5f - c);
            float outer = Edge(c - 2 - d);
            if (outer <= 0) continue;
            Color col{0.85f, 0.6f, 0.1f, 1};
            col = Over(col, {1.f, 0.82f, 0.25f, 1}, Edge(c * 0.8f - d));
            // A raised ring and a light from the upper left.
            if (std::fabs(d - c * 0.62f) < 3) col = Over(col, {0.8f, 0.55f, 0.08f, 1}, 1);
            // Runs from about +0.25 at the upper left to -0.25 at the lower right. Blue is left
            // alone, so the lit side stays golden instead of turning white.
            float light = (static_cast<float>(y - x)) / size * 0.25f;
            col = {std::min(1.f, col.r + light), std::min(1.f, col.g + light), col.b, outer};
            img.Set(x, y, col);
        }
    return img;
}

Image RacketIcon() {
    const int size = 128;
    Image img(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
            Color out = Color::Clear();
            // Handle: a slanted bar towards the lower right.
            float hx = px - 86, hy = py - 34;
            // Turns the axes by 45 degrees: along grows to the lower right, across measures the
            // distance from the bar's middle line.
            float along = (hx - hy) * 0.7071f, across = (hx + hy) * 0.7071f;
            // Starting at -8 tucks the handle's end under the blade, which is painted after it.
            if (along > -8 && along < 34)
                out = Over(out, {0.7f, 0.5f, 0.3f, 1}, Edge(8 - std::fabs(across)));
            float d = std::hypot((px - 54) / 1.05f, py - 74);
            // The blade is two discs, 46 and 41 in radius, so a 5 pixel rim shows around the red.
            out = Over(out, {0.55f, 0.35f, 0.2f, 1}, Edge(46 - d));
            out = Over(out, {0.85f, 0.1f, 0.1f, 1}, Edge(41 - d));
            img.Set(x, y, out);
        }
    return img;
}

Image Star() {
    const int size = 128;
    Image img(size, size);
    const float c = size / 2.f, kPi = 3.14159265f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float dx = static_cast<float>(x) + 0.5f - c, dy = static_cast<float>(y) + 0.5f - c;
            float a = std::atan2(dy, dx) - kPi / 2, d = std::hypot(dx, dy);
            // Position within one fifth of the turn, from 0 to 1, with 0 straight up. Adding 20
            // pi, a whole number of fifths, makes the angle positive without moving it, as fmod
            // would keep a negative sign.
            float seg = std::fmod(a + 20 * kPi, 2 * kPi / 5) / (2 * kPi / 5);
            // Points (seg 0 or 1) reach 0.9 of c, about 58 pixels; the notches halfway between
            // (seg 0.5) stay at 0.45, about 29.
            float radius = c * (0.45f + 0.5f * std::fabs(seg - 0.5f) * 2 * 0.9f);
            img.Set(x, y, Color{1, 0.8f, 0.15f, Edge(radius - d)});
        }
    return img;
}

// A white loudspeaker facing right: a box and a cone; with sound on, three
// sound waves in front of it; with sound off, a cross in their place.
Image Speaker(bool on) {
    const int size = 128;
    Image img(size, size);
    const float cy = size / 2.f, mouth = 70;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
            const float dy = std::fabs(py - cy);
            // The box, then the cone widening from its front to the mouth.
            float box = std::min({px - 14, 40 - px, 17 - dy});
            float t = std::clamp((px - 40) / (mouth - 40), 0.f, 1.f);
            // The half height grows from 17 to 44; at x 55, t is 0.5 and it is 30.5. Starting at
            // 38 overlaps the box by 2 pixels, so no soft seam shows between them.
            float cone = std::min({px - 38, mouth - px, 17 + 27 * t - dy});
            float shape = std::max(box, cone);
            if (on) {
                const float r = std::hypot(px - mouth + 12, py - cy);
                const float angle = std::atan2(py - cy, px - mouth + 12);
                for (float radius : {26.f, 40.f, 54.f}) {
                    float ring = std::min(3.5f - std::fabs(r - radius), 0.8f - std::fabs(angle));
                    // The angle limit is in radians, not pixels. Inside values are scaled up so
                    // that 0.125 already gives full coverage; outside they stay as they are, so
                    // the wave ends fade out gradually.
                    shape = std::max(shape, ring * (ring < 0 ? 1.f : 4.f));
                }
            } else {
                const float cx = 98, half = 22;
                for (float sign : {1.f, -1.f}) {
                    // A bar along the diagonal through the cross's centre.
                    float along = ((px - cx) + sign * (py - cy)) * 0.7071f;
                    float across = ((px - cx) - sign * (py - cy)) * 0.7071f;
                    // Each bar is 12 pixels wide and reaches about 31 along the diagonal, which is
                    // 22 in x and in y.
                    float bar =
                        std::min(6.f - std::fabs(across), half * 1.4142f - std::fabs(along));
                    shape = std::max(shape, bar);
                }
            }
            img.Set(x, y, Color{1, 1, 1, Edge(shape)});
        }
    return img;
}

// A white radio mast sending waves, struck through: no connection.
Image NoSignal() {
    const int size = 128;
    Image img(size, size);
    const float cx = size / 2.f, top = 92;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
            // The mast narrows from its foot to the top; a ball on the top.
            float t = std::clamp((py - 14) / (top - 14), 0.f, 1.f);
            // The half width shrinks from 16 at the foot to 3 at the top.
            float mast = std::min({py - 14, top - py, 16 - 13 * t - std::fabs(px - cx)});
            float shape = std::max(mast, 7 - std::hypot(px - cx, py - top));
            // Two waves on each side of the top.
            const float r = std::hypot(px - cx, py - top);
            // Taking the absolute x mirrors the angle, so one test draws the waves on both sides.
            const float side = std::fabs(std::atan2(py - top, std::fabs(px - cx)));
            for (float radius : {22.f, 36.f}) {
                // Multiplying by the radius turns the leftover angle into arc length in pixels,
                // which gives wave ends the same soft border as the sides.
                float wave = std::min(3.5f - std::fabs(r - radius), (0.7f - side) * radius);
                shape = std::max(shape, wave);
            }
            // The stroke through it, from the upper left to the lower right.
            float along = ((px - cx) - (py - 64)) * 0.7071f;
            float across = ((px - cx) + (py - 64)) * 0.7071f;
            shape = std::max(shape, std::min(5.f - std::fabs(across), 58 - std::fabs(along)));
            img.Set(x, y, Color{1, 1, 1, Edge(shape)});
        }
    return img;
}

// A white rounded rectangle (panels and buttons tint it) and a white circle.
Image Rounded(float cornerFraction) {
    const int size = 128;
    Image img(size, size);
    const float r = size * cornerFraction, h = size / 2.f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Distances past an inner square whose corners are the centres of the rounding. With a
            // fraction of 0.25, r is 32 and the square reaches 32 from the middle.
            float qx = std::fabs(static_cast<float>(x) + 0.5f - h) - (h - r);
            float qy = std::fabs(static_cast<float>(y) + 0.5f - h) - (h - r);
            float outside =
                std::hypot(std::max(qx, 0.f), std::max(qy, 0.f)) + std::min(std::max(qx, qy), 0.f);
            // The extra 1 keeps a pixel of margin, so the soft border is not cut off by the
            // image's edge.
            img.Set(x, y, Color{1, 1, 1, Edge(r - outside - 1)});
        }
    return img;
}

// Accepts only a prefix followed by a whole number of at least 1: "12" passes, while an empty
// rest, "0", "-3", "12a" and a value too large for int give nullopt.
std::optional<int> Number(std::string_view name, std::string_view prefix) {
    if (name.substr(0, prefix.size()) != prefix) return std::nullopt;
    std::string_view digits = name.substr(prefix.size());
    int value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc() || end != digits.data() + digits.size() || value < 1) return std::nullopt;
    return value;
}
}  // namespace

std::optional<Image> GenerateIcon(std::string_view name) {
    if (auto n = Number(name, "Useravtar/")) return Avatar(*n);
    if (name == "icon/coin") return Coin();
    if (name == "icon/racket") return RacketIcon();
    if (name == "icon/star") return Star();
    if (name == kSoundOnIcon) return Speaker(true);
    if (name == kSoundOffIcon) return Speaker(false);
    if (name == kNoSignalIcon) return NoSignal();
    // GenerateFlag returns nullopt for names that are not flags, so the search goes on to the UI
    // shapes.
    if (auto flag = GenerateFlag(name)) return flag;
    if (name == "ui/rounded") return Rounded(0.25f);
    if (name == "ui/circle") return Rounded(0.5f);
    return std::nullopt;
}

}  // namespace render
