/*
 * Asks the X server directly where SDL's answers fall short without a window manager, and uses
 * SDL's own answers on other platforms or builds. The window manager check also steers
 * ScreenAreaOf, which measures the X screen itself when the check says no. Results are not cached,
 * so each call asks again.
 */
#include "render/WindowManagerProbe.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#if defined(TT_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#endif

namespace render {

bool WindowManagerHonoursFullscreen(SDL_Window* window) {
#if defined(TT_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
    // A conforming window manager names its check window on the root window.
    Display* display = info.info.x11.display;
    // True looks the atom up without creating it: if no client has named it, no window manager can
    // have set the property.
    Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False,
                                    XA_WINDOW, &type, &format, &items, &after, &data);
    // A missing property also returns Success, but with type None and no items, so the status
    // alone proves nothing.
    bool present = status == Success && type == XA_WINDOW && items == 1;
    if (data) XFree(data);
    return present;
#else
    (void)window;
    return true;
#endif
}

ScreenArea ScreenAreaOf(SDL_Window* window, bool usable) {
#if defined(TT_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    // usable makes no difference on this branch: with no window manager the whole X screen is
    // returned.
    if (!WindowManagerHonoursFullscreen(window) && SDL_GetWindowWMInfo(window, &info) &&
        info.subsystem == SDL_SYSWM_X11) {
        XWindowAttributes a;
        if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &a) && a.screen)
            return {0, 0, WidthOfScreen(a.screen), HeightOfScreen(a.screen)};
    }
#endif
    SDL_Rect r{};
    int display = std::max(SDL_GetWindowDisplayIndex(window), 0);
    int failed =
        usable ? SDL_GetDisplayUsableBounds(display, &r) : SDL_GetDisplayBounds(display, &r);
    // The zero area makes FitWindowToScreen change nothing and SetFullscreen give up.
    if (failed != 0) return {};
    return {r.x, r.y, r.w, r.h};
}

void SystemWindowSize(SDL_Window* window, int* width, int* height) {
    SDL_GetWindowSize(window, width, height);
#if defined(TT_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    // Waits until the server has handled the requests sent so far, so a resize just asked for can
    // show in the attributes; False keeps queued events.
    XSync(info.info.x11.display, False);
    XWindowAttributes a;
    if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &a)) {
        *width = a.width;
        *height = a.height;
    }
#endif
}

}  // namespace render
