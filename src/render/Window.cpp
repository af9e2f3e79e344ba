/*
 * Opens an SDL window with an OpenGL context and keeps the drawable size, the full-screen state
 * and the input's screen size in step. Open builds the Window piece by piece and leaves it to the
 * destructor to undo a half-made one. Afterwards PumpEvents passes SDL events to HandleEvent,
 * which acts on quit, full screen, size and focus and hands the rest to the input. Paths that
 * change the size call RefreshMetrics first and then report the pixel size to engine::Input.
 */
#include "render/Window.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>

#include "engine/ApplicationFocus.h"
#include "engine/Log.h"
#include "render/WindowManagerProbe.h"

namespace render {

namespace {
void Fail(std::string* error, const std::string& why) {
    engine::log::Error("window: " + why);
    if (error) *error = why;
}
}  // namespace

// With 1280 x 720 asked and 1024 x 700 usable, the result is 1024 x 700. The sides are cut
// independently, so the aspect ratio can change. x and y stay 0 because Open takes just the size
// and centres the window itself.
ScreenArea FitWindowToScreen(int width, int height, const ScreenArea& usable) {
    ScreenArea fitted{0, 0, width, height};
    if (usable.width > 0) fitted.width = std::min(width, usable.width);
    if (usable.height > 0) fitted.height = std::min(height, usable.height);
    return fitted;
}

std::unique_ptr<Window> Window::Open(const WindowOptions& o, std::string* error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        Fail(error, std::string("no video (") + SDL_GetError() + ")");
        return nullptr;
    }
    // SDL uses these attributes when it creates the window and the context, so they have to be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (o.hidden) flags |= SDL_WINDOW_HIDDEN;
    // Full screen comes after the window exists, by the same path as F11.
    // It shrinks to the screen once it exists and knows its screen.
    int w = o.width > 0 ? o.width : 1280, h = o.height > 0 ? o.height : 720;

    // The object is made after SDL_InitSubSystem has succeeded, because its destructor gives that
    // initialisation back. From here an early return releases whatever exists so far.
    std::unique_ptr<Window> win(new Window());
    win->window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    w, h, flags);
    if (!win->window_) {
        Fail(error, std::string("cannot create the window (") + SDL_GetError() + ")");
        return nullptr;  // the destructor releases the video subsystem
    }
    ScreenArea fitted = FitWindowToScreen(w, h, ScreenAreaOf(win->window_, true));
    if (fitted.width != w || fitted.height != h) {
        SDL_SetWindowSize(win->window_, fitted.width, fitted.height);
        SDL_SetWindowPosition(win->window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
    win->context_ = SDL_GL_CreateContext(win->window_);
    if (!win->context_) {
        Fail(error, std::string("no OpenGL 3.3 core context (") + SDL_GetError() + ")");
        return nullptr;  // the destructor closes the window
    }
    // epoxy answers 10 * major + minor (3.3 is 33, 4.1 is 41) and needs a current context, which
    // SDL_GL_CreateContext has just provided.
    if (epoxy_gl_version() < 33) {
        Fail(error, "OpenGL 3.3 is needed, found " + std::to_string(epoxy_gl_version()));
        return nullptr;
    }
    SDL_GL_SetSwapInterval(o.vsync ? 1 : 0);
    // A failed switch still leaves a usable window, so the metrics are read again below either
    // way.
    if (o.fullscreen) win->SetFullscreen(true);
    win->RefreshMetrics();
    engine::Input::SetScreenSize(win->metrics_.pixelWidth, win->metrics_.pixelHeight);
    engine::log::Info("window: " + std::to_string(win->metrics_.pixelWidth) + "x" +
                      std::to_string(win->metrics_.pixelHeight) + ", " +
                      reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    return win;
}

// Releases in reverse order of creation: context, window, subsystem. The null checks serve an Open
// that stopped halfway.
Window::~Window() {
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

// Window units and pixels can differ on a high-DPI screen: a 1280 x 720 window may have a 2560 x
// 1440 drawable.
void Window::RefreshMetrics() {
    SDL_GetWindowSize(window_, &metrics_.windowWidth, &metrics_.windowHeight);
    SDL_GL_GetDrawableSize(window_, &metrics_.pixelWidth, &metrics_.pixelHeight);
    if (metrics_.pixelWidth <= 0 || metrics_.pixelHeight <= 0) {
        // Minimised: keep drawing into the last real size.
        metrics_.pixelWidth = std::max(metrics_.pixelWidth, 1);
        metrics_.pixelHeight = std::max(metrics_.pixelHeight, 1);
    }
}

int Window::PumpEvents() {
    int handled = 0;
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        HandleEvent(ev);
        ++handled;
    }
    return handled;
}

void Window::HandleEvent(const SDL_Event& ev) {
    for (const FrontEndEvent& e : TranslateEvent(ev, metrics_)) {
        switch (e.kind) {
            case FrontEndEvent::Kind::Quit:
                RequestQuit();
                break;
            case FrontEndEvent::Kind::ToggleFullscreen:
                ToggleFullscreen();
                break;
            case FrontEndEvent::Kind::Resized:
                RefreshMetrics();
                engine::Input::SetScreenSize(metrics_.pixelWidth, metrics_.pixelHeight);
                break;
            case FrontEndEvent::Kind::Background:
            case FrontEndEvent::Kind::Foreground:
                engine::ApplicationFocus::Report(e.kind == FrontEndEvent::Kind::Background);
                break;
            default:
                ApplyToInput(e);
                break;
        }
    }
}

// The flag goes up before the callback runs, so a callback that requests the quit again returns at
// once, and onQuit_ runs at most once per window.
void Window::RequestQuit() {
    if (quitRequested_) return;
    quitRequested_ = true;
    if (onQuit_) onQuit_();
}

void Window::Resize(int width, int height) {
    // Leaving full screen puts the old windowed size back, so it must come before the new size is
    // set.
    SetFullscreen(false);
    SDL_SetWindowSize(window_, width, height);
    RefreshMetrics();
    engine::Input::SetScreenSize(metrics_.pixelWidth, metrics_.pixelHeight);
}

void Window::ToggleFullscreen() {
    SetFullscreen(!fullscreen_);
}

void Window::SetFullscreen(bool on) {
    // Entering twice would overwrite windowed_ with the full-screen size, and the way back would
    // be lost.
    if (on == fullscreen_) return;
    if (on) {
        SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
        SDL_GetWindowSize(window_, &windowed_.width, &windowed_.height);
        if (WindowManagerHonoursFullscreen(window_)) {
            if (SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
                engine::log::Warning(std::string("window: full screen failed: ") + SDL_GetError());
                // fullscreen_ is still false here, so the next toggle tries to enter again.
                return;
            }
        } else {
            // Nobody would act on the request: the window covers the screen itself.
            ScreenArea screen = ScreenAreaOf(window_, false);
            // ScreenAreaOf answers 0 x 0 when the display query fails.
            if (screen.width <= 0 || screen.height <= 0) {
                engine::log::Warning(std::string("window: no screen size: ") + SDL_GetError());
                return;
            }
            SDL_SetWindowPosition(window_, screen.x, screen.y);
            SDL_SetWindowSize(window_, screen.width, screen.height);
            coveringScreen_ = true;
        }
    } else {
        // A window that covered the screen by its own size never asked SDL for full screen, so
        // there is no request to take back.
        if (!coveringScreen_ && SDL_SetWindowFullscreen(window_, 0) != 0) {
            engine::log::Warning(std::string("window: leaving full screen failed: ") +
                                 SDL_GetError());
            return;
        }
        coveringScreen_ = false;
        // Some window managers keep the screen's size on the way back.
        SDL_SetWindowSize(window_, windowed_.width, windowed_.height);
        SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
    }
    fullscreen_ = on;
    RefreshMetrics();
    engine::Input::SetScreenSize(metrics_.pixelWidth, metrics_.pixelHeight);
}

void Window::Swap() {
    SDL_GL_SwapWindow(window_);
}

}  // namespace render
