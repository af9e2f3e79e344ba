// A pointer lands where the picture was drawn, at any window size, shape and
// pixel density: a point drawn at canvas point C (UI) or at world point W (3D)
// and clicked there in window units comes back as C on the canvas and as the
// ray through W.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/graph/Camera.h"
#include "engine/ui/CanvasScaler.h"
#include "render/EventTranslator.h"

using namespace render;

namespace {

struct Size {
    const char* name;
    WindowMetrics metrics;
};

// Window units and drawable pixels; the last two are high-DPI screens.
const Size kSizes[] = {
    {"800x600", {800, 600, 800, 600}},        {"1280x720", {1280, 720, 1280, 720}},
    {"1024x768", {1024, 768, 1024, 768}},     {"1920x1080", {1920, 1080, 1920, 1080}},
    {"2560x1080", {2560, 1080, 2560, 1080}},  {"3840x2160", {3840, 2160, 3840, 2160}},
    {"1440x900@2x", {1440, 900, 2880, 1800}}, {"960x540@1.5x", {960, 540, 1440, 810}},
};

// Where the window system reports a press on a drawable pixel (origin lower left).
SDL_Event PressAtPixel(engine::Vec2 pixel, const WindowMetrics& m) {
    float unitsPerPixel = static_cast<float>(m.windowWidth) / m.pixelWidth;
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = static_cast<int>(std::lround(pixel.x * unitsPerPixel));
    e.button.y = static_cast<int>(std::lround((m.pixelHeight - pixel.y) * unitsPerPixel));
    return e;
}

engine::Vec2 PressedPixel(const SDL_Event& press, const WindowMetrics& m) {
    auto events = TranslateEvent(press, m);
    EXPECT_EQ(events.size(), 1u);
    return events.empty() ? engine::Vec2{} : events[0].position;
}

engine::Vec2 DrawableSize(const WindowMetrics& m) {
    return {static_cast<float>(m.pixelWidth), static_cast<float>(m.pixelHeight)};
}

}  // namespace

TEST(PointerMapping, APressOnADrawnControlHitsItOnTheCanvas) {
    for (float match : {0.f, 0.5f, 1.f}) {
        engine::ui::CanvasScaler scaler;
        scaler.matchWidthOrHeight = match;
        for (const Size& s : kSizes) {
            engine::Vec2 drawable = DrawableSize(s.metrics);
            engine::Vec2 canvas = scaler.CanvasSize(drawable);
            // The corners' controls (pause, close) and the middle of the canvas.
            const engine::Vec2 points[] = {{30, 30},
                                           {canvas.x - 30, canvas.y - 30},
                                           {canvas.x / 2, canvas.y / 2},
                                           {30, canvas.y - 30}};
            for (engine::Vec2 drawn : points) {
                engine::Vec2 pixel = scaler.CanvasToScreen(drawn, drawable);
                engine::Vec2 pressed = PressedPixel(PressAtPixel(pixel, s.metrics), s.metrics);
                engine::Vec2 back = scaler.ScreenToCanvas(pressed, drawable);
                // One window unit of rounding, in canvas units.
                float tolerance = 1.f * s.metrics.pixelWidth / s.metrics.windowWidth /
                                  scaler.ScaleFactor(drawable);
                EXPECT_NEAR(back.x, drawn.x, tolerance) << s.name << " match " << match;
                EXPECT_NEAR(back.y, drawn.y, tolerance) << s.name << " match " << match;
            }
        }
    }
}

TEST(PointerMapping, TheCanvasCoversTheWholeDrawableAtEveryShape) {
    engine::ui::CanvasScaler scaler;
    for (const Size& s : kSizes) {
        engine::Vec2 drawable = DrawableSize(s.metrics);
        engine::Vec2 far = scaler.CanvasToScreen(scaler.CanvasSize(drawable), drawable);
        EXPECT_NEAR(far.x, drawable.x, 0.01f) << s.name;
        EXPECT_NEAR(far.y, drawable.y, 0.01f) << s.name;
    }
}

TEST(PointerMapping, APressOnADrawnObjectCastsTheRayThroughIt) {
    for (const Size& s : kSizes) {
        engine::graph::Camera camera;
        camera.setPosition({0, 6, -9});
        camera.LookAt({0, 0, 0});
        camera.SetPixelSize(s.metrics.pixelWidth, s.metrics.pixelHeight);
        // The table's far corner and a ball near the player's edge.
        for (engine::Vec3 world : {engine::Vec3{1.5f, 0, 2.7f}, engine::Vec3{-0.8f, 0.3f, -2.f}}) {
            engine::Vec3 drawn = camera.WorldToScreenPoint(world);
            engine::Vec2 pressed =
                PressedPixel(PressAtPixel({drawn.x, drawn.y}, s.metrics), s.metrics);
            engine::graph::Ray ray = camera.ScreenPointToRay(pressed);
            // Distance from the object to the ray, in world units.
            engine::Vec3 to = world - ray.origin;
            engine::Vec3 off = to - ray.direction * engine::Dot(to, ray.direction);
            float tolerance = 0.02f * s.metrics.pixelWidth / s.metrics.windowWidth;
            EXPECT_LT(off.magnitude(), tolerance) << s.name;
        }
    }
}
