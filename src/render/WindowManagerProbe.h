#pragma once
// Whether a window manager will act on the window's full-screen request. Only
// an X server can lack one (Xvfb, a bare X session): SDL then reports the
// screen's size while the X window keeps its old one.

struct SDL_Window;

namespace render {

bool WindowManagerHonoursFullscreen(SDL_Window* window);

// The window's size as the window system has it (on X11 the X window's own,
// which SDL's may differ from; elsewhere SDL's), for the tests.
void SystemWindowSize(SDL_Window* window, int* width, int* height);

}  // namespace render
