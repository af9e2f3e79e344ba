#pragma once
// A button drawn by a 3D object rather than by the UI: it keeps the object's
// screen rectangle, follows the pointer snapshot (_TrelvoInput) every frame,
// shows a look per state and announces each stage by posting its events'
// names to the NotificationCentre.
//
// Every frame, when GameEngine::CurrentLayer is one of its layers, in order:
//   hover in -> GotFocusEvent (hover look); down inside -> DownEvent (click
//   look); held inside -> PressEvent; up inside -> UpEvent, then, if the press
//   started inside, ClickEvent (DisableClick when disabled) and DoubleClick
//   when the previous click was at most DOUBLE_CLICK_THRESH_HOLD seconds
//   before; pointer outside -> LostFocusEvent (regular look), and a press
//   that had started ends with ClickCancelEvent.
// Click times are real time, so a paused match (time scale 0) does not turn
// every second click into a double click.
//
// The rectangle is taken when the button is made, every 0.2 s of real time
// after that, and whenever the object becomes visible; a hidden object (not
// active, or its renderer off) has no rectangle and catches no pointer.
//
// The object must outlive the button; destroying the button ends its frame
// callback, its timer and its scale tweens.

#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "input/ButtonEffects.h"
#include "input/ButtonEvent.h"
#include "input/GameEngine.h"

namespace engine::graph {
class Camera;
class Node;
class Scene;
}  // namespace engine::graph

namespace Trelvo::Gaming::Engine {

class _Button : public engine::Object {
  public:
    static constexpr float kRectPeriod = 0.2f;
    static constexpr const char* kCameraTag = "GUICamera";

    // `object` is the button's 3D object; the camera is the one tagged
    // "GUICamera" in `scene` (none: a log line, and the button has no
    // rectangle until SetCamera gives it one).
    _Button(engine::graph::Node& object, engine::graph::Scene& scene);
    // With the camera given directly.
    _Button(engine::graph::Node& object, engine::graph::Camera* camera);
    ~_Button() override;

    // ---- state ----------------------------------------------------------------
    bool IsDisabled() const { return isDisabled; }
    // Shows the disabled look, or the regular one when enabled again.
    void SetDisabled(bool disabled);
    bool IsSelected() const { return isSelected; }
    // On an enabled button: the selected look when set, the regular one when cleared.
    void SetSelected(bool selected);
    // Shows the selected look when the button is enabled and selected.
    void CheckIsSelcted();
    // Shows the look the disabled flag asks for.
    void SetDisable();

    std::vector<std::string> Layer{"Base"};
    engine::Rect TouchBuffer{};

    ButtonEvents DownEvent, PressEvent, UpEvent, ClickCancelEvent, ClickEvent, DisableClick,
        DoubleClick, GotFocusEvent, LostFocusEvent;

    ButtonEffects RegularEffect, ClickEffect, HoverEffect, DisableEffect{true}, SelectedEffect,
        SelectedHoverEffect;

    // ---- rectangle --------------------------------------------------------------
    engine::graph::Camera* camMain = nullptr;
    void SetCamera(engine::graph::Camera* camera);
    // Recomputes the rectangle (none while the object is hidden).
    void DrawRect();
    void ResetRect() { rectButton = ScreenRect::None(); }
    const ScreenRect& rect() const { return rectButton; }

    // ---- operations ---------------------------------------------------------------
    // Posts each event in order; false when a receiver destroyed this button.
    bool ExecuteEvents(ButtonEvents& events);
    void ChangeButtonUI(const ButtonEffects& effect);
    // One frame of the state machine (the button's update callback).
    void Update();

    engine::graph::Node& object() { return object_; }
    const std::string& name() const;

    bool isMouseIn = false;
    bool isClickStarts = false;
    double clickTime = 0;
    double lastClickTime = -1e9;  // no click yet

  private:
    void Start();
    bool ObjectVisible() const;
    bool InLayer() const;

    engine::graph::Node& object_;
    ScreenRect rectButton;
    bool wasVisible_ = false;
    bool isDisabled = false;
    bool isSelected = false;
};

}  // namespace Trelvo::Gaming::Engine
