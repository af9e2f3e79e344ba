/*
 * Takes one snapshot of the primary mouse button and pointer before each frame, so that all
 * buttons see the same input during it. The constructor captures once at once, then registers the
 * per-frame capture.
 */
#include "input/_TrelvoInput.h"

#include "engine/Input.h"
#include "engine/Runtime.h"
#include "input/GameEngine.h"

namespace Trelvo::Gaming::Engine {

_TrelvoInput::_TrelvoInput() {
    Capture();
    engine::OnPreFrame(*this, [] { Capture(); });
}

engine::Vec2 _TrelvoInput::TouchDown() {
    // A message box masks the position only on reading; the snapshot itself goes on being updated.
    return GameEngine::IsMessageOn() ? InvalidTouch : touchDown;
}

engine::Vec2 _TrelvoInput::TouchPressed() {
    return GameEngine::IsMessageOn() ? InvalidTouch : touchPressed;
}

engine::Vec2 _TrelvoInput::TouchUp() {
    return GameEngine::IsMessageOn() ? InvalidTouch : touchUp;
}

void _TrelvoInput::Capture() {
    const bool down = engine::Input::GetMouseButtonDown(0);
    const bool held = engine::Input::GetMouseButton(0);
    const bool up = engine::Input::GetMouseButtonUp(0);
    // With no button activity the pointer position becomes invalid too, not just the touches.
    if (!down && !held && !up) {
        Clear();
        return;
    }
    engine::Vec2 p = engine::Input::mousePosition();
    // Turned to the top-left origin: with a height of 720, y 700 becomes 20.
    mousePosition = {p.x, static_cast<float>(engine::Screen::height()) - p.y};
    IsTouchDown = down;
    IsTouchPressed = held;
    IsTouchUp = up;
    touchDown = down ? mousePosition : InvalidTouch;
    touchPressed = held ? mousePosition : InvalidTouch;
    touchUp = up ? mousePosition : InvalidTouch;
}

void _TrelvoInput::Clear() {
    mousePosition = touchDown = touchPressed = touchUp = InvalidTouch;
    IsTouchDown = IsTouchPressed = IsTouchUp = false;
}

}  // namespace Trelvo::Gaming::Engine
