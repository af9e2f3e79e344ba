#pragma once
// The pointer as the 3D button kit sees it: one snapshot of the primary
// pointer per frame, taken before the frame's callbacks run. Positions here
// have their origin at the top-left corner of the screen, y down (the
// kit's own convention; the rest of the game uses the lower-left origin).
//
// A position that is not there this frame is InvalidTouch, which lies inside
// no rectangle: the kit's rectangles check for it explicitly instead of
// relying on its size.
//
// All members are static. One _TrelvoInput object must exist while buttons
// are used: it takes the snapshot at the start of every frame.

#include "engine/Math.h"
#include "engine/Object.h"

namespace Trelvo::Gaming::Engine {

class _TrelvoInput : public engine::Object {
  public:
    // Starts taking the snapshot every frame (phase 1, after the platform's
    // events). The snapshot of the frame it is made in is taken at once.
    _TrelvoInput();

    static constexpr engine::Vec2 InvalidTouch{-2147483648.f, -2147483648.f};
    static bool IsInvalid(engine::Vec2 p) { return p == InvalidTouch; }

    static inline engine::Vec2 mousePosition = InvalidTouch;
    static inline engine::Vec2 touchDown = InvalidTouch;
    static inline engine::Vec2 touchPressed = InvalidTouch;
    static inline engine::Vec2 touchUp = InvalidTouch;
    static inline bool IsTouchDown = false;
    static inline bool IsTouchPressed = false;
    static inline bool IsTouchUp = false;

    // InvalidTouch while GameEngine::IsMessageOn() (a message box blocks the
    // buttons); MousePosition always reports the pointer, so hover still works.
    static engine::Vec2 TouchDown();
    static engine::Vec2 TouchPressed();
    static engine::Vec2 TouchUp();
    static engine::Vec2 MousePosition() { return mousePosition; }

    // Reads engine::Input into the statics (done every frame by the object;
    // tests call it after injecting their pointer events).
    static void Capture();
    // Every static back to "no pointer".
    static void Clear();
};

}  // namespace Trelvo::Gaming::Engine
