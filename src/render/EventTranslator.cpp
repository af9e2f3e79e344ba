/*
 * Translates SDL events into FrontEndEvents and passes those that are input on to engine::Input.
 * TranslateEvent keeps no state: positions depend only on the event and the given metrics, so the
 * metrics must be current when it is called. ApplyToInput is the second step; it ignores the
 * window's kinds, which the caller has to handle from the same list.
 */
#include "render/EventTranslator.h"

#include <algorithm>

namespace render {

using engine::KeyCode;
using Kind = FrontEndEvent::Kind;

namespace {
// Scales window units to pixels, then flips y, because SDL counts from the top and the game from
// the bottom. With a 1280x720 window on 2560x1440 pixels, (100, 50) becomes (200, 1340). A window
// size of zero falls back to a scale of 1 and so avoids a division by zero.
engine::Vec2 WindowToPixels(float x, float y, const WindowMetrics& m) {
    float sx = m.windowWidth > 0 ? static_cast<float>(m.pixelWidth) / m.windowWidth : 1.f;
    float sy = m.windowHeight > 0 ? static_cast<float>(m.pixelHeight) / m.windowHeight : 1.f;
    return {x * sx, static_cast<float>(m.pixelHeight) - y * sy};
}

// SDL gives finger positions as fractions of the window, so no window size is needed. They are
// clamped first, which keeps a finger that slides past the border on the edge. At 1280x720 pixels,
// (0.25, 0.25) becomes (320, 540).
engine::Vec2 TouchToPixels(float nx, float ny, const WindowMetrics& m) {
    nx = std::clamp(nx, 0.f, 1.f);
    ny = std::clamp(ny, 0.f, 1.f);
    return {nx * static_cast<float>(m.pixelWidth), (1.f - ny) * static_cast<float>(m.pixelHeight)};
}

// The game's numbering puts right before middle, unlike SDL's, so the values cannot simply be
// shifted by one. Extra buttons give -1, which the caller drops.
int ButtonIndex(Uint8 sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        default:
            return -1;
    }
}

// Holds only control and navigation keys; characters arrive separately as text input. None means
// the key is not passed on.
KeyCode MapKey(SDL_Keycode key) {
    switch (key) {
        case SDLK_ESCAPE:
            return KeyCode::Escape;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return KeyCode::Return;
        case SDLK_BACKSPACE:
            return KeyCode::Backspace;
        case SDLK_DELETE:
            return KeyCode::Delete;
        case SDLK_TAB:
            return KeyCode::Tab;
        case SDLK_SPACE:
            return KeyCode::Space;
        case SDLK_LEFT:
            return KeyCode::LeftArrow;
        case SDLK_RIGHT:
            return KeyCode::RightArrow;
        case SDLK_UP:
            return KeyCode::UpArrow;
        case SDLK_DOWN:
            return KeyCode::DownArrow;
        case SDLK_HOME:
            return KeyCode::Home;
        case SDLK_END:
            return KeyCode::End;
        default:
            return KeyCode::None;
    }
}

FrontEndEvent Make(Kind kind) {
    FrontEndEvent e;
    e.kind = kind;
    return e;
}
}  // namespace

std::vector<FrontEndEvent> TranslateEvent(const SDL_Event& ev, const WindowMetrics& m) {
    std::vector<FrontEndEvent> out;
    switch (ev.type) {
        case SDL_QUIT:
            out.push_back(Make(Kind::Quit));
            break;
        case SDL_WINDOWEVENT:
            if (ev.window.event == SDL_WINDOWEVENT_CLOSE) out.push_back(Make(Kind::Quit));
            // SDL can report one resize under both names, so Resized may arrive twice for the same
            // change and handling it must be repeatable.
            if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                ev.window.event == SDL_WINDOWEVENT_RESIZED)
                out.push_back(Make(Kind::Resized));
            // Minimising usually takes the focus as well, so Background can come twice in a row,
            // and Foreground likewise on the way back.
            if (ev.window.event == SDL_WINDOWEVENT_MINIMIZED ||
                ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                out.push_back(Make(Kind::Background));
            if (ev.window.event == SDL_WINDOWEVENT_RESTORED ||
                ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
                out.push_back(Make(Kind::Foreground));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            int button = ButtonIndex(ev.button.button);
            if (button < 0) break;
            FrontEndEvent e =
                Make(ev.type == SDL_MOUSEBUTTONDOWN ? Kind::PointerDown : Kind::PointerUp);
            e.button = button;
            e.position =
                WindowToPixels(static_cast<float>(ev.button.x), static_cast<float>(ev.button.y), m);
            out.push_back(e);
            break;
        }
        case SDL_MOUSEMOTION: {
            FrontEndEvent e = Make(Kind::PointerMove);
            e.position =
                WindowToPixels(static_cast<float>(ev.motion.x), static_cast<float>(ev.motion.y), m);
            out.push_back(e);
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            FrontEndEvent e = Make(Kind::Touch);
            // Cuts SDL's 64-bit id to 31 bits, so it fits an int and is never negative. The same
            // finger gets the same number from press to release.
            e.fingerId = static_cast<int>(ev.tfinger.fingerId & 0x7fffffff);
            e.position = TouchToPixels(ev.tfinger.x, ev.tfinger.y, m);
            e.phase = ev.type == SDL_FINGERDOWN     ? engine::TouchPhase::Began
                      : ev.type == SDL_FINGERMOTION ? engine::TouchPhase::Moved
                                                    : engine::TouchPhase::Ended;
            out.push_back(e);
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            SDL_Keycode sym = ev.key.keysym.sym;
            bool down = ev.type == SDL_KEYDOWN;
            // F11 and the back key are dealt with before MapKey, which does not know them. Each
            // gives one event per press; repeats and the release give none.
            if (sym == SDLK_F11) {
                if (down && !ev.key.repeat) out.push_back(Make(Kind::ToggleFullscreen));
                break;
            }
            if (sym == SDLK_AC_BACK) {
                if (down && !ev.key.repeat) out.push_back(Make(Kind::Back));
                break;
            }
            KeyCode key = MapKey(sym);
            if (key == KeyCode::None) break;
            // Holding Escape must not open and close the pause box over and over.
            if (down && ev.key.repeat && key == KeyCode::Escape) break;
            // Keys other than Escape keep their repeats, so holding Backspace gives a KeyDown each
            // time.
            FrontEndEvent e = Make(down ? Kind::KeyDown : Kind::KeyUp);
            e.key = key;
            out.push_back(e);
            break;
        }
        case SDL_TEXTINPUT: {
            FrontEndEvent e = Make(Kind::Text);
            // One event can carry several UTF-8 bytes or characters, so the whole string is kept.
            e.text = ev.text.text;
            out.push_back(e);
            break;
        }
        default:
            break;
    }
    return out;
}

void ApplyToInput(const FrontEndEvent& e) {
    using engine::Input;
    switch (e.kind) {
        case Kind::PointerDown:
            Input::InjectPointerDown(e.position, e.button);
            break;
        case Kind::PointerMove:
            Input::InjectPointerMove(e.position);
            break;
        case Kind::PointerUp:
            Input::InjectPointerUp(e.position, e.button);
            break;
        case Kind::Touch:
            Input::InjectTouch(e.fingerId, e.position, e.phase);
            break;
        case Kind::KeyDown:
            Input::InjectKeyDown(e.key);
            break;
        case Kind::KeyUp:
            Input::InjectKeyUp(e.key);
            break;
        case Kind::Back:
            Input::InjectBack();
            break;
        case Kind::Text:
            Input::InjectText(e.text);
            break;
        // These kinds leave Input as it is, and so do Background and Foreground, which match no
        // case.
        case Kind::Quit:
        case Kind::ToggleFullscreen:
        case Kind::Resized:
            break;
    }
}

}  // namespace render
