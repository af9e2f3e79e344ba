// The serve hint's pictures are painted shapes with see-through surroundings,
// found by the texture names the hint uses.
#include <gtest/gtest.h>

#include "engine/graph/HintTextureNames.h"
#include "render/ServeHintPicture.h"

namespace {

namespace textures = engine::graph::textures;

TEST(ServeHintPicture, EachNameIsAShapeNotARectangle) {
    for (const char* name : {textures::kHintHand, textures::kHintArrow, textures::kHintBall}) {
        std::optional<render::Image> img = render::GenerateServeHintPicture(name);
        ASSERT_TRUE(img) << name;
        ASSERT_FALSE(img->empty()) << name;
        int opaque = 0, clear = 0;
        for (int y = 0; y < img->height; ++y)
            for (int x = 0; x < img->width; ++x) {
                const float a = img->Get(x, y).a;
                opaque += a > 0.99f;
                clear += a < 0.01f;
            }
        const int all = img->width * img->height;
        EXPECT_GT(opaque, all / 10) << name;
        EXPECT_GT(clear, all / 10) << name;
        EXPECT_LT(img->Get(0, 0).a, 0.01f) << name;
    }
    EXPECT_FALSE(render::GenerateServeHintPicture("hint/none"));
}

// The arrow points up: its head (wide) is in the upper half.
TEST(ServeHintPicture, TheArrowPointsUp) {
    render::Image img = *render::GenerateServeHintPicture(textures::kHintArrow);
    auto width = [&](int y) {
        int n = 0;
        for (int x = 0; x < img.width; ++x) n += img.Get(x, y).a > 0.5f;
        return n;
    };
    EXPECT_GT(width(img.height * 5 / 8), 2 * width(img.height / 4));
}

}  // namespace
