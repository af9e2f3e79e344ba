/*
 * Runs a pointer state machine for a 3D object and turns its steps into looks and notifications.
 * Start takes the first rectangle, joins the GameEngine lists and, with a Runtime, sets up the
 * timer and the frame callback. Update then tests the pointer snapshot against rectButton, with
 * isMouseIn and isClickStarts carrying hover and press from frame to frame. Events go out through
 * ExecuteEvents, whose false result means the button is gone and the caller must return at once.
 */
#include "input/_Button.h"

#include <algorithm>

#include "engine/Ease.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Tween.h"
#include "engine/graph/Camera.h"
#include "engine/graph/Node.h"
#include "engine/graph/Scene.h"
#include "input/_TrelvoInput.h"
#include "services/NotificationCentre.h"

namespace Trelvo::Gaming::Engine {

namespace {

engine::graph::Camera* FindGuiCamera(engine::graph::Scene& scene, const std::string& button) {
    engine::graph::Node* tagged = scene.FindWithTag(_Button::kCameraTag);
    engine::graph::Camera* camera = tagged ? tagged->asCamera() : nullptr;
    // A tagged node that is not a camera counts as none found.
    if (!camera)
        engine::log::Warning("Button \"" + button + "\": no camera tagged \"" +
                             _Button::kCameraTag + "\", it catches no pointer");
    return camera;
}

bool HasRenderer(const engine::graph::Node& node) {
    return node.rendererEnabled() && (node.mesh() || node.text());
}

}  // namespace

_Button::_Button(engine::graph::Node& object, engine::graph::Scene& scene)
    : _Button(object, FindGuiCamera(scene, object.name())) {}

_Button::_Button(engine::graph::Node& object, engine::graph::Camera* camera)
    : camMain(camera), object_(object) {
    Start();
}

_Button::~_Button() {
    // The scale tween is keyed by the 3D object, which outlives the button, so it is cancelled by
    // that key.
    engine::Tween::Cancel(&object_);
}

const std::string& _Button::name() const {
    return object_.name();
}

void _Button::Start() {
    // Recorded before the first Update, which would otherwise take an object visible from the
    // start for one that has just appeared.
    wasVisible_ = ObjectVisible();
    DrawRect();
    GameEngine::AddDrawRect(*this, [this] { DrawRect(); });
    GameEngine::AddResetRect(*this, [this] { ResetRect(); });
    // Without a Runtime there is no timer and no frame callback, so Update has to be called by
    // hand.
    if (engine::Runtime::Inst) {
        engine::InvokeRepeating(
            *this, "DrawRect", kRectPeriod, kRectPeriod, [this] { DrawRect(); },
            engine::TimeKind::Real);
        engine::OnUpdate(*this, [this] { Update(); });
    }
}

void _Button::SetCamera(engine::graph::Camera* camera) {
    camMain = camera;
    DrawRect();
}

bool _Button::ObjectVisible() const {
    return object_.activeInHierarchy() && object_.rendererEnabled();
}

void _Button::DrawRect() {
    if (!camMain || !ObjectVisible()) {
        rectButton = ScreenRect::None();
        return;
    }
    rectButton = GameEngine::GetBoundingRect(object_, *camMain, TouchBuffer);
}

bool _Button::InLayer() const {
    return std::find(Layer.begin(), Layer.end(), GameEngine::CurrentLayer) != Layer.end();
}

void _Button::SetDisabled(bool disabled) {
    isDisabled = disabled;
    SetDisable();
}

void _Button::SetDisable() {
    ChangeButtonUI(isDisabled ? DisableEffect : RegularEffect);
}

void _Button::SetSelected(bool selected) {
    isSelected = selected;
    // While the button is disabled only the flag changes, and the disabled look stays.
    if (!isDisabled) ChangeButtonUI(selected ? SelectedEffect : RegularEffect);
}

void _Button::CheckIsSelcted() {
    // Brings the selected look back after SetDisabled(false), which shows the regular one even on
    // a selected button.
    if (!isDisabled && isSelected) ChangeButtonUI(SelectedEffect);
}

bool _Button::ExecuteEvents(ButtonEvents& events) {
    // Taken up front because a receiver may destroy the button, and after that no member may be
    // read, the event list included.
    engine::Life self = life();
    // A receiver may add events to the list it was raised from: walk by index
    // over the count at the start.
    const std::size_t count = events.size();
    // The second test covers a list that a receiver has shortened.
    for (std::size_t i = 0; i < count && i < events.size(); ++i) {
        // This reference is not used after the post, since an event added by a receiver may move
        // the list's storage.
        ButtonEvent& event = events[i];
        event.EventData.Container = &object_;
        event.EventData.Sender = this;
        Notification notification;
        notification.Sender = this;
        notification.SenderName = object_.name();
        notification.FunctionName = event.Function;
        notification.Data = event.EventData;
        NotificationCentre::PostNotification(notification);
        if (!engine::Alive(self)) return false;
    }
    return true;
}

void _Button::ChangeButtonUI(const ButtonEffects& effect) {
    engine::graph::Material& material = object_.material();
    material.color = effect.Color;
    // An empty texture or a null mesh keeps what the previous look set, so a look that must undo
    // another's texture or mesh has to name its own.
    if (!effect.Texture.empty()) material.texture = effect.Texture;
    if (!object_.text() && effect.Mesh) object_.setMesh(effect.Mesh);
    if (effect.isScale) {
        // A scale still running from an earlier look would compete with the new one for the same
        // node. A look without isScale does not stop it.
        engine::Tween::Cancel(&object_);
        engine::graph::Node* node = &object_;
        float seconds = std::max(effect.ScaleTime, 0.f);
        engine::Tween::Vector(*this, node, node->localScale(), effect.scale, seconds,
                              [node](engine::Vec3 s) { node->setLocalScale(s); })
            .setEase(engine::Ease::OutExpo)
            .setIgnoreTimeScale(true);
    }
    for (const ButtonChildEffect& childEffect : effect.ChildObjects) {
        engine::graph::Node* child =
            childEffect.Child.empty() ? nullptr : object_.FindPath(childEffect.Child);
        if (!child || !HasRenderer(*child)) continue;
        engine::graph::Material& m = child->material();
        m.color = childEffect.Color;
        if (!childEffect.Texture.empty()) m.texture = childEffect.Texture;
        if (!child->text() && childEffect.Mesh) child->setMesh(childEffect.Mesh);
    }
}

void _Button::Update() {
    const bool visible = ObjectVisible();
    if (visible != wasVisible_) {
        wasVisible_ = visible;
        if (visible)
            DrawRect();
        else
            ResetRect();
    }
    // Visibility is handled before this test, so the rectangle stays current on inactive layers
    // too. The hover and press flags keep their values until the layer is active again.
    if (!InLayer()) return;
    const bool enabled = !isDisabled;

    // 1. hover in
    if (rectButton.Contains(_TrelvoInput::MousePosition()) && !isMouseIn) {
        isMouseIn = true;
        if (enabled) {
            if (!ExecuteEvents(GotFocusEvent)) return;
            ChangeButtonUI(isSelected ? SelectedHoverEffect : HoverEffect);
        }
    }
    // 2. down
    if (rectButton.Contains(_TrelvoInput::TouchDown())) {
        if (enabled && !isClickStarts) {
            isClickStarts = true;
            if (!ExecuteEvents(DownEvent)) return;
            ChangeButtonUI(ClickEffect);
        }
        // Set on a disabled button as well, so that its release raises DisableClick.
        isClickStarts = true;
    }
    // 3. held
    if (enabled && rectButton.Contains(_TrelvoInput::TouchPressed())) {
        if (!ExecuteEvents(PressEvent)) return;
    }
    // 4. up
    if (rectButton.Contains(_TrelvoInput::TouchUp())) {
        const bool started = isClickStarts;
        // Cleared before the events, so a finished click does not also raise ClickCancelEvent in
        // step 5.
        isClickStarts = false;
        if (enabled && !ExecuteEvents(UpEvent)) return;
        if (started) {
            clickTime = engine::Runtime::Inst ? engine::Time::realtimeSinceStartup() : 0;
            // Clicks at 10.0 s and 10.4 s are 0.4 apart and make a double click. A third at 10.8
            // makes another, because lastClickTime moves with every click.
            const bool isDouble =
                enabled && clickTime - lastClickTime <= GameEngine::DOUBLE_CLICK_THRESH_HOLD;
            lastClickTime = clickTime;
            if (!ExecuteEvents(enabled ? ClickEvent : DisableClick)) return;
            if (isDouble && !ExecuteEvents(DoubleClick)) return;
        }
    }
    // 5. outside
    if (!rectButton.Contains(_TrelvoInput::MousePosition())) {
        if (isMouseIn) {
            isMouseIn = false;
            if (enabled) {
                ChangeButtonUI(isSelected ? SelectedEffect : RegularEffect);
                if (!ExecuteEvents(LostFocusEvent)) return;
                // The flag is read again because a receiver may have changed it.
                if (isSelected) ChangeButtonUI(SelectedEffect);
            }
        }
        if (isClickStarts) {
            isClickStarts = false;
            // The result can be ignored because nothing touches the button afterwards; the flag is
            // cleared first for the same reason.
            if (enabled) ExecuteEvents(ClickCancelEvent);
        }
    }
}

}  // namespace Trelvo::Gaming::Engine
