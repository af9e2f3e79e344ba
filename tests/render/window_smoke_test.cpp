// The window's own handling of events: quit requests, the full-screen key,
// and the input snapshot's screen size.
#include <gtest/gtest.h>

#include "display_fixture.h"
#include "engine/Input.h"
#include "render/WindowManagerProbe.h"

using RenderSmoke_Window = DisplayTest;

// SDL reports a user's close as two events: the close of the window and then, once the last window
// has gone, SDL_QUIT. Both are handed to the same window here, and the callback's counter must
// stop at 1 because the second finds a quit already requested.
TEST_F(RenderSmoke_Window, ClosingRequestsQuitOnceAndCallsBack) {
    int calls = 0;
    window->setOnQuit([&] { ++calls; });
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    window->HandleEvent(close);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    window->HandleEvent(quit);
    EXPECT_TRUE(window->quitRequested());
    EXPECT_EQ(calls, 1);
}

TEST_F(RenderSmoke_Window, ReportsItsSizeToTheInputAndFeedsPointerEvents) {
    EXPECT_EQ(engine::Screen::width(), window->pixelWidth());
    EXPECT_EQ(engine::Screen::height(), window->pixelHeight());
    // The frame opens before the event is handled, since GetMouseButtonDown() answers for presses
    // of the current frame.
    engine::Input::BeginFrame();
    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.button = SDL_BUTTON_LEFT;
    down.button.x = 10;
    down.button.y = 20;
    window->HandleEvent(down);
    EXPECT_TRUE(engine::Input::GetMouseButtonDown(0));
    // SDL counts y down from the top in window units, the input up from the bottom in pixels. With
    // a window 600 units and 1200 pixels high, 20 becomes 1200 - 40 = 1160.
    EXPECT_FLOAT_EQ(engine::Input::mousePosition().y,
                    static_cast<float>(window->pixelHeight()) -
                        20.f * window->pixelHeight() / window->metrics().windowHeight);
    // The input is static state, so the press would otherwise outlast this test's window.
    engine::Input::Reset();
}

TEST_F(RenderSmoke_Window, F11CoversTheScreenAndGivesTheWindowSizeBack) {
    SDL_Rect screen{};
    ASSERT_EQ(SDL_GetDisplayBounds(0, &screen), 0) << SDL_GetError();
    window.reset();
    render::WindowOptions o;
    o.width = 900;  // smaller than the screen, and not its shape
    o.height = 640;
    o.vsync = false;
    window = render::Window::Open(o);
    ASSERT_TRUE(window);
    SDL_Event f11{};
    f11.type = SDL_KEYDOWN;
    f11.key.keysym.sym = SDLK_F11;
    // Asks the window system on each call instead of the window's own metrics, so that a
    // full-screen flag set without a real change of size is caught.
    auto systemSize = [&] {
        int w = 0, h = 0;
        render::SystemWindowSize(window->sdl(), &w, &h);
        return std::pair{w, h};
    };

    window->HandleEvent(f11);
    EXPECT_TRUE(window->fullscreen());
    EXPECT_EQ(systemSize(), std::pair(screen.w, screen.h)) << "the window itself keeps its size";
    EXPECT_EQ(window->metrics().windowWidth, screen.w);
    EXPECT_EQ(engine::Screen::width(), window->pixelWidth());
    EXPECT_EQ(engine::Screen::height(), window->pixelHeight());

    // The same key toggles back, and the size must be the 900 by 640 from before, not the
    // screen's.
    window->HandleEvent(f11);
    EXPECT_FALSE(window->fullscreen());
    EXPECT_EQ(systemSize(), std::pair(900, 640));
    EXPECT_EQ(window->metrics().windowWidth, 900);
    EXPECT_EQ(window->metrics().windowHeight, 640);
    EXPECT_EQ(engine::Screen::width(), window->pixelWidth());
}

TEST_F(RenderSmoke_Window, StartsInFullScreenOnRequest) {
    SDL_Rect screen{};
    ASSERT_EQ(SDL_GetDisplayBounds(0, &screen), 0) << SDL_GetError();
    window.reset();
    render::WindowOptions o;
    o.fullscreen = true;
    o.vsync = false;
    window = render::Window::Open(o);
    ASSERT_TRUE(window);
    int w = 0, h = 0;
    render::SystemWindowSize(window->sdl(), &w, &h);
    EXPECT_EQ(std::pair(w, h), std::pair(screen.w, screen.h));
    EXPECT_EQ(window->metrics().windowWidth, screen.w);
    EXPECT_EQ(window->metrics().windowHeight, screen.h);
}

TEST_F(RenderSmoke_Window, FollowsTheWindowSystemsResizes) {
    window.reset();
    render::WindowOptions o;
    o.vsync = false;
    window = render::Window::Open(o);
    ASSERT_TRUE(window);
    // A size of another shape, as a user's drag of the window's corner makes it.
    SDL_SetWindowSize(window->sdl(), 1000, 750);
    // The resize may reach the event queue late, so this pumps until the new width shows, for at
    // most 50 rounds of 10 ms. On a timeout the expectations below fail.
    for (int i = 0; i < 50 && window->metrics().windowWidth != 1000; ++i) {
        window->PumpEvents();
        SDL_Delay(10);
    }
    EXPECT_EQ(window->metrics().windowWidth, 1000);
    EXPECT_EQ(window->metrics().windowHeight, 750);
    EXPECT_EQ(engine::Screen::width(), window->pixelWidth());
    EXPECT_EQ(engine::Screen::height(), window->pixelHeight());
}
