#pragma once
// The input snapshot game code reads during a frame, and the injection calls
// that fill it. The front end (SDL events), the automation runner and tests
// are the only writers; game code only reads.
//
// Frame protocol: Input::BeginFrame() once at the start of every frame, then
// the platform's events of that frame through the Inject* calls, then the
// frame's callbacks read the snapshot. BeginFrame turns "went down" into
// "held", drops "went up", ends finished touches and clears the frame's keys,
// text and pointer movement.
//
// Positions are screen pixels with the origin at the lower left, y up.

#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"

namespace engine {

enum class KeyCode {
    None,
    Escape,  // also the device's back key
    Return,
    Backspace,
    Delete,
    Tab,
    Space,
    LeftArrow,
    RightArrow,
    UpArrow,
    DownArrow,
    Home,
    End,
};

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vec2 position;
    Vec2 deltaPosition;  // movement since the previous frame
    TouchPhase phase = TouchPhase::Began;
};

// One pointer event of the current frame, in the order it happened. The UI
// event system replays these so that a press and a release in the same frame
// still make a click.
enum class PointerEventKind { Down, Move, Up };
struct PointerEvent {
    PointerEventKind kind = PointerEventKind::Move;
    int button = 0;
    Vec2 position;
};

class Input {
  public:
    // "Mouse X" / "Mouse Y": pointer movement this frame in screen pixels
    // times this factor (the mouse sensitivity of the usual engine defaults),
    // so a drag of 100 pixels reads as 10.
    static constexpr float kPointerAxisScale = 0.1f;
    static constexpr int kButtonCount = 3;  // 0 primary, 1 secondary, 2 middle

    // ---- reading (game code) ----
    static bool GetMouseButtonDown(int button);  // went down this frame
    static bool GetMouseButton(int button);      // down now (includes this frame's press)
    static bool GetMouseButtonUp(int button);    // went up this frame
    static Vec2 mousePosition();                 // last known pointer position
    static Vec2 mouseDelta();                    // pointer movement this frame, pixels

    static int touchCount();
    // The touch at `index` (0 .. touchCount()-1); out of range: a log line and
    // an ended touch at the origin.
    static Touch GetTouch(int index);

    // "Mouse X", "Mouse Y" (see kPointerAxisScale); any other name: a log line
    // (once per name) and 0.
    static float GetAxis(std::string_view name);

    static bool GetKeyDown(KeyCode key);
    static bool GetKey(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    // The device's back key (Escape on a desktop) went down this frame.
    static bool backPressed() { return GetKeyDown(KeyCode::Escape); }

    // Text typed this frame (UTF-8), for focused input fields.
    static const std::string& inputString();

    // The pointer events of this frame, in order.
    static const std::vector<PointerEvent>& pointerEvents();

    // ---- writing (front end, automation, tests) ----
    static void BeginFrame();
    static void InjectPointerDown(Vec2 position, int button = 0);
    static void InjectPointerMove(Vec2 position);
    static void InjectPointerUp(Vec2 position, int button = 0);
    // A touch by finger id. Began adds it, Moved/Stationary update it,
    // Ended/Canceled finish it (it is still reported this frame and gone after
    // the next BeginFrame). A Moved for an unknown finger starts it.
    static void InjectTouch(int fingerId, Vec2 position, TouchPhase phase);
    static void InjectKeyDown(KeyCode key);
    static void InjectKeyUp(KeyCode key);
    // Back key pressed and released within this frame.
    static void InjectBack();
    static void InjectText(std::string_view utf8);
    // Window size in pixels; non-positive sizes are refused with a log line.
    static void SetScreenSize(int width, int height);

    // Everything back to the start state: no buttons, touches or keys, pointer
    // at the origin, screen 1280x720 (tests).
    static void Reset();
};

class Screen {
  public:
    static int width();   // pixels, 1280 until the front end says otherwise
    static int height();  // pixels, 720 until the front end says otherwise
};

}  // namespace engine
