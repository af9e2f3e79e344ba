// Draws the demo match view under a real GL context (Xvfb + Mesa in CI), saves
// the picture as a test artefact and checks that the table, the net, both
// rackets, the ball and its shadow appear where the camera puts them.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <set>

#include "display_fixture.h"
#include "render/DemoMatchView.h"
#include "render/SceneRenderer.h"
#include "render/Screenshot.h"

using namespace render;
using engine::Color;
using engine::Vec3;

namespace {
float Luma(Color c) {
    return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
}

Color Average(const Image& img, int cx, int cy, int radius) {
    Color sum{0, 0, 0, 0};
    int n = 0;
    for (int y = cy - radius; y <= cy + radius; ++y)
        for (int x = cx - radius; x <= cx + radius; ++x) {
            if (x < 0 || y < 0 || x >= img.width || y >= img.height) continue;
            Color c = img.Get(x, y);
            sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b, 1};
            ++n;
        }
    if (n == 0) return sum;
    return {sum.r / n, sum.g / n, sum.b / n, 1};
}

class RenderSmoke : public DisplayTest {
  protected:
    // Draws the view and returns the picture; the camera's projection then
    // matches the picture's pixels.
    Image Draw(DemoMatchView& view, const std::string& artefact) {
        TextureCache textures;
        auto renderer = SceneRenderer::Create(textures);
        EXPECT_TRUE(renderer);
        if (!renderer) return {};
        int w = window->pixelWidth(), h = window->pixelHeight();
        RenderStats stats = renderer->Render(view.scene, w, h);
        EXPECT_GT(stats.drawCalls, 10);
        EXPECT_EQ(stats.shadows, 1);
        glFinish();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        Image img = ReadPixels(w, h);
        EXPECT_TRUE(SavePng(img, std::string(TT_BINARY_DIR) + "/artefacts/" + artefact));
        window->Swap();
        return img;
    }

    Color At(const Image& img, const DemoMatchView& v, Vec3 world, int radius = 2) {
        Vec3 s = v.camera->WorldToScreenPoint(world);
        EXPECT_GT(s.z, 0);
        EXPECT_GE(s.x, 0);
        EXPECT_LT(s.x, img.width);
        EXPECT_GE(s.y, 0);
        EXPECT_LT(s.y, img.height);
        return Average(img, static_cast<int>(s.x), static_cast<int>(s.y), radius);
    }
};
}  // namespace

TEST_F(RenderSmoke, MatchViewShowsTableNetRacketsBallAndShadow) {
    DemoMatchView v;
    BuildDemoMatchView(v);
    Image img = Draw(v, "render_smoke_match.png");
    ASSERT_FALSE(img.empty());
    EXPECT_EQ(img.width, 1280);
    EXPECT_EQ(img.height, 720);

    // Not blank: many distinct colours.
    std::set<int> colours;
    for (int y = 0; y < img.height; y += 7)
        for (int x = 0; x < img.width; x += 7) {
            Color c = img.Get(x, y);
            colours.insert(int(c.r * 31) << 10 | int(c.g * 31) << 5 | int(c.b * 31));
        }
    EXPECT_GT(colours.size(), 60u);

    const float top = v.table.topHeight;
    // Table 1 is blue, away from its white lines.
    Color table = At(img, v, {3.f, top, -1.2f});
    EXPECT_GT(table.b, table.r + 0.1f);
    EXPECT_GT(table.b, table.g);

    // The net's white band stands out from the blue table behind it.
    Vec3 band{0, top + v.net.height - v.net.bandHeight * 0.5f, -1.2f};
    Vec3 bs = v.camera->WorldToScreenPoint(band);
    float brightest = 0;
    for (int dy = -3; dy <= 3; ++dy)
        brightest = std::max(brightest, Luma(img.Get(int(bs.x), int(bs.y) + dy)));
    EXPECT_GT(brightest, Luma(table) + 0.25f);

    // The player's red bat and the opponent's yellow one.
    Color mine = At(img, v, v.playerRacket->position());
    EXPECT_GT(mine.r, 0.3f);
    EXPECT_GT(mine.r, 1.8f * mine.g);
    EXPECT_GT(mine.r, 1.8f * mine.b);
    Color theirs = At(img, v, v.opponentRacket->position(), 1);
    EXPECT_GT(theirs.r, 0.4f);
    EXPECT_GT(theirs.g, 0.3f);
    EXPECT_LT(theirs.b, 0.5f * theirs.g);

    // The white ball, and its shadow darkening the table under it.
    Color ball = At(img, v, v.ball->position(), 1);
    EXPECT_GT(Luma(ball), 0.6f);
    EXPECT_LT(std::abs(ball.b - ball.r), 0.2f);
    Vec3 p = v.ball->position();
    Color shadow = At(img, v, {p.x, top, p.z}, 1);
    Color beside = At(img, v, {p.x, top, p.z + 0.6f}, 1);
    EXPECT_LT(Luma(shadow), 0.75f * Luma(beside));

    // The offline arena's wooden floor beside the table.
    Color floor = At(img, v, {0.f, 0, -5.5f});
    EXPECT_GT(floor.r, floor.b + 0.05f);
}

TEST_F(RenderSmoke, OnlineArenaAndAnotherTablePatternDrawToo) {
    DemoMatchOptions o;
    o.online = true;
    o.tablePattern = 2;  // green
    DemoMatchView v;
    BuildDemoMatchView(v, o);
    Image img = Draw(v, "render_smoke_match_online.png");
    ASSERT_FALSE(img.empty());
    Color table = At(img, v, {3.f, v.table.topHeight, -1.2f});
    EXPECT_GT(table.g, table.r + 0.05f);
    EXPECT_GT(table.g, table.b);
    Color floor = At(img, v, {0.f, 0, -5.5f});
    EXPECT_GT(floor.b, floor.r + 0.05f);  // the blue sports floor
}
