#pragma once
// The game's window: SDL2 with an OpenGL 3.3 core context, 1280 x 720 by
// default (shrunk to the screen's usable area when that is smaller),
// resizable and high-DPI aware. Full screen covers the whole screen with the
// drawable and gives the previous window size back on the way out. PumpEvents feeds the input
// snapshot (call engine::Input::BeginFrame first, once per frame), toggles full screen on F11,
// follows size changes, and turns a close of the window into a quit request: the flag is set and
// the quit callback runs (the app saves the preferences there and ends its loop).

#include <functional>
#include <memory>
#include <string>

#include "render/EventTranslator.h"

struct SDL_Window;

namespace render {

struct ScreenArea {
    int x = 0, y = 0, width = 0, height = 0;
};

// The window size to ask for on a screen whose usable area is `usable`: the
// requested size, each side shrunk to what the screen offers (an unknown
// area, 0 x 0, changes nothing).
ScreenArea FitWindowToScreen(int width, int height, const ScreenArea& usable);

struct WindowOptions {
    std::string title = "Table Tennis";
    int width = 1280;
    int height = 720;
    bool resizable = true;
    bool fullscreen = false;
    bool hidden = false;  // offscreen runs (benchmarks)
    bool vsync = true;
};

class Window {
  public:
    // nullptr and a reason in *error when no window or no GL 3.3 context can be made.
    static std::unique_ptr<Window> Open(const WindowOptions& options, std::string* error = nullptr);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Handles every pending SDL event; returns how many it handled.
    int PumpEvents();
    // One event as PumpEvents would handle it (tests and the automation runner).
    void HandleEvent(const SDL_Event& event);

    bool quitRequested() const { return quitRequested_; }
    void RequestQuit();
    void setOnQuit(std::function<void()> fn) { onQuit_ = std::move(fn); }

    void ToggleFullscreen();
    void SetFullscreen(bool on);
    bool fullscreen() const { return fullscreen_; }
    // A new size in pixels of the window (after leaving full screen), taken
    // at once by the drawing and the input.
    void Resize(int width, int height);

    // Drawable size in pixels (what GL draws into and what input positions use).
    int pixelWidth() const { return metrics_.pixelWidth; }
    int pixelHeight() const { return metrics_.pixelHeight; }
    const WindowMetrics& metrics() const { return metrics_; }

    void Swap();
    SDL_Window* sdl() const { return window_; }

  private:
    Window() = default;
    void RefreshMetrics();

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    WindowMetrics metrics_;
    bool fullscreen_ = false;
    // Set while the window covers the screen by its own size and position
    // (a bare X server has no window manager to honour a full-screen request).
    bool coveringScreen_ = false;
    ScreenArea windowed_;  // where the window was before full screen
    bool quitRequested_ = false;
    std::function<void()> onQuit_;
};

}  // namespace render
