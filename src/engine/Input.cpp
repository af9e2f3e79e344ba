/*
 * Holds the input of the current frame in one process-wide snapshot that the Inject calls write
 * and the queries read. BeginFrame must run before a frame's input is injected: it drops the
 * one-frame facts (presses, releases, text, events) and keeps what lasts, such as held buttons and
 * live touches. Calling it after the injections would erase them before anyone could read them.
 */
#include "engine/Input.h"

#include <array>
#include <set>
#include <string>

#include "engine/Log.h"

namespace engine {
namespace {

constexpr int kDefaultWidth = 1280;
constexpr int kDefaultHeight = 720;

// A press and release within one frame leave down and up both true and held false, so a quick
// click is not lost.
struct ButtonState {
    bool down = false;  // went down this frame
    bool held = false;
    bool up = false;  // went up this frame
};

// Sets of keys with the same meaning as the button flags: down and up last one frame, held lasts
// until the release.
struct KeyState {
    std::set<KeyCode> down, held, up;
};

struct TouchState {
    Touch touch;
    Vec2 frameStart;  // position at the start of the frame, for deltaPosition
};

struct Snapshot {
    std::array<ButtonState, Input::kButtonCount> buttons;
    Vec2 position;
    Vec2 frameStartPosition;
    std::vector<TouchState> touches;
    KeyState keys;
    std::string text;
    std::vector<PointerEvent> events;
    int width = kDefaultWidth;
    int height = kDefaultHeight;
    std::set<std::string, std::less<>> unknownAxes;  // each reported once
};

Snapshot& state() {
    static Snapshot s;
    return s;
}

// Guards the indexing of the button array, for queries and injected events alike.
bool ValidButton(int button) {
    return button >= 0 && button < Input::kButtonCount;
}

bool Finished(TouchPhase phase) {
    return phase == TouchPhase::Ended || phase == TouchPhase::Canceled;
}

}  // namespace

bool Input::GetMouseButtonDown(int button) {
    return ValidButton(button) && state().buttons[button].down;
}
bool Input::GetMouseButton(int button) {
    return ValidButton(button) && state().buttons[button].held;
}
bool Input::GetMouseButtonUp(int button) {
    return ValidButton(button) && state().buttons[button].up;
}
Vec2 Input::mousePosition() {
    return state().position;
}
// The net movement since BeginFrame, however many moves were injected in between.
Vec2 Input::mouseDelta() {
    return state().position - state().frameStartPosition;
}

int Input::touchCount() {
    return static_cast<int>(state().touches.size());
}

Touch Input::GetTouch(int index) {
    auto& touches = state().touches;
    if (index < 0 || index >= static_cast<int>(touches.size())) {
        log::Warning("Input.GetTouch: no touch at index " + std::to_string(index) + " (" +
                     std::to_string(touches.size()) + " touches)");
        // The caller gets a touch that reads as finished, not one that seems to be still on the
        // screen.
        Touch none;
        none.phase = TouchPhase::Ended;
        return none;
    }
    return touches[index].touch;
}

float Input::GetAxis(std::string_view name) {
    if (name == "Mouse X") return mouseDelta().x * kPointerAxisScale;
    if (name == "Mouse Y") return mouseDelta().y * kPointerAxisScale;
    auto& unknown = state().unknownAxes;
    // Callers may ask each frame, so a name is logged once and remembered until Reset.
    if (unknown.find(name) == unknown.end()) {
        unknown.emplace(name);
        log::Warning("Input.GetAxis: unknown axis \"" + std::string(name) + "\"");
    }
    return 0;
}

bool Input::GetKeyDown(KeyCode key) {
    return state().keys.down.count(key) > 0;
}
bool Input::GetKey(KeyCode key) {
    return state().keys.held.count(key) > 0;
}
bool Input::GetKeyUp(KeyCode key) {
    return state().keys.up.count(key) > 0;
}

const std::string& Input::inputString() {
    return state().text;
}
const std::vector<PointerEvent>& Input::pointerEvents() {
    return state().events;
}

void Input::BeginFrame() {
    Snapshot& s = state();
    for (ButtonState& b : s.buttons) {
        b.down = false;
        b.up = false;
    }
    s.frameStartPosition = s.position;
    // Ended touches stay readable for the frame in which they ended and go here. This must come
    // before the loop below, which would turn them into Stationary ones that never leave.
    std::erase_if(s.touches, [](const TouchState& t) { return Finished(t.touch.phase); });
    for (TouchState& t : s.touches) {
        t.touch.phase = TouchPhase::Stationary;
        t.touch.deltaPosition = {};
        t.frameStart = t.touch.position;
    }
    s.keys.down.clear();
    s.keys.up.clear();
    s.text.clear();
    s.events.clear();
}

void Input::InjectPointerDown(Vec2 position, int button) {
    if (!ValidButton(button)) {
        log::Warning("Input: pointer button " + std::to_string(button) + " ignored");
        return;
    }
    Snapshot& s = state();
    s.position = position;
    ButtonState& b = s.buttons[button];
    b.down = true;
    b.held = true;
    s.events.push_back({PointerEventKind::Down, button, position});
}

void Input::InjectPointerMove(Vec2 position) {
    Snapshot& s = state();
    s.position = position;
    // A move carries button 0 whichever buttons are held.
    s.events.push_back({PointerEventKind::Move, 0, position});
}

void Input::InjectPointerUp(Vec2 position, int button) {
    if (!ValidButton(button)) {
        log::Warning("Input: pointer button " + std::to_string(button) + " ignored");
        return;
    }
    Snapshot& s = state();
    s.position = position;
    ButtonState& b = s.buttons[button];
    // A release without a press (the press happened outside the window) is
    // still reported as a release, as the platform sends it.
    b.up = true;
    b.held = false;
    s.events.push_back({PointerEventKind::Up, button, position});
}

// Starts, updates or ends the touch of one finger, merging several reports within a frame. A
// finger that begins at x 100 and moves to 110 in the same frame still reads Began, with a
// deltaPosition of 10; after the next BeginFrame it is Stationary with a delta of 0.
void Input::InjectTouch(int fingerId, Vec2 position, TouchPhase phase) {
    auto& touches = state().touches;
    TouchState* found = nullptr;
    for (TouchState& t : touches) {
        // Finished touches are passed over, so a finger that lifts and lands again within a frame
        // gets a second entry and its ending stays visible.
        if (t.touch.fingerId == fingerId && !Finished(t.touch.phase)) found = &t;
    }
    if (phase == TouchPhase::Began || found == nullptr) {
        if (found != nullptr) {
            // A finger that begins again without having ended: the old touch is cancelled.
            found->touch.phase = TouchPhase::Canceled;
        }
        // A move from an unknown finger is accepted as the start of a touch; other phases have
        // nothing to act on.
        if (phase != TouchPhase::Began && phase != TouchPhase::Moved) {
            log::Warning("Input: touch " + std::to_string(fingerId) +
                         " ends without having begun; ignored");
            return;
        }
        TouchState t;
        t.touch = {fingerId, position, {}, TouchPhase::Began};
        t.frameStart = position;
        touches.push_back(t);
        return;
    }
    found->touch.position = position;
    // Measured from the frame's start, not from the last report, so several moves in one frame add
    // up.
    found->touch.deltaPosition = position - found->frameStart;
    // A later stationary report must not hide a move made earlier in the same frame.
    if (phase == TouchPhase::Stationary && found->touch.phase == TouchPhase::Moved) return;
    // A touch that began this frame keeps reporting Began until it ends.
    if (found->touch.phase == TouchPhase::Began && !Finished(phase)) return;
    found->touch.phase = phase;
}

void Input::InjectKeyDown(KeyCode key) {
    if (key == KeyCode::None) return;
    KeyState& k = state().keys;
    if (k.held.count(key) == 0) k.down.insert(key);  // auto-repeat is not a new press
    k.held.insert(key);
}

void Input::InjectKeyUp(KeyCode key) {
    if (key == KeyCode::None) return;
    KeyState& k = state().keys;
    // Only a held key can be released, so a stray key-up leaves no trace, unlike a pointer
    // release.
    if (k.held.erase(key) > 0) k.up.insert(key);
}

// Press and release fall in the same frame: GetKeyDown and GetKeyUp both see Escape, while GetKey
// does not.
void Input::InjectBack() {
    InjectKeyDown(KeyCode::Escape);
    InjectKeyUp(KeyCode::Escape);
}

void Input::InjectText(std::string_view utf8) {
    // Pieces that arrive within one frame are joined in order until BeginFrame clears them.
    state().text.append(utf8);
}

void Input::SetScreenSize(int width, int height) {
    // Refusing zero and negative sizes keeps Screen's width and height positive for code that
    // divides by them.
    if (width <= 0 || height <= 0) {
        log::Warning("Input.SetScreenSize: refused " + std::to_string(width) + "x" +
                     std::to_string(height) + ", keeping " + std::to_string(state().width) + "x" +
                     std::to_string(state().height));
        return;
    }
    state().width = width;
    state().height = height;
}

void Input::Reset() {
    // Also restores the 1280x720 size and forgets the reported axes, so an unknown axis is logged
    // again.
    state() = Snapshot{};
}

int Screen::width() {
    return state().width;
}
int Screen::height() {
    return state().height;
}

}  // namespace engine
