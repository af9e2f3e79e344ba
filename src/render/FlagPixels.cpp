/*
 * Paints country flags into images from a built-in table, without image files. A design is a list
 * of layers painted from first to last, each covering what lies below it, so the order within a
 * list is part of the design. GenerateFlag checks the name, picks the list for its code or the
 * neutral globe, and hands each layer to Paint, which blends it in with soft edges. Both tables
 * are built on first use and only read afterwards.
 */
#include "render/FlagPixels.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "services/Flags.h"

namespace render {

using engine::Color;

namespace {

// A layer of a flag design. Positions are fractions of the frame (u across
// from the left, v down from the top); sizes of discs, stars and bars are
// fractions of the frame's height. The frame is the whole flag unless given
// (the union flag in a canton); the clip limits where the layer paints.
struct Box {
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
};
struct Layer {
    // The meaning of size depends on the kind: the radius of a Disc or Star, the bar thickness of
    // a Cross or Saltire, and for a Rhombus the gap between its tips and the frame. Stripes and
    // Rect ignore it.
    enum Kind { HStripes, VStripes, Rect, Disc, Cross, Saltire, Rhombus, Star } kind;
    std::vector<Color> colors;
    std::vector<float> weights;  // stripes: relative widths (equal when empty)
    float u = 0.5f, v = 0.5f, size = 0;
    Box rect;  // Rect: the rectangle
    Box frame;
    Box clip;
};

// Splits 0xRRGGBB into channels from 0 to 1, always opaque: 0xff9933 gives (1, 0.6, 0.2).
Color Hex(unsigned rgb) {
    return {((rgb >> 16) & 0xff) / 255.f, ((rgb >> 8) & 0xff) / 255.f, (rgb & 0xff) / 255.f, 1};
}

// Weights need no particular sum, as StripeAt divides by their total: {1, 2, 1} gives a quarter, a
// half and a quarter. If given, there must be one for each colour, because they are read by the
// colour's index.
Layer Stripes(Layer::Kind kind, std::initializer_list<unsigned> colors,
              std::initializer_list<float> weights = {}) {
    Layer l{kind};
    for (unsigned c : colors) l.colors.push_back(Hex(c));
    l.weights = weights;
    return l;
}
Layer H(std::initializer_list<unsigned> c, std::initializer_list<float> w = {}) {
    return Stripes(Layer::HStripes, c, w);
}
Layer V(std::initializer_list<unsigned> c, std::initializer_list<float> w = {}) {
    return Stripes(Layer::VStripes, c, w);
}
// A single stripe fills its whole frame, so a plain background needs no kind of its own.
Layer Field(unsigned c) {
    return H({c});
}
Layer Shape(Layer::Kind kind, float u, float v, float size, unsigned color) {
    Layer l{kind};
    l.colors = {Hex(color)};
    l.u = u;
    l.v = v;
    l.size = size;
    return l;
}
Layer DiscAt(float u, float v, float r, unsigned c) {
    return Shape(Layer::Disc, u, v, r, c);
}
Layer StarAt(float u, float v, float r, unsigned c) {
    return Shape(Layer::Star, u, v, r, c);
}
Layer CrossAt(float u, float v, float thickness, unsigned c) {
    return Shape(Layer::Cross, u, v, thickness, c);
}
Layer Block(float u0, float v0, float u1, float v1, unsigned c) {
    Layer l = Shape(Layer::Rect, 0, 0, 0, c);
    l.rect = {u0, v0, u1, v1};
    return l;
}
// Moves a layer into a part of the flag: the frame rescales its positions and sizes, and the equal
// clip stops thick diagonals from spilling out at the corners.
Layer Within(Layer l, Box frame) {
    l.frame = l.clip = frame;
    return l;
}
// Limits only where the layer paints; its position and size still refer to the unchanged frame.
// This is how half a disc is made.
Layer Clipped(Layer l, Box clip) {
    l.clip = clip;
    return l;
}

// The union flag, in a frame.
std::vector<Layer> Union(Box frame) {
    // The saltires pass 0 for u and v, as they always follow the frame's diagonals. Each white
    // shape must come before its narrower red one, which leaves a white border on both sides.
    Layer saltireWhite = Shape(Layer::Saltire, 0, 0, 0.2f, 0xffffff);
    Layer saltireRed = Shape(Layer::Saltire, 0, 0, 0.067f, 0xc8102e);
    return {Within(Field(0x012169), frame), Within(saltireWhite, frame), Within(saltireRed, frame),
            Within(CrossAt(0.5f, 0.5f, 0.333f, 0xffffff), frame),
            Within(CrossAt(0.5f, 0.5f, 0.2f, 0xc8102e), frame)};
}

std::vector<Layer> Concat(std::vector<Layer> a, std::initializer_list<Layer> b) {
    a.insert(a.end(), b);
    return a;
}

// The map is allocated once and never freed, so references to it stay valid even while the program
// shuts down. The transparent std::less<> lets find take a string_view without building a string.
const std::map<std::string, std::vector<Layer>, std::less<>>& Designs() {
    static const auto* designs = [] {
        auto* d = new std::map<std::string, std::vector<Layer>, std::less<>>;
        auto& m = *d;
        m["in"] = {H({0xff9933, 0xffffff, 0x138808}), DiscAt(0.5f, 0.5f, 0.14f, 0x000080),
                   DiscAt(0.5f, 0.5f, 0.11f, 0xffffff), DiscAt(0.5f, 0.5f, 0.035f, 0x000080)};
        {
            // The blue block is 7/13 high and so ends exactly with the seventh of the thirteen
            // stripes. The loops below place 4 rows of 5 dots, the last at u = 0.35, within the
            // block's 0.4.
            std::vector<Layer> us = {
                H({0xb22234, 0xffffff, 0xb22234, 0xffffff, 0xb22234, 0xffffff, 0xb22234, 0xffffff,
                   0xb22234, 0xffffff, 0xb22234, 0xffffff, 0xb22234}),
                Block(0, 0, 0.4f, 7 / 13.f, 0x3c3b6e)};
            for (int row = 0; row < 4; ++row)
                for (int col = 0; col < 5; ++col)
                    us.push_back(
                        DiscAt(0.05f + col * 0.075f, 0.07f + row * 0.13f, 0.025f, 0xffffff));
            m["us"] = us;
        }
        m["gb"] = Union({});
        m["de"] = {H({0x000000, 0xdd0000, 0xffce00})};
        m["fr"] = {V({0x0055a4, 0xffffff, 0xef4135})};
        m["it"] = {V({0x009246, 0xffffff, 0xce2b37})};
        m["es"] = {H({0xaa151b, 0xf1bf00, 0xaa151b}, {1, 2, 1})};
        m["jp"] = {Field(0xffffff), DiscAt(0.5f, 0.5f, 0.3f, 0xbc002d)};
        m["cn"] = {Field(0xde2910),
                   StarAt(0.17f, 0.27f, 0.16f, 0xffde00),
                   StarAt(0.33f, 0.1f, 0.05f, 0xffde00),
                   StarAt(0.4f, 0.2f, 0.05f, 0xffde00),
                   StarAt(0.4f, 0.35f, 0.05f, 0xffde00),
                   StarAt(0.33f, 0.45f, 0.05f, 0xffde00)};
        // Here 0.09 is the gap to the frame: the rhombus reaches from 9% to 91% of the height.
        m["br"] = {Field(0x009c3b), Shape(Layer::Rhombus, 0.5f, 0.5f, 0.09f, 0xffdf00),
                   DiscAt(0.5f, 0.5f, 0.24f, 0x002776)};
        m["ca"] = {V({0xd80621, 0xffffff, 0xd80621}, {1, 2, 1}),
                   StarAt(0.5f, 0.5f, 0.3f, 0xd80621)};
        m["au"] =
            Concat(Union({0, 0, 0.5f, 0.5f}),
                   {StarAt(0.25f, 0.75f, 0.14f, 0xffffff), StarAt(0.75f, 0.2f, 0.07f, 0xffffff),
                    StarAt(0.62f, 0.45f, 0.07f, 0xffffff), StarAt(0.87f, 0.4f, 0.07f, 0xffffff),
                    StarAt(0.75f, 0.8f, 0.07f, 0xffffff)});
        // Concat can only append, so the background is put in front afterwards; painted last, it
        // would hide everything else.
        m["au"].insert(m["au"].begin(), Field(0x012169));
        m["ru"] = {H({0xffffff, 0x0039a6, 0xd52b1e})};
        // The second disc repeats the first in blue but is clipped to the lower half, leaving the
        // upper half red.
        m["kr"] = {Field(0xffffff),
                   DiscAt(0.5f, 0.5f, 0.25f, 0xcd2e3a),
                   Clipped(DiscAt(0.5f, 0.5f, 0.25f, 0x0047a0), {0, 0.5f, 1, 1}),
                   Block(0.12f, 0.15f, 0.24f, 0.3f, 0x000000),
                   Block(0.76f, 0.15f, 0.88f, 0.3f, 0x000000),
                   Block(0.12f, 0.7f, 0.24f, 0.85f, 0x000000),
                   Block(0.76f, 0.7f, 0.88f, 0.85f, 0x000000)};
        m["se"] = {Field(0x006aa7), CrossAt(0.375f, 0.5f, 0.2f, 0xfecc00)};
        m["dk"] = {Field(0xc8102e), CrossAt(0.36f, 0.5f, 0.14f, 0xffffff)};
        m["no"] = {Field(0xba0c2f), CrossAt(0.36f, 0.5f, 0.25f, 0xffffff),
                   CrossAt(0.36f, 0.5f, 0.125f, 0x00205b)};
        m["fi"] = {Field(0xffffff), CrossAt(0.36f, 0.5f, 0.27f, 0x002f6c)};
        // Built from two blocks because the bars of a Cross layer run from edge to edge of the
        // frame.
        m["ch"] = {Field(0xda291c), Block(0.433f, 0.2f, 0.567f, 0.8f, 0xffffff),
                   Block(0.3f, 0.4f, 0.7f, 0.6f, 0xffffff)};
        m["nl"] = {H({0xae1c28, 0xffffff, 0x21468b})};
        m["be"] = {V({0x000000, 0xfdda24, 0xef3340})};
        m["at"] = {H({0xc8102e, 0xffffff, 0xc8102e})};
        m["pl"] = {H({0xffffff, 0xdc143c})};
        m["ua"] = {H({0x0057b7, 0xffd700})};
        m["ie"] = {V({0x169b62, 0xffffff, 0xff883e})};
        m["ng"] = {V({0x008751, 0xffffff, 0x008751})};
        m["bd"] = {Field(0x006a4e), DiscAt(0.45f, 0.5f, 0.3f, 0xf42a41)};
        // The crescent is a white disc partly covered by a smaller, shifted one in the background
        // colour, so both colours must be changed together.
        m["pk"] = {V({0xffffff, 0x01411c}, {1, 3}), DiscAt(0.62f, 0.5f, 0.3f, 0xffffff),
                   DiscAt(0.67f, 0.43f, 0.26f, 0x01411c), StarAt(0.74f, 0.36f, 0.09f, 0xffffff)};
        m["tr"] = {Field(0xe30a17), DiscAt(0.4f, 0.5f, 0.25f, 0xffffff),
                   DiscAt(0.45f, 0.5f, 0.2f, 0xe30a17), StarAt(0.62f, 0.5f, 0.1f, 0xffffff)};
        m["id"] = {H({0xce1126, 0xffffff})};
        m["ar"] = {H({0x74acdf, 0xffffff, 0x74acdf}), DiscAt(0.5f, 0.5f, 0.1f, 0xf6b40e)};
        m["mx"] = {V({0x006847, 0xffffff, 0xce1126}), DiscAt(0.5f, 0.5f, 0.13f, 0x8c5a2b)};
        return d;
    }();
    return *designs;
}

// A globe on blue: for a country without a design.
const std::vector<Layer>& Neutral() {
    static const std::vector<Layer> neutral = [] {
        // The clip box counts u in widths, but the radius is a fraction of the height; du converts
        // it. On a flag twice as wide as high, 0.34 would become 0.17. The cross then ends at the
        // rim of the globe.
        const float r = 0.34f, du = r * kFlagHeight / kFlagWidth;
        return std::vector<Layer>{Field(0x2a4d7a), DiscAt(0.5f, 0.5f, r, 0xe8eef6),
                                  Clipped(CrossAt(0.5f, 0.5f, 0.05f, 0x2a4d7a),
                                          {0.5f - du, 0.5f - r, 0.5f + du, 0.5f + r})};
    }();
    return neutral;
}

// Turns a signed distance in pixels, positive inside, into coverage: 0.5 on the outline itself, 1
// from half a pixel inside, 0 from half a pixel outside. Distances must therefore be in pixels,
// not fractions.
float Edge(float inside) {
    return std::clamp(inside + 0.5f, 0.f, 1.f);
}

// Which stripe a fraction falls in.
int StripeAt(const Layer& l, float t) {
    // With weights {1, 2, 1} the total is 4 and the edges lie at 0.25, 0.75 and 1, so t = 0.3
    // falls in stripe 1.
    const int n = static_cast<int>(l.colors.size());
    float total = 0;
    for (int i = 0; i < n; ++i) total += l.weights.empty() ? 1 : l.weights[i];
    float edge = 0;
    for (int i = 0; i < n; ++i) {
        edge += (l.weights.empty() ? 1 : l.weights[i]) / total;
        if (t < edge) return i;
    }
    // Rounding can leave the last edge just below 1; a t beyond it still belongs to the last
    // stripe.
    return n - 1;
}

// Positive inside the star, negative outside, measured along the ray from the centre and not at
// right angles to the outline.
float StarInside(float dx, float dy, float r) {
    const float kPi = 3.14159265f;
    float a = std::atan2(-dy, dx) - kPi / 2;  // one point straight up
    // Position within one fifth of the turn, 0 at a point and 0.5 midway between two. Adding 20
    // pi, which is 50 whole fifths, keeps the angle positive, as fmod would otherwise return
    // negative values.
    float seg = std::fmod(a + 20 * kPi, 2 * kPi / 5) / (2 * kPi / 5);
    // The outline runs from r at a point down to 0.4 r in the notch.
    float reach = r * (0.4f + 0.6f * std::fabs(seg - 0.5f) * 2);
    return reach - std::hypot(dx, dy);
}

// Paints one layer; px, py are pixel centres with py growing downwards.
void Paint(Image& img, const Layer& l) {
    const float W = static_cast<float>(img.width), Hh = static_cast<float>(img.height);
    // The frame in pixels. Shapes are measured against it, while the clip below is measured
    // against the whole image.
    const float fx0 = l.frame.u0 * W, fy0 = l.frame.v0 * Hh;
    const float fw = (l.frame.u1 - l.frame.u0) * W, fh = (l.frame.v1 - l.frame.v0) * Hh;
    for (int row = 0; row < img.height; ++row)
        for (int x = 0; x < img.width; ++x) {
            const float px = x + 0.5f, py = row + 0.5f;
            // The clip goes by pixel centres and gives a hard edge, without blending.
            if (px < l.clip.u0 * W || px > l.clip.u1 * W || py < l.clip.v0 * Hh ||
                py > l.clip.v1 * Hh)
                continue;
            const float lx = px - fx0, ly = py - fy0;  // pixels within the frame
            float coverage = 0;
            Color color = l.colors.front();
            switch (l.kind) {
                case Layer::HStripes:
                    color = l.colors[StripeAt(l, ly / fh)];
                    coverage = 1;
                    break;
                case Layer::VStripes:
                    color = l.colors[StripeAt(l, lx / fw)];
                    coverage = 1;
                    break;
                case Layer::Rect: {
                    // The distance to the nearest side; it is negative as soon as the pixel is
                    // past one of the four.
                    float in = std::min({lx - l.rect.u0 * fw, l.rect.u1 * fw - lx,
                                         ly - l.rect.v0 * fh, l.rect.v1 * fh - ly});
                    coverage = Edge(in);
                    break;
                }
                case Layer::Disc:
                    // The radius is scaled by the height alone, so discs stay round whatever the
                    // frame's proportions.
                    coverage = Edge(l.size * fh - std::hypot(lx - l.u * fw, ly - l.v * fh));
                    break;
                case Layer::Star:
                    coverage = Edge(StarInside(lx - l.u * fw, ly - l.v * fh, l.size * fh));
                    break;
                case Layer::Cross: {
                    float half = l.size * fh / 2;
                    // The larger value wins because a pixel needs to lie in only one of the two
                    // bars, whereas a Rect needs all its sides and takes the smallest.
                    float in =
                        std::max(half - std::fabs(lx - l.u * fw), half - std::fabs(ly - l.v * fh));
                    coverage = Edge(in);
                    break;
                }
                case Layer::Saltire: {
                    // Distance to both diagonals of the frame.
                    float len = std::hypot(fw, fh), half = l.size * fh / 2;
                    // Distance at right angles to the diagonal from the top left; d2 is the same
                    // for the one from the bottom left. In a 4 by 3 frame the top right corner
                    // gives d1 = 12 / 5 = 2.4 and d2 = 0.
                    float d1 = std::fabs(lx * fh - ly * fw) / len;
                    float d2 = std::fabs(lx * fh - (fh - ly) * fw) / len;
                    coverage = Edge(half - std::min(d1, d2));
                    break;
                }
                case Layer::Rhombus: {
                    float m = l.size * fh;
                    // Half the width and height of the rhombus. The gap m must stay below half of
                    // each side of the frame, or these reach zero.
                    float hx = fw / 2 - m, hy = fh / 2 - m;
                    // Grows from 0 at the centre to 1 on the outline; the next line scales it by
                    // the shorter half-axis to get roughly pixels for Edge.
                    float d = std::fabs(lx - fw / 2) / hx + std::fabs(ly - fh / 2) / hy;
                    coverage = Edge((1 - d) * std::min(hx, hy));
                    break;
                }
            }
            if (coverage <= 0) continue;
            const int y = img.height - 1 - row;  // rows from the bottom up
            Color under = img.Get(x, y);
            auto mix = [&](float o, float u) { return o * coverage + u * (1 - coverage); };
            // Ordinary blending over what is already there. Each design starts with a layer that
            // covers the whole flag, so the result is opaque and the image's initial content does
            // not show.
            img.Set(x, y,
                    {mix(color.r, under.r), mix(color.g, under.g), mix(color.b, under.b),
                     std::max(under.a, coverage)});
        }
}

}  // namespace

// Takes the bare code, without the prefix GenerateFlag expects. False means that GenerateFlag
// draws the globe for it.
bool HasFlagDesign(std::string_view code) {
    return Designs().find(code) != Designs().end();
}

std::optional<Image> GenerateFlag(std::string_view name) {
    if (name.substr(0, flags::kPrefix.size()) != flags::kPrefix) return std::nullopt;
    std::string_view code = name.substr(flags::kPrefix.size());
    // The neutral name is let past the two-letter check below.
    const bool neutral = name == flags::kNeutral;
    // Anything but two lower-case letters is no flag.
    if (!neutral && (code.size() != 2 || flags::CodeOf(code) != code)) return std::nullopt;
    Image img(kFlagWidth, kFlagHeight);
    // A well-formed code without a design is no failure: it gets the globe, and only a malformed
    // name gives nullopt.
    auto found = Designs().find(code);
    for (const Layer& layer : found == Designs().end() ? Neutral() : found->second)
        Paint(img, layer);
    return img;
}

}  // namespace render
