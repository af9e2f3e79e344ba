#pragma once
// The components a UI node may carry, at most one of each kind. They are plain
// data: the layout loader fills them, screens edit them, the event system and
// the renderer read them.
//
// Events name a handler of the handler registry (Handlers.h) and carry an
// argument text. Buttons pass their fixed argument; value controls pass their
// new value as text ("true"/"false" for toggles, the number for sliders, the
// option index for drop-downs, the text for input fields).

#include <functional>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"

namespace engine::ui {

// Where content sits inside a rectangle.
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

// A named handler with its argument, as the layout file binds it.
struct Binding {
    std::string handler;
    std::string arg;
    bool empty() const { return handler.empty(); }
};

// A C++ hook on a control, owned like every callback: a destroyed owner's hook
// is skipped. Receives the same argument text as the binding.
struct Listener {
    Life owner;
    std::function<void(const std::string&)> fn;
};

// Group opacity and input gating for a node and everything below it.
struct CanvasGroup {
    float alpha = 1;             // multiplies down the tree
    bool interactable = true;    // false: no control below reacts
    bool blocksRaycasts = true;  // false: pointer passes through everything below
};

struct Text {
    std::string value;  // may hold rich-text tags (RichText.h)
    int fontSize = 14;
    TextAnchor alignment = TextAnchor::UpperLeft;
    Color color = Color::Black();
    // Off by default: labels never hide the control beneath them.
    bool raycastTarget = false;
};

enum class FillMethod { None, Horizontal, Vertical, Radial360 };

struct Image {
    std::string sprite;  // empty: a plain rectangle of `color`
    Color color = Color::White();
    FillMethod fillMethod = FillMethod::None;
    // Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top.
    // Radial360: 0 bottom, 1 right, 2 top, 3 left.
    int fillOrigin = 0;
    float fillAmount = 1;  // 0..1, only with a fill method
    bool fillClockwise = true;
    bool preserveAspect = false;
    bool raycastTarget = true;
};

struct Button {
    bool interactable = true;
    Binding onClick;
    std::vector<Listener> listeners;
    Color normalColor = Color::White();
    Color pressedColor = {0.78f, 0.78f, 0.78f, 1};
    Color disabledColor = {0.78f, 0.78f, 0.78f, 0.5f};
    bool pressed = false;  // set by the event system while the pointer holds it

    // The tint the renderer multiplies into the node's graphic.
    Color tint() const {
        if (!interactable) return disabledColor;
        return pressed ? pressedColor : normalColor;
    }
};

enum class ContentType {
    Standard,
    Alphanumeric,   // letters and digits
    IntegerNumber,  // digits, a leading '-'
    DecimalNumber,  // digits, a leading '-', one '.'
    EmailAddress,   // no blanks
    Name,           // letters, blanks, apostrophes
    Password,       // anything, drawn masked
};

struct InputField {
    std::string text;
    std::string placeholder;
    int characterLimit = 0;  // 0: no limit; counted in characters, not bytes
    ContentType contentType = ContentType::Standard;
    bool interactable = true;
    Binding onValueChanged;           // every edit
    Binding onEndEdit;                // Return, or focus moved elsewhere
    std::vector<Listener> listeners;  // called on end of edit
    bool focused = false;             // set by the event system
};

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

struct Slider {
    float value = 0;
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    bool interactable = true;
    SliderDirection direction = SliderDirection::LeftToRight;
    Binding onValueChanged;
    std::vector<Listener> listeners;

    // Where value sits between min and max (0 when the range is empty).
    float normalizedValue() const {
        return maxValue > minValue ? Clamp01((value - minValue) / (maxValue - minValue)) : 0.f;
    }
};

struct Toggle {
    bool isOn = false;
    // Toggles of one canvas with the same group name exclude each other.
    std::string group;
    // In a group: whether a click may turn the only "on" toggle off.
    bool allowSwitchOff = false;
    bool interactable = true;
    Binding onValueChanged;
    std::vector<Listener> listeners;
};

struct Dropdown {
    std::vector<std::string> options;
    int value = 0;  // index of the chosen option
    bool interactable = true;
    // Child whose text shows the chosen option (path below the drop-down node).
    std::string captionPath = "Label";
    Binding onValueChanged;
    std::vector<Listener> listeners;
    bool expanded = false;  // its option list is open
    Life openList;          // that list, while it exists
};

struct ScrollRect {
    // Paths below the scroll node; an empty viewport means the scroll node itself.
    std::string contentPath = "Viewport/Content";
    std::string viewportPath = "Viewport";
    bool horizontal = false;
    bool vertical = true;
    bool interactable = true;
};

enum class LayoutKind { Vertical, Horizontal, Grid };

struct Padding {
    float left = 0, right = 0, top = 0, bottom = 0;
};

// Places the node's active children one after another (sibling order), as in
// lists of rows made from templates.
struct LayoutGroup {
    LayoutKind kind = LayoutKind::Vertical;
    float spacing = 0;  // vertical and horizontal
    Vec2 gridSpacing;   // grid: between columns (x) and rows (y)
    Padding padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;
    Vec2 cellSize = {100, 100};      // grid cells
    int constraintCount = 0;         // grid: columns; 0 fits as many as the width allows
    bool expandChildWidth = false;   // vertical: rows take the inner width
    bool expandChildHeight = false;  // horizontal: cells take the inner height
    // The node grows or shrinks to hold its children along the stacking
    // direction (grid: rows), like a scroll view's content.
    bool fitContent = false;
};

// Clips the node's descendants, for drawing and for the pointer, to its rectangle.
struct Mask {
    bool enabled = true;
    bool showMaskGraphic = true;
};

}  // namespace engine::ui
