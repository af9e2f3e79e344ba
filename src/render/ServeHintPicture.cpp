#include "render/ServeHintPicture.h"

#include <algorithm>
#include <cmath>

#include "engine/graph/HintTextureNames.h"

namespace render {
namespace {

using engine::Color;

constexpr int kSize = 128;

// Coverage of a pixel that lies `inside` units within a shape's edge.
float Cover(float inside) {
    return std::clamp(inside + 0.5f, 0.f, 1.f);
}

Color Over(Color under, Color over, float coverage) {
    const float a = over.a * coverage;
    const float out = a + under.a * (1 - a);
    if (out <= 0) return Color::Clear();
    auto mix = [&](float o, float u) { return (o * a + u * under.a * (1 - a)) / out; };
    return {mix(over.r, under.r), mix(over.g, under.g), mix(over.b, under.b), out};
}

// Distance from p to the segment a-b.
float SegmentDistance(float px, float py, float ax, float ay, float bx, float by) {
    const float dx = bx - ax, dy = by - ay;
    const float t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.f, 1.f);
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

template <typename Painter>
Image Paint(Painter paint) {
    Image img(kSize, kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            img.Set(x, y, paint(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f));
    return img;
}

// A red racket face up and to the left, its handle running down to the right
// into a hand: a palm with four fingers wrapped round the handle and a thumb.
Image Hand() {
    const Color rim{0.12f, 0.08f, 0.06f, 1};
    const Color rubber{0.86f, 0.12f, 0.1f, 1};
    const Color wood{0.72f, 0.52f, 0.3f, 1};
    const Color skin{0.96f, 0.78f, 0.62f, 1};
    return Paint([&](float px, float py) {
        Color out = Color::Clear();
        const float face = std::hypot((px - 52) / 1.05f, py - 80);
        out = Over(out, rim, Cover(42 - face));
        out = Over(out, rubber, Cover(38 - face));
        const float handle = SegmentDistance(px, py, 74, 52, 100, 22);
        out = Over(out, rim, Cover(10 - handle));
        out = Over(out, wood, Cover(7 - handle));
        // The palm round the handle, and the fingers across it.
        const float palm = std::hypot((px - 96) / 1.25f, (py - 26) / 0.9f);
        out = Over(out, rim, Cover(22 - palm));
        out = Over(out, skin, Cover(19 - palm));
        for (int f = 0; f < 4; ++f) {
            const float cx = 84 + 7.f * static_cast<float>(f),
                        cy = 40 - 7.f * static_cast<float>(f);
            const float finger = SegmentDistance(px, py, cx - 8, cy - 8, cx + 4, cy + 4);
            out = Over(out, rim, Cover(6 - finger));
            out = Over(out, skin, Cover(4.5f - finger));
        }
        const float thumb = SegmentDistance(px, py, 92, 34, 78, 54);
        out = Over(out, rim, Cover(7 - thumb));
        out = Over(out, skin, Cover(5 - thumb));
        return out;
    });
}

// A white arrow pointing up (the picture's top) with a dark rim.
Image Arrow() {
    const Color rim{0.1f, 0.1f, 0.12f, 0.9f};
    const Color body{1, 1, 1, 1};
    return Paint([&](float px, float py) {
        const float c = kSize / 2.f;
        // Signed distance, inside positive: a shaft and a triangular head.
        const float shaft = std::min(14 - std::fabs(px - c), std::min(py - 8, 84 - py));
        const float tip = 120, base = 70, halfWidth = 46;
        const float headSide = ((tip - py) * halfWidth / (tip - base) - std::fabs(px - c)) *
                               ((tip - base) / std::hypot(tip - base, halfWidth));
        const float head = std::min(headSide, py - base);
        const float inside = std::max(shaft, head);
        Color out = Over(Color::Clear(), rim, Cover(inside + 5));
        return Over(out, body, Cover(inside));
    });
}

// An orange ball with a dark rim and a highlight.
Image BallPicture() {
    return Paint([](float px, float py) {
        const float c = kSize / 2.f;
        const float d = std::hypot(px - c, py - c);
        Color out = Over(Color::Clear(), {0.15f, 0.08f, 0.02f, 1}, Cover(62 - d));
        out = Over(out, {1, 0.55f, 0.1f, 1}, Cover(54 - d));
        const float shine = std::hypot(px - c + 16, py - c - 18);
        return Over(out, {1, 0.9f, 0.7f, 1}, Cover(14 - shine) * 0.8f);
    });
}

}  // namespace

std::optional<Image> GenerateServeHintPicture(std::string_view name) {
    if (name == engine::graph::textures::kHintHand) return Hand();
    if (name == engine::graph::textures::kHintArrow) return Arrow();
    if (name == engine::graph::textures::kHintBall) return BallPicture();
    return std::nullopt;
}

}  // namespace render
