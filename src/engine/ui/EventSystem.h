#pragma once
// Turns the frame's pointer and key input into UI actions, over every live
// canvas (topmost first). Called once a frame after the input snapshot is
// filled, from the update phase.
//
// Pointer rules (primary button only):
// - Press: the topmost raycast target under the pointer decides; the nearest
//   control from it upwards is pressed (a button shows its pressed colour),
//   a slider jumps to the pointer.
// - Release on the same control, with the control still visible and
//   interactable: a click. Buttons call their handler with their argument,
//   toggles flip, input fields take the keyboard, drop-downs open their list.
// - Moving more than kDragThreshold reference units inside a scroll view
//   while pressed turns the press into a drag: the content follows the
//   pointer and no click happens. Sliders follow the pointer while held.
// - A press anywhere but on the focused input field ends its editing.
//
// Keys: typed text goes to the focused input field; Backspace removes a
// character; Return ends the edit. The back key is left to the screens.

#include "engine/Math.h"
#include "engine/Object.h"

namespace engine::ui {

class Canvas;
class Node;

class EventSystem : public Singleton<EventSystem> {
  public:
    static constexpr float kDragThreshold = 10;

    EventSystem();
    ~EventSystem();
    EventSystem(const EventSystem&) = delete;
    EventSystem& operator=(const EventSystem&) = delete;

    // Updates every canvas (layouts), then handles this frame's input.
    void Process();

    // The click a press and release on the node would make, if it is visible
    // and interactable (automation "click", tests). False when refused.
    bool Click(Node& node);

    // The node that would take a press at a window point, with its canvas.
    struct Hit {
        Node* node = nullptr;
        Canvas* canvas = nullptr;
    };
    Hit HitAt(Vec2 screenPoint) const;

    Node* focused() const;  // the input field taking the keyboard, or null
    Node* pressed() const;  // the control held down, or null
    bool dragging() const { return dragging_; }

    // Drops all pointer and focus state (a scene change).
    void Reset();

  private:
    void PointerDown(Vec2 screen);
    void PointerMove(Vec2 screen);
    void PointerUp(Vec2 screen);
    void Keys();
    void Focus(Node* field);

    Node* press_ = nullptr;
    Life pressLife_;
    Node* drag_ = nullptr;  // scroll view or slider of the press
    Life dragLife_;
    Canvas* canvas_ = nullptr;  // of the press
    Life canvasLife_;
    Vec2 downAt_, lastAt_;  // canvas points
    bool dragging_ = false;
    Node* focus_ = nullptr;
    Life focusLife_;
};

}  // namespace engine::ui
