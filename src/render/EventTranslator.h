#pragma once
// Turns SDL events into what the game sees: pointer and touch events in
// screen pixels (origin lower left, y up), keys, typed text, "back" (Escape or
// the Android back key), and the window's own requests (quit, full-screen
// toggle on F11, new size). Pure: it reads only the event and the window's
// current sizes, so tests feed it hand-made events.

#include <SDL.h>

#include <string>
#include <vector>

#include "engine/Input.h"
#include "engine/Math.h"

namespace render {

struct FrontEndEvent {
    enum class Kind {
        PointerDown,
        PointerMove,
        PointerUp,
        Touch,
        KeyDown,
        KeyUp,
        Back,
        Text,
        Quit,
        ToggleFullscreen,
        Resized,
        Background,  // minimised or lost the focus
        Foreground,  // restored or got the focus back
    };
    Kind kind = Kind::PointerMove;
    engine::Vec2 position;
    int button = 0;
    int fingerId = 0;
    engine::TouchPhase phase = engine::TouchPhase::Began;
    engine::KeyCode key = engine::KeyCode::None;
    std::string text;
};

// Sizes of the window in its own units (SDL's window coordinates) and of the
// drawable in pixels; they differ on high-DPI screens.
struct WindowMetrics {
    int windowWidth = 1280, windowHeight = 720;
    int pixelWidth = 1280, pixelHeight = 720;
};

// The events one SDL event stands for (often none, sometimes one).
std::vector<FrontEndEvent> TranslateEvent(const SDL_Event& event, const WindowMetrics& metrics);

// Feeds the game's input snapshot with one event; window requests are left to
// the caller.
void ApplyToInput(const FrontEndEvent& event);

}  // namespace render
