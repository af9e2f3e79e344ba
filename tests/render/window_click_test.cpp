// A press of the window system's pointer on a drawn button presses it, in
// windows of several sizes: the path of a real click, from the SDL event in
// window units through the input snapshot to the canvas.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "display_fixture.h"
#include "engine/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Handlers.h"

using namespace engine;
using namespace engine::ui;

namespace {

struct Clicks : Object {
    std::vector<std::string> args;
};

// A button of the window's top-right corner, as the close and pause buttons are.
Node& CornerButton(Canvas& canvas) {
    Node& n = canvas.root().CreateChild("Close");
    n.anchorMin = n.anchorMax = {1, 1};
    n.pivot = {0.5f, 0.5f};
    n.anchoredPosition = {-50, -50, 0};
    n.sizeDelta = {60, 60};
    n.image.emplace();
    n.button.emplace().onClick = {"Test.OnClick", "close"};
    return n;
}

void Push(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x;
        e.button.y = y;
    }
    SDL_PushEvent(&e);
}

}  // namespace

using RenderSmoke_WindowClick = DisplayTest;

TEST_F(RenderSmoke_WindowClick, APressOnACornerButtonPressesItAtEverySize) {
    struct Case {
        int width, height;
    } cases[] = {{800, 600}, {1920, 1080}, {1024, 768}};
    for (const Case& c : cases) {
        window.reset();
        render::WindowOptions o;
        o.width = c.width;
        o.height = c.height;
        o.vsync = false;
        std::string error;
        window = render::Window::Open(o, &error);
        ASSERT_TRUE(window) << error;
        ASSERT_EQ(window->metrics().windowWidth, c.width) << "the screen is too small";
        ASSERT_EQ(window->metrics().windowHeight, c.height);

        Handlers::Clear();
        Clicks clicks;
        Handlers::Register(clicks, "Test.OnClick",
                           [&](const std::string& arg) { clicks.args.push_back(arg); });
        Canvas canvas;
        EventSystem events;
        Node& button = CornerButton(canvas);
        canvas.Update();

        // Drawn at this pixel of the drawable (origin lower left), reported by
        // the window system in window units (origin upper left).
        Vec2 pixel = canvas.ScreenCenter(button);
        const render::WindowMetrics& m = window->metrics();
        float unitsPerPixel = static_cast<float>(m.windowWidth) / m.pixelWidth;
        int x = static_cast<int>(std::lround(pixel.x * unitsPerPixel));
        int y = static_cast<int>(std::lround((m.pixelHeight - pixel.y) * unitsPerPixel));
        float halfSide = 30 * canvas.scaler.ScaleFactor(Canvas::windowSize()) * unitsPerPixel;
        int beside = static_cast<int>(std::lround(halfSide)) + 4;

        auto frame = [&] {
            Input::BeginFrame();
            window->PumpEvents();
            events.Process();
        };
        // Beside the button, then on it.
        for (int dx : {-beside, 0}) {
            Push(SDL_MOUSEMOTION, x + dx, y);
            Push(SDL_MOUSEBUTTONDOWN, x + dx, y);
            frame();
            Push(SDL_MOUSEBUTTONUP, x + dx, y);
            frame();
        }
        EXPECT_EQ(clicks.args, std::vector<std::string>{"close"})
            << c.width << "x" << c.height << " at " << x << "," << y;
        Handlers::Clear();
        Input::Reset();
    }
}
