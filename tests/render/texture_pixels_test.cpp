#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/graph/TextureNames.h"
#include "render/TexturePixels.h"

using namespace render;
using engine::Color;
namespace textures = engine::graph::textures;

namespace {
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
        EXPECT_EQ(img->rgba.size(), static_cast<std::size_t>(img->width * img->height * 4)) << n;
    }
}

TEST(TexturePixels, UnknownOrBadNamesAreNoRecipe) {
    for (const char* n : {"", "table/", "table/0", "table/-3", "table/2x", "bat/abc", "marble",
                          "floor/indoor", "assets/logo.png"})
        EXPECT_FALSE(GenerateTexture(n).has_value()) << n;
}

TEST(TexturePixels, TablePatternsDifferAndCarryWhiteLines) {
    std::set<std::vector<std::uint8_t>> seen;
    for (int p = 1; p <= 12; ++p) {
        Image img = *GenerateTexture(textures::Table(p));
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
    EXPECT_EQ(img.Get(img.width - 1, img.height / 2).a, 0.f);
    // Falls off monotonically from the middle outwards.
    float last = 2;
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
    EXPECT_FALSE(GenerateTexture("Useravtar/0").has_value());
    EXPECT_FALSE(GenerateTexture("Useravtar/icnDashboardDash").has_value());
}
