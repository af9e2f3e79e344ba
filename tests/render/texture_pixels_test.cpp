/*
 * Checks the pictures that GenerateTexture paints from nothing but a name, using plain tests
 * without the display fixture. A test asks for an image by name and then probes a few pixels,
 * either at fixed coordinates or, for flags, at fractions of the size through At. Where designs
 * must differ, the whole rgba buffer goes into a set, so two names that give the same picture are
 * caught. A name that matches no recipe must come back as an empty optional, so tests of several
 * names check the result before reading it, or expect it to be empty.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "engine/graph/TextureNames.h"
#include "match/HUDAssets.h"
#include "render/FlagPixels.h"
#include "render/IconPixels.h"
#include "render/TexturePixels.h"
#include "services/Flags.h"

using namespace render;
using engine::Color;
namespace textures = engine::graph::textures;

namespace {
// The weights add up to 1, so white gives 1 and black 0. Alpha is ignored: a fully clear black
// pixel has the same value as an opaque one.
float Luma(Color c) {
    return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
}
}  // namespace

TEST(TexturePixels, EveryRecipeNameGivesAFilledImage) {
    const std::string names[] = {
        textures::Table(1),      textures::Table(8),     textures::Table(23),
        textures::Bat(1),        textures::Bat(9),       textures::kWood,
        textures::kNet,          textures::kBall,        textures::kShadow,
        textures::kFloorOffline, textures::kFloorOnline, textures::kWallOffline,
        textures::kWallOnline,   textures::kWhite};
    for (const std::string& n : names) {
        auto img = GenerateTexture(n);
        ASSERT_TRUE(img.has_value()) << n;
        EXPECT_FALSE(img->empty()) << n;
        // Four bytes per pixel with no padding between rows. Code that steps through rgba by index
        // relies on this.
        EXPECT_EQ(img->rgba.size(), static_cast<std::size_t>(img->width * img->height * 4)) << n;
    }
}

TEST(TexturePixels, UnknownOrBadNamesAreNoRecipe) {
    // The part after the slash must be a positive whole number and nothing else: zero, a negative,
    // trailing letters and an empty suffix are all refused, as are unknown names and file paths.
    for (const char* n : {"", "table/", "table/0", "table/-3", "table/2x", "bat/abc", "marble",
                          "floor/indoor", "assets/logo.png"})
        EXPECT_FALSE(GenerateTexture(n).has_value()) << n;
}

TEST(TexturePixels, TablePatternsDifferAndCarryWhiteLines) {
    std::set<std::vector<std::uint8_t>> seen;
    for (int p = 1; p <= 12; ++p) {
        Image img = *GenerateTexture(textures::Table(p));
        // insert reports false when an equal buffer is already in the set, which is how a repeated
        // pattern shows. The probes below share one column: row 1 must lie in the border, the
        // middle row on the centre line, and the row at a quarter of the height on the field
        // between them.
        EXPECT_TRUE(seen.insert(img.rgba).second) << "pattern " << p << " repeats another";
        // Border and the centre line along the length are white, the field is not.
        Color edge = img.Get(img.width / 3, 1), centre = img.Get(img.width / 3, img.height / 2);
        Color field = img.Get(img.width / 3, img.height / 4);
        EXPECT_GT(Luma(edge), 0.9f) << p;
        EXPECT_GT(Luma(centre), 0.9f) << p;
        EXPECT_LT(Luma(field), 0.75f) << p;
    }
}

TEST(TexturePixels, GenerationIsDeterministic) {
    // Each name is generated twice and compared byte for byte, so any randomness in a recipe must
    // come from a fixed seed.
    for (const std::string& n :
         {textures::Table(3), textures::Bat(5), std::string("floor/offline")})
        EXPECT_EQ(GenerateTexture(n)->rgba, GenerateTexture(n)->rgba) << n;
}

TEST(TexturePixels, BatRubberIsLightSoTheBatColourShows) {
    for (int p = 1; p <= 8; ++p) {
        Image img = *GenerateTexture(textures::Bat(p));
        double sum = 0;
        for (int y = 0; y < img.height; y += 4)
            for (int x = 0; x < img.width; x += 4) sum += Luma(img.Get(x, y));
        // The loops take every fourth pixel both ways, so the divisor matches the number of
        // samples when both sides are multiples of four: a 64 by 32 image gives 8 * 16 = 128.
        double mean = sum / ((img.height / 4) * (img.width / 4));
        EXPECT_GT(mean, 0.6) << p;
    }
}

TEST(TexturePixels, ShadowIsADarkDiscFadingToClear) {
    Image img = *GenerateTexture(textures::kShadow);
    Color mid = img.Get(img.width / 2, img.height / 2);
    EXPECT_GT(mid.a, 0.95f);
    EXPECT_LT(Luma(mid), 0.01f);
    EXPECT_EQ(img.Get(0, 0).a, 0.f);
    // The disc must be clear by the middle of the side too, not just in the corners, or the shadow
    // would end in a hard straight edge.
    EXPECT_EQ(img.Get(img.width - 1, img.height / 2).a, 0.f);
    // Falls off monotonically from the middle outwards.
    float last = 2;
    // The value to compare with starts at 2, above any alpha, so the first sample passes. Equal
    // neighbours are allowed, which covers a flat centre and a clear rim.
    for (int x = img.width / 2; x < img.width; x += 4) {
        float a = img.Get(x, img.height / 2).a;
        EXPECT_LE(a, last);
        last = a;
    }
}

TEST(TexturePixels, NetHasThreadsAndHoles) {
    Image img = *GenerateTexture(textures::kNet);
    EXPECT_GT(img.Get(0, 5).a, 0.8f);
    EXPECT_EQ(img.Get(8, 8).a, 0.f);
}

TEST(TexturePixels, ImageAccessOutsideIsHarmless) {
    Image img(2, 2);
    // For a 2 by 2 image the valid indices are 0 and 1, so both writes fall outside. The loop over
    // the bytes shows that neither wrapped round into another pixel, and that a new image starts
    // out all zero.
    img.Set(-1, 0, Color::White());
    img.Set(2, 2, Color::White());
    EXPECT_EQ(img.Get(5, 5), Color::Clear());
    for (auto b : img.rgba) EXPECT_EQ(b, 0);
}

TEST(TexturePixels, AvatarsAndIconsArePainted) {
    std::set<std::vector<std::uint8_t>> avatars;
    for (int n = 1; n <= 19; ++n) {
        auto img = GenerateTexture(textures::Avatar(n));
        ASSERT_TRUE(img.has_value()) << n;
        EXPECT_TRUE(avatars.insert(img->rgba).second) << "avatar " << n << " repeats another";
        EXPECT_EQ(img->Get(0, 0).a, 0.f);  // round: the corners are clear
        EXPECT_GT(img->Get(img->width / 2, img->height / 2).a, 0.99f);
    }
    for (const char* n : {textures::kCoinIcon, textures::kRacketIcon, textures::kStarIcon,
                          textures::kRounded, textures::kCircle}) {
        auto img = GenerateTexture(n);
        ASSERT_TRUE(img.has_value()) << n;
        EXPECT_GT(img->Get(img->width / 2, img->height / 2).a, 0.5f) << n;
    }
    // An avatar needs a positive number after the slash. Zero and a word are no recipe, so such
    // names are left for the caller to resolve in another way.
    EXPECT_FALSE(GenerateTexture("Useravtar/0").has_value());
    EXPECT_FALSE(GenerateTexture("Useravtar/icnDashboardDash").has_value());
}

// ---- flags and the sound toggle ---------------------------------------------

namespace {
// Splits 0xRRGGBB into channels from 0 to 1, always opaque: 0xff9933 becomes 1, 0.6, 0.2.
Color Hex(unsigned rgb) {
    return {((rgb >> 16) & 0xff) / 255.f, ((rgb >> 8) & 0xff) / 255.f, (rgb & 0xff) / 255.f, 1};
}
// The pixel at a fraction across (u, from the left) and down (v, from the top).
Color At(const Image& img, float u, float v) {
    // Image rows count from the bottom, so v is flipped. Scaling by size minus one keeps a
    // fraction of 1 on the last pixel. With a height of 64, v = 0.1 gives 63 - 6 = row 57.
    return img.Get(static_cast<int>(u * (img.width - 1)),
                   img.height - 1 - static_cast<int>(v * (img.height - 1)));
}
// Allows about ten steps of 255 per channel, and also demands that the first colour be almost
// opaque, so the probed pixel goes first.
bool Near(Color a, Color b) {
    return std::fabs(a.r - b.r) < 0.04f && std::fabs(a.g - b.g) < 0.04f &&
           std::fabs(a.b - b.b) < 0.04f && a.a > 0.96f;
}
}  // namespace

TEST(FlagPixels, EveryPaintedCountryHasADesignOfItsOwn) {
    std::set<std::vector<std::uint8_t>> seen;
    const Image neutral = *GenerateTexture(flags::kNeutral);
    // Seeding the set with the neutral globe makes a listed country fail if it merely falls back
    // to it.
    seen.insert(neutral.rgba);
    for (std::string_view code : flags::kDrawn) {
        EXPECT_TRUE(HasFlagDesign(code)) << code;
        auto img = GenerateTexture(std::string(flags::kPrefix) + std::string(code));
        ASSERT_TRUE(img.has_value()) << code;
        EXPECT_EQ(img->width, kFlagWidth);
        EXPECT_TRUE(seen.insert(img->rgba).second) << code << " looks like another flag";
    }
}

TEST(FlagPixels, AnUnknownCountryGetsTheNeutralGlobeNotABox) {
    const Image neutral = *GenerateTexture(flags::kNeutral);
    // Two lowercase letters are a well-formed code, so an unknown one still gets the globe. The
    // malformed codes at the end of this test get no image at all.
    EXPECT_EQ(GenerateTexture("flag/zz")->rgba, neutral.rgba);
    // A light globe with a dark equator on a blue field.
    EXPECT_TRUE(Near(At(neutral, 0.05f, 0.05f), Hex(0x2a4d7a)));
    EXPECT_TRUE(Near(At(neutral, 0.42f, 0.3f), Hex(0xe8eef6)));
    EXPECT_TRUE(Near(At(neutral, 0.42f, 0.5f), Hex(0x2a4d7a)));
    for (const char* bad : {"flag/", "flag/IN", "flag/ind", "flag/1a"})
        EXPECT_FALSE(GenerateTexture(bad).has_value()) << bad;
}

TEST(FlagPixels, DesignsPutTheirColoursWhereTheFlagHasThem) {
    // Positions are fractions from the top left. The US stripes are each 1/13, about 0.077, of the
    // height, so v = 0.03 falls in the first, red one and v = 0.11 in the second, white one. The
    // Swedish cross is centred at 6/16 = 0.375 of the width.
    struct Spot {
        const char* code;
        float u, v;
        unsigned rgb;
    } spots[] = {
        {"de", 0.5f, 0.1f, 0x000000},   {"de", 0.5f, 0.5f, 0xdd0000},
        {"de", 0.5f, 0.9f, 0xffce00},   {"fr", 0.1f, 0.5f, 0x0055a4},
        {"fr", 0.5f, 0.5f, 0xffffff},   {"fr", 0.9f, 0.5f, 0xef4135},
        {"jp", 0.5f, 0.5f, 0xbc002d},   {"jp", 0.05f, 0.05f, 0xffffff},
        {"in", 0.5f, 0.1f, 0xff9933},   {"in", 0.1f, 0.5f, 0xffffff},
        {"in", 0.5f, 0.9f, 0x138808},   {"in", 0.5f, 0.5f, 0x000080},
        {"se", 0.375f, 0.5f, 0xfecc00}, {"se", 0.1f, 0.1f, 0x006aa7},
        {"gb", 0.5f, 0.5f, 0xc8102e},   {"gb", 0.3f, 0.1f, 0x012169},
        {"us", 0.7f, 0.03f, 0xb22234},  {"us", 0.7f, 0.11f, 0xffffff},
        {"us", 0.02f, 0.3f, 0x3c3b6e},  {"br", 0.5f, 0.5f, 0x002776},
        {"br", 0.5f, 0.2f, 0xffdf00},   {"br", 0.03f, 0.05f, 0x009c3b},
        {"ch", 0.5f, 0.5f, 0xffffff},   {"ch", 0.1f, 0.1f, 0xda291c},
    };
    for (const Spot& s : spots) {
        Image img = *GenerateTexture(std::string("flag/") + s.code);
        Color c = At(img, s.u, s.v);
        EXPECT_TRUE(Near(c, Hex(s.rgb)))
            << s.code << " at " << s.u << "," << s.v << ": " << c.r << " " << c.g << " " << c.b;
    }
}

TEST(IconPixels, SoundToggleShowsWavesWhenOnAndACrossWhenOff) {
    auto on = GenerateTexture(HUDAssets::kSoundOn), off = GenerateTexture(HUDAssets::kSoundOff);
    ASSERT_TRUE(on && off);
    // The two tests leave a gap between 0.1 and 0.9, so a probe that lands on a blurred edge fails
    // both.
    auto opaque = [](const Image& img, int x, int y) { return img.Get(x, y).a > 0.9f; };
    auto clear = [](const Image& img, int x, int y) { return img.Get(x, y).a < 0.1f; };
    // Both: the loudspeaker's box and cone.
    for (const Image* img : {&*on, &*off}) {
        EXPECT_TRUE(opaque(*img, 27, 64));
        EXPECT_TRUE(opaque(*img, 66, 90));
        EXPECT_TRUE(clear(*img, 27, 100));  // above the box
    }
    // The outer wave straight ahead is there only when on; an arm of the cross only when off.
    EXPECT_TRUE(opaque(*on, 112, 64));
    // Each mark is probed in both images. Checking only the one that has it would also pass if the
    // two icons were the same picture.
    EXPECT_TRUE(clear(*off, 112, 64));
    EXPECT_TRUE(opaque(*off, 86, 50));
    EXPECT_TRUE(clear(*on, 86, 50));
}

TEST(IconPixels, TheOfflineSignIsAMastWithWavesStruckThrough) {
    auto sign = GenerateTexture(kNoSignalIcon);
    ASSERT_TRUE(sign.has_value());
    // Rows count from the bottom here as well, so y = 20 is near the foot of the mast and y = 92
    // near its top.
    auto alpha = [&](int x, int y) { return sign->Get(x, y).a; };
    EXPECT_GT(alpha(64, 20), 0.9f);   // the mast's foot
    EXPECT_GT(alpha(100, 92), 0.9f);  // the outer wave to the right of its top
    EXPECT_GT(alpha(94, 34), 0.9f);   // the stroke through it
    EXPECT_LT(alpha(20, 20), 0.1f);   // the corner stays clear
}
