#pragma once
// Whether a window manager will act on the window's full-screen request. Only
// an X server can lack one (Xvfb, a bare X session): SDL then reports the
// screen's size while the X window keeps its old one.

#include "render/Window.h"

struct SDL_Window;

namespace render {

bool WindowManagerHonoursFullscreen(SDL_Window* window);

// The screen the window is on: SDL's bounds of its display (usable: without
// the desktop's panels), but a bare X server's own screen size, which SDL's
// display query there now and then misses (it answers 1024x768).
ScreenArea ScreenAreaOf(SDL_Window* window, bool usable);

// The window's size as the window system has it (on X11 the X window's own,
// which SDL's may differ from; elsewhere SDL's), for the tests.
void SystemWindowSize(SDL_Window* window, int* width, int* height);

}  // namespace render
