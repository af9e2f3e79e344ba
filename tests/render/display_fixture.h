#pragma once
// A window with a GL context for the drawing tests. Without a display the
// tests skip, unless TT_REQUIRE_DISPLAY is set (the Xvfb run), where a missing
// window is a failure.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "render/Window.h"

class DisplayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        bool required = std::getenv("TT_REQUIRE_DISPLAY") != nullptr;
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
            if (required) FAIL() << "no display although one is required";
            GTEST_SKIP() << "no display";
        }
        // One video session for the whole test run: SDL's display query on a
        // fresh X connection of a re-started session now and then answers
        // 1024x768 whatever the screen's size (the game itself starts it once).
        static bool videoKept = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        (void)videoKept;
        render::WindowOptions o;
        o.resizable = false;
        o.vsync = false;
        std::string error;
        window = render::Window::Open(o, &error);
        if (!window) {
            if (required) FAIL() << "no window: " << error;
            GTEST_SKIP() << "no window: " << error;
        }
    }
    std::unique_ptr<render::Window> window;
};
