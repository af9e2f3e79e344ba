// Draws a UI tree made in the test and checks the pixels: plain and tinted
// images, button looks, fills, text, scroll-view clipping and hidden nodes.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include "display_fixture.h"
#include "engine/ui/Canvas.h"
#include "render/Screenshot.h"
#include "render/UiRenderer.h"

using namespace render;
using engine::Color;
using engine::ui::Node;

namespace {
// Anchors and pivot are all at the lower left, so x and y are the distance from the parent's
// lower-left corner, with y going up. A box at 100, 100 of 200 by 100 covers x 100 to 300 and y
// 100 to 200, the same numbers the pixel probes use.
Node& Box(Node& parent, const char* name, float x, float y, float w, float h) {
    Node& n = parent.CreateChild(name);
    n.anchorMin = n.anchorMax = {0, 0};
    n.pivot = {0, 0};
    n.anchoredPosition = {x, y, 0};
    n.sizeDelta = {w, h};
    return n;
}

Node& Fill(Node& parent, const char* name, float x, float y, float w, float h, Color c) {
    Node& n = Box(parent, name, x, y, w, h);
    n.image.emplace();
    n.image->color = c;
    return n;
}

// Compares colour only. Alpha is left out because the probes ask what ends up on screen, after
// blending.
bool Near(Color a, Color b, float tol = 0.06f) {
    return std::abs(a.r - b.r) < tol && std::abs(a.g - b.g) < tol && std::abs(a.b - b.b) < tol;
}

const Color kBack{0.1f, 0.1f, 0.1f, 1};

class RenderSmokeUi : public DisplayTest {};
}  // namespace

// Registered under the RenderSmoke prefix so the Xvfb run picks it up.
using RenderSmoke_Ui = RenderSmokeUi;
TEST_F(RenderSmoke_Ui, DrawsImagesButtonsFillsTextsAndClips) {
    engine::ui::Canvas canvas;
    Node& root = canvas.root();
    // Made first so that it is drawn beneath the nodes that follow. Its grey is what a probe finds
    // wherever something is clipped, empty or hidden.
    Fill(root, "Back", 0, 0, 1280, 720, kBack);
    Fill(root, "Red", 100, 100, 200, 100, {1, 0, 0, 1});

    Node& pressed = Fill(root, "Pressed", 100, 250, 100, 50, Color::White());
    pressed.button.emplace();
    pressed.button->pressed = true;
    Node& disabled = Fill(root, "Disabled", 250, 250, 100, 50, Color::White());
    disabled.button.emplace();
    // A disabled button is darkened to 0.78 and half transparent, so over the 0.1 background it
    // comes out as 0.78 * 0.5 + 0.1 * 0.5 = 0.44.
    disabled.button->interactable = false;

    Node& radial = Fill(root, "Clock", 400, 100, 200, 200, {0, 1, 0, 1});
    // The box is centred on 500, 200. A quarter turn clockwise from the top fills the upper right,
    // where 550, 250 lies. The upper left and lower right, at 450, 250 and 550, 150, must still
    // show the background.
    radial.image->fillMethod = engine::ui::FillMethod::Radial360;
    radial.image->fillOrigin = 2;  // top
    radial.image->fillAmount = 0.25f;
    radial.image->fillClockwise = true;

    Node& bar = Fill(root, "Bar", 700, 100, 200, 50, {0, 0, 1, 1});
    bar.image->fillMethod = engine::ui::FillMethod::Horizontal;
    // Half of 200 fills x 700 to 800, so the probe at 750 is blue and the one at 850 is not.
    bar.image->fillAmount = 0.5f;

    Node& label = Box(root, "Label", 100, 400, 400, 80);
    label.text.emplace();
    label.text->value = "<b>HELLO</b>";
    label.text->fontSize = 48;
    label.text->color = Color::White();
    label.text->alignment = engine::ui::TextAnchor::MiddleCenter;

    // The content is larger than its view: it spans x 700 to 1100 and y 300 to 600, while the
    // viewport spans 700 to 900 and 400 to 500. The probes at 800, 530 and 950, 450 lie on the
    // content but outside the viewport, so only clipping can leave them grey.
    Node& scroll = Box(root, "Scroll", 700, 400, 200, 100);
    scroll.scrollRect.emplace();
    Node& viewport = Box(scroll, "Viewport", 0, 0, 200, 100);
    Fill(viewport, "Content", 0, -100, 400, 300, {1, 1, 0, 1});

    Node& faded = Box(root, "Faded", 1000, 100, 100, 100);
    faded.group.emplace();
    // The alpha is set on the parent, which has no image of its own, so the probe shows whether it
    // reaches the child.
    faded.group->alpha = 0;
    Fill(faded, "Magenta", 0, 0, 100, 100, {1, 0, 1, 1});
    Node& shrunk = Fill(root, "Shrunk", 1000, 300, 100, 100, {1, 0, 1, 1});
    shrunk.localScale = {0, 1, 1};

    TextureCache textures;
    FontLibrary fonts;
    TextCache texts(fonts);
    auto ui = UiRenderer::Create(textures, texts);
    ASSERT_TRUE(ui);
    int w = window->pixelWidth(), h = window->pixelHeight();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    UiStats stats = ui->RenderCanvas(canvas, w, h);
    glFinish();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // Read before Swap, because the contents of the back buffer are undefined once it has been
    // swapped.
    Image img = ReadPixels(w, h);
    EXPECT_TRUE(SavePng(img, std::string(TT_BINARY_DIR) + "/artefacts/render_smoke_ui.png"));
    window->Swap();
    // The probes are written in canvas units and used as pixel coordinates, which holds only at
    // this width. At any other size they would hit the wrong places.
    ASSERT_EQ(w, 1280);  // canvas units are pixels at this size

    struct Probe {
        int x, y;
        Color expect;
        const char* what;
    } probes[] = {
        {50, 50, kBack, "background"},
        {200, 150, {1, 0, 0, 1}, "red image"},
        {150, 275, {0.78f, 0.78f, 0.78f, 1}, "pressed button"},
        {300, 275, {0.44f, 0.44f, 0.44f, 1}, "disabled button (half transparent)"},
        {550, 250, {0, 1, 0, 1}, "radial fill, first quarter from the top"},
        {450, 250, kBack, "radial fill, not yet reached"},
        {550, 150, kBack, "radial fill, not yet reached"},
        {750, 125, {0, 0, 1, 1}, "horizontal fill"},
        {850, 125, kBack, "horizontal fill, empty part"},
        {800, 450, {1, 1, 0, 1}, "scroll content inside its viewport"},
        {800, 530, kBack, "scroll content clipped above the viewport"},
        {950, 450, kBack, "scroll content clipped right of the viewport"},
        {1050, 150, kBack, "transparent group"},
        {1050, 350, kBack, "zero scale"},
    };
    for (const Probe& p : probes) {
        Color c = img.Get(p.x, p.y);
        EXPECT_TRUE(Near(c, p.expect)) << p.what << ": got " << c.r << " " << c.g << " " << c.b;
    }

    int ink = 0;
    // Covers exactly the label's box. White text has red near 1 and the background 0.1, so the 0.8
    // threshold counts solid glyph pixels and skips most blurred edges.
    for (int y = 400; y < 480; ++y)
        for (int x = 100; x < 500; ++x) ink += img.Get(x, y).r > 0.8f;
    EXPECT_GT(ink, 500);  // the text is there
    int outside = 0;
    // Looks for text spilling out to the right of its box. It stops at 690 because the yellow
    // scroll content, whose red is also 1, begins at 700.
    for (int y = 400; y < 480; ++y)
        for (int x = 500; x < 690; ++x) outside += img.Get(x, y).r > 0.8f;
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(stats.texts, 1);
    EXPECT_GE(stats.images, 6);

    // A second frame reuses the painted text.
    int paints = texts.paints();
    ui->RenderCanvas(canvas, w, h);
    // Nothing changed between the two frames, so the count of paints must not move.
    EXPECT_EQ(texts.paints(), paints);
}

TEST_F(RenderSmoke_Ui, GrowingTextIsPaintedAFewTimesAndZeroWidthTextIsCentred) {
    engine::ui::Canvas canvas;
    Node& root = canvas.root();
    Fill(root, "Back", 0, 0, 1280, 720, kBack);
    Node& popup = Box(root, "Popup", 440, 260, 400, 200);
    Node& label = Box(popup, "Title", 0, 0, 400, 200);
    label.text.emplace();
    label.text->value = "YOU WIN";
    label.text->fontSize = 40;
    label.text->color = Color::White();
    label.text->alignment = engine::ui::TextAnchor::MiddleCenter;
    Node& tag = Box(root, "Tag", 200, 600, 0, 0);  // no size: the text sits around the point
    tag.text.emplace();
    tag.text->value = "<color=#00ff00>NEW</color>";
    tag.text->fontSize = 30;
    tag.text->alignment = engine::ui::TextAnchor::MiddleCenter;

    TextureCache textures;
    FontLibrary fonts;
    TextCache texts(fonts);
    auto ui = UiRenderer::Create(textures, texts);
    ASSERT_TRUE(ui);
    int w = window->pixelWidth(), h = window->pixelHeight();
    // A scale tween from 0.1 to 1 over sixty frames.
    for (int i = 0; i <= 60; ++i) {
        // Going from 0.1 to 1 is a factor of ten, about 3.3 octaves or 13.3 quarter octaves. That
        // leaves room for the tag under the limit of 16, whereas a paint for each new scale would
        // take about sixty.
        float s = 0.1f + 0.9f * static_cast<float>(i) / 60.f;
        popup.localScale = {s, s, 1};
        // There is no glClear between these frames. The background node covers the whole canvas
        // and paints over the smaller title of the frame before.
        ui->RenderCanvas(canvas, w, h);
    }
    EXPECT_LT(texts.paints(), 16);  // a paint per quarter octave, plus the tag
    glFinish();
    Image img = ReadPixels(w, h);
    window->Swap();
    int green = 0, left = 0, right = 0;
    // The searched area runs 70 pixels either side of x = 200 and 20 above and below y = 600, the
    // point where the tag sits.
    for (int y = 580; y < 620; ++y)
        for (int x = 130; x < 270; ++x) {
            Color c = img.Get(x, y);
            if (c.g > 0.8f && c.r < 0.3f) {
                ++green;
                (x < 200 ? left : right)++;
            }
        }
    EXPECT_GT(green, 100);
    // Text that started at the point would leave nothing on the left. A quarter on each side, not
    // half, allows for letters of uneven weight.
    EXPECT_GT(left, green / 4);  // centred on the point, not starting at it
    EXPECT_GT(right, green / 4);
}

TEST_F(RenderSmoke_Ui, PicturesAndTextsOfMatchAfterMatchDoNotPileUp) {
    // Match after match the result screen shows another opponent's avatar,
    // name and score: what is drawn changes every few frames, and what was
    // drawn before must not stay on the card for good.
    engine::ui::Canvas canvas;
    Node& root = canvas.root();
    Node& avatar = Fill(root, "Avatar", 100, 100, 100, 100, Color::White());
    Node& name = Box(root, "Name", 0, 400, 1280, 100);  // a wide box, a short text
    name.text.emplace();
    name.text->fontSize = 60;
    name.text->color = Color::White();
    name.text->alignment = engine::ui::TextAnchor::MiddleCenter;

    TextureCache textures;
    FontLibrary fonts;
    TextCache texts(fonts);
    auto ui = UiRenderer::Create(textures, texts);
    ASSERT_TRUE(ui);
    int w = window->pixelWidth(), h = window->pixelHeight();
    std::size_t mostTextures = 0, mostTexts = 0;
    for (int match = 1; match <= 40; ++match) {
        // A new name for each match makes the texture cache see forty different pictures, and the
        // text below changes as well because it contains the match number.
        avatar.image->sprite = "Useravtar/" + std::to_string(match);
        name.text->value =
            "Opponent " + std::to_string(match) + "  11 : " + std::to_string(match % 10);
        for (int frame = 0; frame < 5; ++frame) ui->Render(w, h);
        // Sampled after the five frames of each match, keeping the highest value seen, so a cache
        // that grew past its bound and shrank again before the last match is still noticed.
        mostTextures = std::max(mostTextures, textures.bytes());
        mostTexts = std::max(mostTexts, texts.pixelBytes());
    }
    EXPECT_LE(mostTextures, TextureCache::kMaxBytes);
    EXPECT_LE(mostTexts, TextCache::kMaxPixelBytes);
    // A short text in a wide box is painted as wide as its ink.
    EXPECT_LT(texts.pixelBytes(), texts.size() * 1280 / 2 * 100 * 4);
}
