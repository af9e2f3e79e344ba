// The front end as the app uses it: one object drawing the scene graph, its 3D
// texts and the UI canvases, and writing screenshots.
#include <gtest/gtest.h>

#include "display_fixture.h"
#include "engine/graph/Primitives.h"
#include "engine/ui/Canvas.h"
#include "render/FrontEnd.h"

using namespace render;
using engine::Color;

using RenderSmoke_FrontEnd = DisplayTest;

TEST_F(RenderSmoke_FrontEnd, DrawsSceneTextsAndUiAndSavesAScreenshot) {
    window.reset();  // the front end opens its own
    std::string error;
    WindowOptions o;
    o.vsync = false;
    o.resizable = false;
    auto fe = FrontEnd::Open(o, &error);
    ASSERT_TRUE(fe) << error;

    engine::graph::Scene scene;
    auto& cam = scene.root().Create<engine::graph::Camera>("Main Camera");
    cam.setTag("MainCamera");
    cam.setPosition({0, 0, -10});
    cam.backgroundColor = {0, 0, 0.3f, 1};
    auto& title = scene.root().Create("GameText");
    title.text().emplace();
    title.text()->text = "GAME START";
    title.text()->characterSize = 1.f;
    title.text()->color = {1, 1, 0, 1};
    title.setPosition({0, 2, 0});

    engine::ui::Canvas canvas;
    auto& panel = canvas.root().CreateChild("Panel");
    panel.anchorMin = panel.anchorMax = {0, 0};
    panel.pivot = {0, 0};
    panel.anchoredPosition = {20, 20, 0};
    panel.sizeDelta = {200, 60};
    panel.image.emplace();
    panel.image->color = {1, 0, 0, 1};

    EXPECT_TRUE(fe->PumpEvents());
    FrontEndStats stats = fe->Draw(&scene);
    EXPECT_GE(stats.scene.drawCalls, 1);
    EXPECT_GE(stats.ui.canvases, 1);

    std::string path = std::string(TT_BINARY_DIR) + "/artefacts/render_smoke_front_end.png";
    ASSERT_TRUE(fe->SaveScreenshot(path, &scene));
    auto img = TextureCache::LoadPicture(path);
    ASSERT_TRUE(img.has_value());
    ASSERT_EQ(img->width, 1280);
    ASSERT_EQ(img->height, 720);

    Color ui = img->Get(100, 50);
    EXPECT_GT(ui.r, 0.9f);
    EXPECT_LT(ui.g, 0.1f);
    Color sky = img->Get(1200, 700);
    EXPECT_GT(sky.b, 0.25f);
    EXPECT_LT(sky.r, 0.05f);
    // Yellow letters around the text's projected position.
    engine::Vec3 at = cam.WorldToScreenPoint(title.position());
    int yellow = 0;
    for (int y = int(at.y) - 40; y < int(at.y) + 40; ++y)
        for (int x = int(at.x) - 300; x < int(at.x) + 300; ++x) {
            Color c = img->Get(x, y);
            yellow += c.r > 0.8f && c.g > 0.8f && c.b < 0.3f;
        }
    EXPECT_GT(yellow, 300);

    // Without a scene the UI is still drawn over black.
    FrontEndStats uiOnly = fe->Draw(nullptr);
    EXPECT_EQ(uiOnly.scene.cameras, 0);
    EXPECT_GE(uiOnly.ui.images, 1);
}
