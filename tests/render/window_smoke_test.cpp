// The window's own handling of events: quit requests, the full-screen key,
// and the input snapshot's screen size.
#include <gtest/gtest.h>

#include "display_fixture.h"
#include "engine/Input.h"

using RenderSmoke_Window = DisplayTest;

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
    engine::Input::BeginFrame();
    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.button = SDL_BUTTON_LEFT;
    down.button.x = 10;
    down.button.y = 20;
    window->HandleEvent(down);
    EXPECT_TRUE(engine::Input::GetMouseButtonDown(0));
    EXPECT_FLOAT_EQ(engine::Input::mousePosition().y,
                    static_cast<float>(window->pixelHeight()) -
                        20.f * window->pixelHeight() / window->metrics().windowHeight);
    engine::Input::Reset();
}

TEST_F(RenderSmoke_Window, F11TogglesFullScreenAndBack) {
    SDL_Event f11{};
    f11.type = SDL_KEYDOWN;
    f11.key.keysym.sym = SDLK_F11;
    bool before = window->fullscreen();
    window->HandleEvent(f11);
    EXPECT_NE(window->fullscreen(), before);
    window->HandleEvent(f11);
    EXPECT_EQ(window->fullscreen(), before);
    EXPECT_GT(window->pixelWidth(), 0);
}
