/*
 * Turns a frame's pointer events and keys into calls on the controls of the live canvases. A press
 * remembers a node to click and a node to drag, both found upwards from the same hit; moves act on
 * the drag node, and the release decides whether there is a click. Remembered nodes are kept
 * beside a Life token and looked up through it, because handlers that run in between may destroy
 * them. Keys are handled after the pointer events, so a click that focuses a field lets it take
 * text typed in the same frame.
 */
#include "engine/ui/EventSystem.h"

#include <vector>

#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Handlers.h"
#include "engine/ui/HitTest.h"
#include "engine/ui/Node.h"
#include "engine/ui/ScrollView.h"

namespace engine::ui {
namespace {

// Climbs to the top of the tree and compares that root by address with each live canvas. Null when
// the tree belongs to none of them.
Canvas* CanvasOf(const Node& node) {
    const Node* root = &node;
    while (root->parent() != nullptr) root = root->parent();
    for (Canvas* c : Canvas::All()) {
        if (&c->root() == root) return c;
    }
    return nullptr;
}

Vec2 CanvasSizeOf(const Node& node) {
    Canvas* c = CanvasOf(node);
    return c ? c->size() : CanvasScaler{}.CanvasSize(Canvas::windowSize());
}

// What a click on the node does. The node may be destroyed by the handlers
// it calls; nothing here touches it afterwards.
void Activate(Node& node) {
    // The first control found decides: a node with both a button and a toggle acts as a button
    // only. A slider has no case here, since its value is set at the press and during moves.
    if (node.button) {
        Handlers::Notify(node.button->onClick, node.button->listeners, node.button->onClick.arg);
        return;
    }
    if (node.toggle) {
        SetToggle(node, !node.toggle->isOn);
        return;
    }
    if (node.dropdown) {
        if (node.dropdown->expanded) {
            CloseDropdown(node);
        } else {
            OpenDropdown(node, CanvasSizeOf(node));
        }
    }
}

// The life is checked before the pointer is handed out, and the pointer itself is not
// dereferenced, so this can be asked about a destroyed node.
Node* Live(Node* node, const Life& life) {
    return node != nullptr && Alive(life) ? node : nullptr;
}

}  // namespace

EventSystem::EventSystem() = default;
EventSystem::~EventSystem() = default;

Node* EventSystem::focused() const {
    return Live(focus_, focusLife_);
}
Node* EventSystem::pressed() const {
    return Live(press_, pressLife_);
}

void EventSystem::Reset() {
    // The flags on the nodes are cleared while the pointers can still be resolved. The edit is
    // dropped without EndEdit, so no end-of-edit handler runs during a reset.
    if (Node* p = pressed(); p && p->button) p->button->pressed = false;
    if (Node* f = focused(); f && f->inputField) f->inputField->focused = false;
    press_ = drag_ = focus_ = nullptr;
    pressLife_ = dragLife_ = focusLife_ = canvasLife_ = Life{};
    canvas_ = nullptr;
    dragging_ = false;
}

EventSystem::Hit EventSystem::HitAt(Vec2 screenPoint) const {
    for (Canvas* c : Canvas::All()) {
        // Each canvas converts the point with its own scaling. The first canvas with a hit wins,
        // so the order of Canvas::All() decides which one lies on top.
        if (Node* n = c->Raycast(c->ScreenToCanvas(screenPoint))) return {n, c};
    }
    return {};
}

void EventSystem::Process() {
    for (Canvas* c : Canvas::All()) c->Update();
    std::vector<PointerEvent> events = Input::pointerEvents();  // handlers may inject more
    for (const PointerEvent& e : events) {
        if (e.button != 0) continue;
        switch (e.kind) {
            case PointerEventKind::Down:
                PointerDown(e.position);
                break;
            case PointerEventKind::Move:
                PointerMove(e.position);
                break;
            case PointerEventKind::Up:
                PointerUp(e.position);
                break;
        }
    }
    Keys();
}

bool EventSystem::Click(Node& node) {
    // Climbs like a real press does, so a click on a label inside a button reaches the button.
    Node* target = ClickTarget(&node);
    if (target == nullptr || !target->interactable()) {
        log::Warning("ui: \"" + node.path() + "\" cannot be clicked now (" +
                     (target == nullptr ? "no control" : "hidden or not interactable") + ")");
        return false;
    }
    if (target->inputField) {
        Focus(target);
    } else {
        if (Node* f = focused(); f && f != target) Focus(nullptr);
        Activate(*target);
    }
    return true;
}

void EventSystem::Focus(Node* field) {
    Node* old = focused();
    // The new focus is stored before the old field's edit ends, so an end-of-edit handler already
    // sees the new state. Focusing the same field again does not end its edit.
    focus_ = field;
    focusLife_ = field ? field->life() : Life{};
    if (old != nullptr && old != field) EndEdit(*old);
    // Looked up again because the handler run by EndEdit may have destroyed the new field or moved
    // the focus.
    if (Node* f = focused(); f && f->inputField) f->inputField->focused = true;
}

void EventSystem::PointerDown(Vec2 screen) {
    // A press that arrives without a release of the previous one must not leave the old button in
    // its pressed state.
    if (Node* p = pressed(); p && p->button) p->button->pressed = false;
    Hit hit = HitAt(screen);
    Node* target = ClickTarget(hit.node);
    Node* drag = DragTarget(hit.node);
    // The lives are taken before Focus runs a handler; afterwards they tell whether the two nodes
    // still exist.
    Life targetLife = target ? target->life() : Life{};
    Life dragLife = drag ? drag->life() : Life{};
    // Pressing elsewhere ends the edit; its handler may change the tree.
    if (Node* f = focused(); f && f != target) Focus(nullptr);
    target = Live(target, targetLife);
    drag = Live(drag, dragLife);

    // A control that is not interactable still absorbs the press: nothing is pressed, and no
    // control behind it is tried.
    press_ = target && target->interactable() ? target : nullptr;
    pressLife_ = press_ ? press_->life() : Life{};
    drag_ = drag && drag->interactable() ? drag : nullptr;
    dragLife_ = drag_ ? drag_->life() : Life{};
    canvas_ = hit.canvas;
    canvasLife_ = hit.canvas ? hit.canvas->life() : Life{};
    dragging_ = false;
    downAt_ = lastAt_ = canvas_ ? canvas_->ScreenToCanvas(screen) : screen;
    if (press_ && press_->button) press_->button->pressed = true;
    if (drag_ && drag_->slider) SetSliderFromPoint(*drag_, downAt_, canvas_->size());
}

void EventSystem::PointerMove(Vec2 screen) {
    Node* drag = Live(drag_, dragLife_);
    Canvas* canvas = Alive(canvasLife_) ? canvas_ : nullptr;
    if (drag == nullptr || canvas == nullptr) return;
    Vec2 at = canvas->ScreenToCanvas(screen);
    if (drag->slider) {
        SetSliderFromPoint(*drag, at, canvas->size());
    } else if (drag->scrollRect) {
        // The distance is measured from the press point in canvas units. An offset of (6, 8) has
        // length 10 and is still a press; (6, 9) is about 10.8 and starts the drag.
        if (!dragging_ && (at - downAt_).magnitude() > kDragThreshold) {
            // The press becomes a drag: no click at the release.
            dragging_ = true;
            if (Node* p = pressed(); p && p->button) p->button->pressed = false;
            // With the press forgotten, PointerUp finds no target and makes no click.
            press_ = nullptr;
            pressLife_ = Life{};
            // The first step covers the whole way from the press point, so the content catches up
            // with the pointer; later steps add only the change. Pressed at y 0, a move to 12
            // scrolls by 12 and the next one to 15 by 3.
            ScrollBy(*drag, at - downAt_, canvas->size());
        } else if (dragging_) {
            ScrollBy(*drag, at - lastAt_, canvas->size());
        }
    }
    lastAt_ = at;
}

void EventSystem::PointerUp(Vec2 screen) {
    Node* target = pressed();
    if (target && target->button) target->button->pressed = false;
    bool wasDragging = dragging_;
    // The press state is cleared before any handler runs, so a handler that asks for pressed() or
    // dragging() sees the pointer as released.
    press_ = drag_ = nullptr;
    pressLife_ = dragLife_ = Life{};
    dragging_ = false;
    if (target == nullptr || wasDragging) return;
    // The hit is tested again, so sliding off the control cancels the click. Releasing over
    // another child of the same button still counts, because ClickTarget climbs to the same node.
    if (ClickTarget(HitAt(screen).node) != target || !target->interactable()) return;
    if (target->inputField) {
        Focus(target);
    } else {
        Activate(*target);
    }
}

void EventSystem::Keys() {
    Node* field = focused();
    if (field == nullptr) return;
    // A field that was hidden or disabled while focused loses the keyboard here, and its edit ends
    // as usual.
    if (!field->inputField || !field->interactable()) {
        Focus(nullptr);
        return;
    }
    if (!Input::inputString().empty()) TypeInput(*field, Input::inputString());
    field = focused();  // a change handler may have destroyed it
    // Text goes in before Backspace, and Return comes last. If "ab" and Backspace arrive in one
    // frame and the field accepts both letters, "a" remains.
    if (field && Input::GetKeyDown(KeyCode::Backspace)) BackspaceInput(*field);
    field = focused();
    if (field && Input::GetKeyDown(KeyCode::Return)) Focus(nullptr);
}

}  // namespace engine::ui
