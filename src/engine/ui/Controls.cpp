/*
 * Changes the values of toggles, sliders, drop-downs and input fields, and tells their handlers.
 * The setters share one pattern: return if the node lacks the control, check or adjust the new
 * value, return if nothing changes, store it, and only then notify, so handlers see the new state.
 * An open drop-down list is made of ordinary nodes under the tree's root; its buttons call back
 * into the setter and CloseDropdown. Input text is handled as whole UTF-8 characters, both when
 * typing and when deleting.
 */
#include "engine/ui/Controls.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include "engine/Log.h"
#include "engine/ui/Handlers.h"
#include "engine/ui/Node.h"
#include "engine/ui/RectMath.h"

namespace engine::ui {
namespace {

constexpr const char* kListName = "Dropdown List";

// Walks the subtree depth first and takes nodes that carry a toggle with exactly this group name,
// so callers may use o->toggle without a check.
void CollectGroup(Node& node, const std::string& group, std::vector<Node*>& out) {
    if (node.toggle && node.toggle->group == group) out.push_back(&node);
    for (const auto& c : node.children()) CollectGroup(*c, group, out);
}

// UTF-8 continuation bytes have the form 10xxxxxx.
bool IsContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// Splits UTF-8 text into characters (a broken sequence counts byte by byte).
std::vector<std::string_view> Characters(std::string_view s) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < s.size()) {
        // A character is its first byte plus the continuation bytes that follow, so a two-byte "é"
        // gives one view of length 2. The views point into the given text, which must outlive
        // them.
        size_t n = 1;
        while (i + n < s.size() && IsContinuation(static_cast<unsigned char>(s[i + n]))) ++n;
        out.push_back(s.substr(i, n));
        i += n;
    }
    return out;
}

// `sofar` is the text already accepted before this character. It limits '-' to the first place and
// '.' to a single use: an IntegerNumber field turns "12-3" into "123".
bool Accepts(ContentType type, std::string_view ch, const std::string& sofar) {
    if (ch.size() == 1 && static_cast<unsigned char>(ch[0]) < 0x20) return false;  // controls
    if (ch.size() > 1)
        return type == ContentType::Standard || type == ContentType::Name ||
               type == ContentType::Password;
    char c = ch[0];
    bool digit = c >= '0' && c <= '9';
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    switch (type) {
        case ContentType::Standard:
        case ContentType::Password:
            return true;
        case ContentType::Alphanumeric:
            return digit || letter;
        case ContentType::IntegerNumber:
            return digit || (c == '-' && sofar.empty());
        case ContentType::DecimalNumber:
            return digit || (c == '-' && sofar.empty()) ||
                   (c == '.' && sofar.find('.') == std::string::npos);
        case ContentType::EmailAddress:
            return c != ' ';
        case ContentType::Name:
            return letter || c == ' ' || c == '\'' || c == '-' || c == '.';
    }
    return true;
}

// `base` plus the accepted characters of `added`, within the limit.
std::string Filtered(const InputField& field, std::string base, std::string_view added) {
    int count = CharacterCount(base);
    for (std::string_view ch : Characters(added)) {
        if (field.characterLimit > 0 && count >= field.characterLimit) break;
        // A refused character is skipped without using up the limit: an IntegerNumber field with
        // limit 3 turns "a1b2c3d4" into "123".
        if (!Accepts(field.contentType, ch, base)) continue;
        base.append(ch);
        ++count;
    }
    return base;
}

void ChangeText(Node& node, std::string text, bool notify) {
    InputField& f = *node.inputField;
    if (f.text == text) return;
    f.text = std::move(text);
    // The empty list is deliberate: an input field's listeners run on end of edit, not on each
    // change.
    if (notify) Handlers::Notify(f.onValueChanged, {}, f.text);
}

}  // namespace

// Turning a toggle on turns off the others of its group in the whole tree. All states are changed
// before the first handler runs, so no handler sees two toggles of the group on because of this
// call.
void SetToggle(Node& node, bool on, bool notify) {
    if (!node.toggle) return;
    Toggle& t = *node.toggle;
    if (t.isOn == on) return;
    std::vector<Node*> others;
    if (!t.group.empty()) CollectGroup(node.root(), t.group, others);
    if (!on && !t.group.empty() && !t.allowSwitchOff) return;  // a group keeps one on
    t.isOn = on;
    // Copies, so that handlers may rebuild the tree.
    Binding binding = t.onValueChanged;
    std::vector<Listener> listeners = t.listeners;
    std::vector<std::pair<Node*, Life>> switchedOff;
    if (on) {
        for (Node* o : others) {
            if (o != &node && o->toggle->isOn) {
                o->toggle->isOn = false;
                // The life is taken now, before handlers run, so that the loop below can tell
                // whether a handler destroyed the node.
                switchedOff.push_back({o, o->life()});
            }
        }
    }
    if (!notify) return;
    // Toggles that went off report first, then the one that was set.
    for (auto& [o, life] : switchedOff) {
        if (Alive(life)) Handlers::Notify(o->toggle->onValueChanged, o->toggle->listeners, "false");
    }
    Handlers::Notify(binding, listeners, on ? "true" : "false");
}

// to_chars writes the shortest text that reads back as the same float and ignores the locale, so
// 0.5 is "0.5" with a point everywhere.
std::string FormatValue(float value) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return ec == std::errc{} ? std::string(buf, end) : "0";
}

void SetSliderValue(Node& node, float value, bool notify) {
    if (!node.slider) return;
    Slider& s = *node.slider;
    // NaN must be stopped here: it compares unequal to everything, so the test for an unchanged
    // value would never hold.
    if (!std::isfinite(value)) {
        log::Warning("ui: slider \"" + node.path() + "\" refused a value that is not a number");
        return;
    }
    float v = Clamp(value, s.minValue, s.maxValue);
    // With a range of 0 to 10, 12.6 is clamped to 10, while 3.6 is rounded to 4.
    if (s.wholeNumbers) v = std::round(v);
    if (v == s.value) return;
    s.value = v;
    if (notify) Handlers::Notify(s.onValueChanged, s.listeners, FormatValue(v));
}

// Brings the point into the node's own space, so a rotated or scaled slider follows the pointer
// along its own axis. With a local rectangle from x = -100 and 200 wide, a point at x = 50 gives t
// = 0.75, and a range of 0 to 10 gives 7.5.
void SetSliderFromPoint(Node& node, Vec2 canvasPoint, Vec2 canvasSize, bool notify) {
    if (!node.slider) return;
    Placement p = PlaceInCanvas(node, canvasSize);
    auto inverse = p.toCanvas.Inverse();
    // A transform without an inverse, such as a scale of zero, has no position to read; the value
    // stays as it is.
    if (!inverse) return;
    Vec2 q = inverse->Apply(canvasPoint);
    const Rect& r = p.local;
    float t = 0;
    switch (node.slider->direction) {
        case SliderDirection::LeftToRight:
            // An empty rectangle gives 0, the minimum, instead of a division by zero.
            t = r.width > 0 ? (q.x - r.x) / r.width : 0;
            break;
        case SliderDirection::RightToLeft:
            t = r.width > 0 ? 1 - (q.x - r.x) / r.width : 0;
            break;
        case SliderDirection::BottomToTop:
            t = r.height > 0 ? (q.y - r.y) / r.height : 0;
            break;
        case SliderDirection::TopToBottom:
            t = r.height > 0 ? 1 - (q.y - r.y) / r.height : 0;
            break;
    }
    const Slider& s = *node.slider;
    // Clamping t lets a drag beyond either end settle on that end's value.
    SetSliderValue(node, s.minValue + Clamp01(t) * (s.maxValue - s.minValue), notify);
}

void RefreshDropdownCaption(Node& node) {
    if (!node.dropdown) return;
    const Dropdown& d = *node.dropdown;
    Node* caption = node.FindPath(d.captionPath);
    if (caption == nullptr || !caption->text) return;
    // With an index outside the options the caption keeps its present text.
    if (d.value >= 0 && d.value < static_cast<int>(d.options.size())) {
        caption->text->value = d.options[d.value];
    }
}

void SetDropdownValue(Node& node, int index, bool notify) {
    if (!node.dropdown) return;
    Dropdown& d = *node.dropdown;
    if (index < 0 || index >= static_cast<int>(d.options.size())) {
        log::Warning("ui: drop-down \"" + node.path() + "\" has no option " +
                     std::to_string(index));
        return;
    }
    if (index == d.value) return;
    d.value = index;
    // The caption is updated before handlers run, so they find it already showing the new option.
    RefreshDropdownCaption(node);
    if (notify) Handlers::Notify(d.onValueChanged, d.listeners, std::to_string(index));
}

void CloseDropdown(Node& node) {
    if (!node.dropdown) return;
    node.dropdown->expanded = false;
    // Taking the life out first leaves openList empty, so a further call finds nothing to close.
    Life list = std::exchange(node.dropdown->openList, Life{});
    if (!Alive(list)) return;
    // The list is a direct child of the root; find it by its life.
    Node& root = node.root();
    for (const auto& c : root.children()) {
        // Two lives belong to the same node when neither is ordered before the other by owner.
        // Names would not do, since every open list has the same one.
        if (!c->life().owner_before(list) && !list.owner_before(c->life())) {
            c->Destroy();
            return;
        }
    }
}

void OpenDropdown(Node& node, Vec2 canvasSize) {
    if (!node.dropdown || node.dropdown->expanded) return;
    Node& root = node.root();
    Rect at = WorldRect(node, canvasSize);
    auto toRoot = PlaceInCanvas(root, canvasSize);
    auto inverse = toRoot.toCanvas.Inverse();
    // Checked before `expanded` is set, so a failed attempt leaves the drop-down closed and able
    // to open later.
    if (!inverse) return;
    node.dropdown->expanded = true;

    // Placed under the root rather than the drop-down, so a mask around the drop-down does not
    // clip the list. Anchors from 0 to 1 with no size delta make it fill the root.
    Node& list = root.CreateChild(kListName);
    node.dropdown->openList = list.life();
    list.anchorMin = {0, 0};
    list.anchorMax = {1, 1};
    list.sizeDelta = {0, 0};
    list.pivot = {0, 0};
    list.anchoredPosition = {0, 0, 0};

    // The listeners below capture a bare pointer to the drop-down; naming its life as their owner
    // makes them skipped once that node is destroyed.
    Life owner = node.life();
    Node* self = &node;
    // An invisible button over the whole root: a click beside the options lands on it and closes
    // the list.
    Node& blocker = list.CreateChild("Blocker");
    blocker.anchorMin = {0, 0};
    blocker.anchorMax = {1, 1};
    blocker.sizeDelta = {0, 0};
    blocker.image.emplace().color = Color::Clear();
    blocker.button.emplace().listeners.push_back(
        {owner, [self](const std::string&) { CloseDropdown(*self); }});

    // The list hangs below the drop-down, one row per option, as wide as it.
    Vec2 topLeft = inverse->Apply({at.x, at.y});
    Node& options = list.CreateChild("Options");
    int count = static_cast<int>(node.dropdown->options.size());
    options.anchorMin = {0, 0};
    options.anchorMax = {0, 0};
    options.pivot = {0, 1};
    // Three options of a drop-down 30 units high make a list 90 high.
    options.sizeDelta = {at.width, at.height * count};
    // The position counts from the root's corner, where the anchors sit, so the corner is
    // subtracted: a point at (40, 200) with the corner at (-640, -360) gives (680, 560).
    options.anchoredPosition = {topLeft.x - toRoot.local.x, topLeft.y - toRoot.local.y, 0};
    options.image.emplace();
    for (int i = 0; i < count; ++i) {
        Node& item = options.CreateChild("Item " + std::to_string(i));
        item.anchorMin = {0, 1};
        item.anchorMax = {0, 1};
        item.pivot = {0, 1};
        item.sizeDelta = {at.width, at.height};
        // Rows hang from the top edge, and y grows upwards: row 2 at height 30 sits at -60.
        item.anchoredPosition = {0, -at.height * i, 0};
        item.image.emplace();
        item.button.emplace().listeners.push_back({owner, [self, i](const std::string&) {
                                                       // Choosing the current option changes nothing and
                                                       // notifies no one, but the list still closes.
                                                       SetDropdownValue(*self, i);
                                                       CloseDropdown(*self);
                                                   }});
        Node& label = item.CreateChild("Label");
        label.anchorMin = {0, 0};
        label.anchorMax = {1, 1};
        label.sizeDelta = {0, 0};
        Text& t = label.text.emplace();
        t.value = node.dropdown->options[i];
        t.alignment = TextAnchor::MiddleLeft;
        // The label lets the pointer through to the row's button.
        t.raycastTarget = false;
    }
}

int CharacterCount(std::string_view utf8) {
    return static_cast<int>(Characters(utf8).size());
}

void SetInputText(Node& node, std::string_view text, bool notify) {
    if (!node.inputField) return;
    // Starts from an empty base, so the field's filter and limit apply to the entire new text.
    ChangeText(node, Filtered(*node.inputField, "", text), notify);
}

void TypeInput(Node& node, std::string_view typed) {
    if (!node.inputField || typed.empty()) return;
    // Typed text is added at the end; the characters already there are not filtered again.
    ChangeText(node, Filtered(*node.inputField, node.inputField->text, typed), true);
}

void BackspaceInput(Node& node) {
    if (!node.inputField || node.inputField->text.empty()) return;
    std::string text = node.inputField->text;
    auto chars = Characters(text);
    // Removes one whole character: "aé" is three bytes and shrinks by two. The size is read before
    // the text the views point into is changed.
    text.resize(text.size() - chars.back().size());
    ChangeText(node, std::move(text), true);
}

void EndEdit(Node& node) {
    if (!node.inputField) return;
    InputField& f = *node.inputField;
    // Cleared before the handlers run, so they see the field as no longer focused.
    f.focused = false;
    Handlers::Notify(f.onEndEdit, f.listeners, f.text);
}

std::string InputDisplayText(const Node& node) {
    if (!node.inputField) return {};
    const InputField& f = *node.inputField;
    if (f.text.empty()) return f.placeholder;
    // One star per character, not per byte; an empty password field has already returned its
    // placeholder unmasked.
    if (f.contentType == ContentType::Password) return std::string(CharacterCount(f.text), '*');
    return f.text;
}

}  // namespace engine::ui
