/*
 * Builds a UI node tree from JSON, logging and counting problems as warnings so that one bad value
 * does not stop the load. ReadNode wraps its object in a Fields reader and passes it to ReadRect,
 * ReadControls and ReadContainers; nested objects get a Fields of their own. Fields notes the keys
 * it is asked for and reports the others when destroyed, so a reader has to ask for every key it
 * supports. One ReadContext runs through the whole recursion and carries the file name, the
 * warning count and the depth.
 */
#include "engine/ui/NodeReader.h"

#include <array>
#include <cctype>
#include <set>

#include "engine/Log.h"
#include "engine/ui/ColorText.h"

namespace engine::ui {
namespace {

// Folds spellings together for ReadEnum: "Upper Left", "upper-left" and "UPPER_LEFT" all become
// "upperleft".
std::string Lower(std::string_view s) {
    std::string out;
    for (char c : s) {
        if (c != '_' && c != '-' && c != ' ') {
            // The cast to unsigned char is needed because tolower is undefined for negative
            // values, which bytes beyond ASCII can be.
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    return out;
}

// Reads the keys of one JSON object, warning about wrong types and, at the
// end, about keys nobody asked for.
class Fields {
  public:
    // Keeps references to the object and the context, so both must outlive the reader.
    Fields(const Json& object, std::string where, ReadContext& context)
        : object_(object), where_(std::move(where)), context_(context) {}

    // Runs at the end of the reader's scope, so all keys must have been asked for by then. A value
    // that is not an object has no keys to report.
    ~Fields() {
        if (!object_.is_object()) return;
        for (auto it = object_.begin(); it != object_.end(); ++it) {
            if (used_.count(it.key()) == 0) Warn("unknown key \"" + it.key() + "\"");
        }
    }

    // The key is marked before the lookup, so one with a bad value is reported for its type and
    // not also as unknown. The pointer leads into the JSON and is null when the key is absent.
    const Json* Get(const std::string& key) {
        used_.insert(key);
        if (!object_.is_object()) return nullptr;
        auto it = object_.find(key);
        return it == object_.end() ? nullptr : &*it;
    }

    // The pattern for the overloads below: an absent key leaves the target silently at its
    // default, and a value of the wrong type leaves it there with a warning.
    void Read(const std::string& key, bool& out) {
        if (const Json* v = Get(key)) {
            if (v->is_boolean()) {
                out = v->get<bool>();
            } else {
                Wrong(key, "true or false");
            }
        }
    }
    void Read(const std::string& key, float& out) {
        if (const Json* v = Get(key)) {
            // Finiteness is tested after conversion: 1e300 is a proper JSON number but has no
            // finite float.
            if (v->is_number() && std::isfinite(v->get<float>())) {
                out = v->get<float>();
            } else {
                Wrong(key, "a number");
            }
        }
    }
    void Read(const std::string& key, int& out) {
        if (const Json* v = Get(key)) {
            if (v->is_number_integer()) {
                out = static_cast<int>(v->get<std::int64_t>());
            } else if (v->is_number_float() && std::isfinite(v->get<float>())) {
                // Fractions are cut towards zero, so 3.7 is read as 3.
                out = static_cast<int>(v->get<float>());
            } else {
                Wrong(key, "a whole number");
            }
        }
    }
    void Read(const std::string& key, std::string& out) {
        if (const Json* v = Get(key)) {
            if (v->is_string()) {
                out = v->get<std::string>();
            } else {
                Wrong(key, "a text");
            }
        }
    }
    // [x, y]
    void Read(const std::string& key, Vec2& out) {
        if (const Json* v = Get(key)) {
            // The whole array is checked before anything is written, so a bad second number cannot
            // leave the target half changed.
            if (!Numbers(*v, 2, 2)) return Wrong(key, "[x, y]");
            out = {(*v)[0].get<float>(), (*v)[1].get<float>()};
        }
    }
    // [x, y] or [x, y, z] (z kept when absent)
    void Read(const std::string& key, Vec3& out) {
        if (const Json* v = Get(key)) {
            if (!Numbers(*v, 2, 3)) return Wrong(key, "[x, y] or [x, y, z]");
            out.x = (*v)[0].get<float>();
            out.y = (*v)[1].get<float>();
            if (v->size() == 3) out.z = (*v)[2].get<float>();
        }
    }
    // A single number fills all three axes: 2 gives (2, 2, 2). Unlike the plain Vec3 form, two
    // numbers set z to 1 instead of keeping it: [2, 3] gives (2, 3, 1).
    void ReadScale(const std::string& key, Vec3& out) {
        if (const Json* v = Get(key)) {
            if (v->is_number()) {
                float s = v->get<float>();
                out = {s, s, s};
            } else if (Numbers(*v, 2, 3)) {
                out.x = (*v)[0].get<float>();
                out.y = (*v)[1].get<float>();
                out.z = v->size() == 3 ? (*v)[2].get<float>() : 1.f;
            } else {
                Wrong(key, "a number, [x, y] or [x, y, z]");
            }
        }
    }
    // "#RRGGBB(AA)", a name, or [r, g, b] / [r, g, b, a] from 0 to 1
    void Read(const std::string& key, Color& out) {
        if (const Json* v = Get(key)) {
            if (v->is_string()) {
                // Text that is no colour falls through to the warning at the end, as a wrong array
                // does; both successes return early.
                if (auto c = ParseColor(v->get<std::string>())) {
                    out = *c;
                    return;
                }
            } else if (Numbers(*v, 3, 4)) {
                // With three numbers the colour is opaque.
                out = {(*v)[0].get<float>(), (*v)[1].get<float>(), (*v)[2].get<float>(),
                       v->size() == 4 ? (*v)[3].get<float>() : 1.f};
                return;
            }
            Wrong(key, "a colour (\"#RRGGBB\", \"#RRGGBBAA\", a name or [r, g, b, a])");
        }
    }
    // {"handler": "...", "arg": "..."} or just "Handler.Name"
    void Read(const std::string& key, Binding& out) {
        const Json* v = Get(key);
        if (v == nullptr) return;
        if (v->is_string()) {
            // In the short form the whole text is the handler, and arg keeps the value it had.
            out.handler = v->get<std::string>();
            return;
        }
        if (!v->is_object()) return Wrong(key, "{\"handler\": ..., \"arg\": ...}");
        // A reader of its own, so stray keys inside the binding are reported too, under the name
        // of the event.
        Fields f(*v, where_ + " " + key, context_);
        f.Read("handler", out.handler);
        if (const Json* arg = f.Get("arg")) {
            // Numbers and booleans are taken by their printed form.
            out.arg = arg->is_string() ? arg->get<std::string>() : json::Print(*arg);
        }
    }
    template <class E, size_t N>
    void ReadEnum(const std::string& key, E& out, const std::array<const char*, N>& names) {
        std::string text;
        if (Get(key) == nullptr) return;
        Read(key, text);
        for (size_t i = 0; i < N; ++i) {
            if (Lower(names[i]) == Lower(text)) {
                // The position in the list becomes the enumerator, so each list must follow the
                // order of its enum exactly.
                out = static_cast<E>(i);
                return;
            }
        }
        std::string choices;
        for (const char* n : names) choices += (choices.empty() ? "" : ", ") + std::string(n);
        // Reached when no name matched; the target keeps its value.
        Warn("\"" + key + "\" is \"" + text + "\", expected one of " + choices);
    }

    // Public because the readers below also use it for values of the right type that make no
    // sense, such as a font size of 0.
    void Warn(const std::string& what) {
        ++context_.warnings;
        log::Warning("layout " + context_.file + ": " + where_ + ": " + what);
    }

  private:
    // Both limits are inclusive. After a true result, callers may index up to the least count
    // without further checks, and must ask for the size before going beyond it.
    static bool Numbers(const Json& v, size_t least, size_t most) {
        if (!v.is_array() || v.size() < least || v.size() > most) return false;
        for (const Json& e : v) {
            if (!e.is_number() || !std::isfinite(e.get<float>())) return false;
        }
        return true;
    }
    void Wrong(const std::string& key, const std::string& expected) {
        Warn("\"" + key + "\" should be " + expected);
    }

    const Json& object_;
    std::string where_;
    ReadContext& context_;
    std::set<std::string> used_;
};

// The grid order matters beyond reading: LayoutGroups.cpp takes the column from the value % 3 and
// the row from the value / 3.
constexpr std::array<const char*, 9> kAnchors = {"UpperLeft",  "UpperCenter",  "UpperRight",
                                                 "MiddleLeft", "MiddleCenter", "MiddleRight",
                                                 "LowerLeft",  "LowerCenter",  "LowerRight"};
// Entries here and in the lists below may not be sorted or moved on their own: "Radial360" is read
// as value 3 because it stands fourth.
constexpr std::array<const char*, 4> kFillMethods = {"None", "Horizontal", "Vertical", "Radial360"};
constexpr std::array<const char*, 7> kContentTypes = {
    "Standard",     "Alphanumeric", "IntegerNumber", "DecimalNumber",
    "EmailAddress", "Name",         "Password"};
constexpr std::array<const char*, 4> kDirections = {"LeftToRight", "RightToLeft", "BottomToTop",
                                                    "TopToBottom"};
constexpr std::array<const char*, 3> kLayoutKinds = {"Vertical", "Horizontal", "Grid"};

// Unlike enum names, preset names are compared exactly, so "Top-Left" is not recognised.
struct AnchorPreset {
    const char* name;
    Vec2 min, max;
};
// y runs upwards, so the top edge is 1. Equal min and max pin the node to a point; where they
// differ, the node follows the parent's size on that axis and "size" is added to it.
constexpr std::array<AnchorPreset, 15> kPresets = {{
    {"center", {0.5f, 0.5f}, {0.5f, 0.5f}},
    {"stretch", {0, 0}, {1, 1}},
    {"top-left", {0, 1}, {0, 1}},
    {"top", {0.5f, 1}, {0.5f, 1}},
    {"top-right", {1, 1}, {1, 1}},
    {"left", {0, 0.5f}, {0, 0.5f}},
    {"right", {1, 0.5f}, {1, 0.5f}},
    {"bottom-left", {0, 0}, {0, 0}},
    {"bottom", {0.5f, 0}, {0.5f, 0}},
    {"bottom-right", {1, 0}, {1, 0}},
    {"top-stretch", {0, 1}, {1, 1}},
    {"middle-stretch", {0, 0.5f}, {1, 0.5f}},
    {"bottom-stretch", {0, 0}, {1, 0}},
    {"left-stretch", {0, 0}, {0, 1}},
    {"right-stretch", {1, 0}, {1, 1}},
}};

void ReadRect(Fields& f, Node& node) {
    // Asked for first, so that the warning about an unknown preset appears only when the key is
    // there.
    if (f.Get("anchor") != nullptr) {
        std::string preset;
        f.Read("anchor", preset);
        bool known = false;
        for (const AnchorPreset& p : kPresets) {
            if (preset == p.name) {
                node.anchorMin = p.min;
                node.anchorMax = p.max;
                known = true;
            }
        }
        if (!known) f.Warn("unknown anchor preset \"" + preset + "\"");
    }
    // Read after the preset, so explicit anchors override it one at a time: "top" with anchorMin
    // [0, 1] leaves the max at (0.5, 1) and spans the left half of the top edge.
    f.Read("anchorMin", node.anchorMin);
    f.Read("anchorMax", node.anchorMax);
    f.Read("pivot", node.pivot);
    f.Read("pos", node.anchoredPosition);
    f.Read("size", node.sizeDelta);
    f.ReadScale("scale", node.localScale);
    f.Read("rotation", node.rotation);
    f.Read("color", node.color);
}

void ReadText(const Json& v, const std::string& where, ReadContext& ctx, Text& t) {
    // The short form: a bare string is the value, and the other settings keep their defaults.
    if (v.is_string()) {
        t.value = v.get<std::string>();
        return;
    }
    Fields f(v, where + " text", ctx);
    f.Read("value", t.value);
    f.Read("size", t.fontSize);
    f.ReadEnum("align", t.alignment, kAnchors);
    f.Read("color", t.color);
    f.Read("raycastTarget", t.raycastTarget);
    // Checked after all reads, while the reader is still in scope, so that the warning names this
    // text.
    if (t.fontSize <= 0) {
        f.Warn("font size " + std::to_string(t.fontSize) + " is not positive; using 14");
        t.fontSize = 14;
    }
}

void ReadImage(const Json& v, const std::string& where, ReadContext& ctx, Image& im) {
    // A bare string names the sprite; everything else stays at its default.
    if (v.is_string()) {
        im.sprite = v.get<std::string>();
        return;
    }
    Fields f(v, where + " image", ctx);
    f.Read("sprite", im.sprite);
    f.Read("color", im.color);
    f.ReadEnum("fillMethod", im.fillMethod, kFillMethods);
    f.Read("fillOrigin", im.fillOrigin);
    f.Read("fillAmount", im.fillAmount);
    f.Read("fillClockwise", im.fillClockwise);
    f.Read("preserveAspect", im.preserveAspect);
    f.Read("raycastTarget", im.raycastTarget);
    // Clamped without a warning: 1.4 becomes 1.
    im.fillAmount = Clamp01(im.fillAmount);
}

// Here "node" is the reader over the node's JSON and "n" the node being filled. Each control is
// created first and then read into, so an empty object is enough to get one with its defaults.
void ReadControls(Fields& node, const std::string& where, ReadContext& ctx, Node& n) {
    if (const Json* v = node.Get("button")) {
        Fields f(*v, where + " button", ctx);
        Button& b = n.button.emplace();
        f.Read("interactable", b.interactable);
        f.Read("onClick", b.onClick);
        f.Read("normalColor", b.normalColor);
        f.Read("pressedColor", b.pressedColor);
        f.Read("disabledColor", b.disabledColor);
    }
    if (const Json* v = node.Get("inputField")) {
        Fields f(*v, where + " inputField", ctx);
        InputField& in = n.inputField.emplace();
        f.Read("text", in.text);
        f.Read("placeholder", in.placeholder);
        f.Read("characterLimit", in.characterLimit);
        f.ReadEnum("contentType", in.contentType, kContentTypes);
        f.Read("interactable", in.interactable);
        f.Read("onValueChanged", in.onValueChanged);
        f.Read("onEndEdit", in.onEndEdit);
        // A negative limit becomes 0 without a warning.
        if (in.characterLimit < 0) in.characterLimit = 0;
    }
    if (const Json* v = node.Get("slider")) {
        Fields f(*v, where + " slider", ctx);
        Slider& s = n.slider.emplace();
        f.Read("value", s.value);
        f.Read("min", s.minValue);
        f.Read("max", s.maxValue);
        f.Read("wholeNumbers", s.wholeNumbers);
        f.Read("interactable", s.interactable);
        f.ReadEnum("direction", s.direction, kDirections);
        f.Read("onValueChanged", s.onValueChanged);
        // The limits must be in order before the value is clamped between them. With min 5 and max
        // 2, max becomes 5 and so does the value, whatever the file asked for.
        if (s.maxValue < s.minValue) {
            f.Warn("max is below min; using min for both");
            s.maxValue = s.minValue;
        }
        s.value = Clamp(s.value, s.minValue, s.maxValue);
    }
    if (const Json* v = node.Get("toggle")) {
        Fields f(*v, where + " toggle", ctx);
        Toggle& t = n.toggle.emplace();
        f.Read("isOn", t.isOn);
        f.Read("group", t.group);
        f.Read("allowSwitchOff", t.allowSwitchOff);
        f.Read("interactable", t.interactable);
        f.Read("onValueChanged", t.onValueChanged);
    }
    if (const Json* v = node.Get("dropdown")) {
        Fields f(*v, where + " dropdown", ctx);
        Dropdown& d = n.dropdown.emplace();
        if (const Json* options = f.Get("options")) {
            if (options->is_array()) {
                for (const Json& o : *options) {
                    // Entries that are not texts are taken by their printed form, so the number 10
                    // becomes the option "10".
                    d.options.push_back(o.is_string() ? o.get<std::string>() : json::Print(o));
                }
            } else {
                f.Warn("\"options\" should be a list of texts");
            }
        }
        f.Read("value", d.value);
        f.Read("interactable", d.interactable);
        f.Read("caption", d.captionPath);
        f.Read("onValueChanged", d.onValueChanged);
        // Has to follow the options, since the range depends on their count. An empty list also
        // ends at 0, so a value of 0 does not prove that there is an option to show.
        if (d.value < 0 || d.value >= static_cast<int>(d.options.size())) d.value = 0;
    }
}

void ReadContainers(Fields& node, const std::string& where, ReadContext& ctx, Node& n) {
    if (const Json* v = node.Get("scrollRect")) {
        Fields f(*v, where + " scrollRect", ctx);
        ScrollRect& s = n.scrollRect.emplace();
        // Paths are only stored here: the node's children are read after its containers, so there
        // is nothing to look them up in yet.
        f.Read("content", s.contentPath);
        f.Read("viewport", s.viewportPath);
        f.Read("horizontal", s.horizontal);
        f.Read("vertical", s.vertical);
        f.Read("interactable", s.interactable);
    }
    if (const Json* v = node.Get("layout")) {
        Fields f(*v, where + " layout", ctx);
        LayoutGroup& l = n.layout.emplace();
        f.ReadEnum("kind", l.kind, kLayoutKinds);
        f.Read("spacing", l.spacing);
        f.Read("gridSpacing", l.gridSpacing);
        if (const Json* p = f.Get("padding")) {
            // One number pads all four sides; an object sets them singly, and sides it leaves out
            // keep their defaults.
            if (p->is_number()) {
                float all = p->get<float>();
                l.padding = {all, all, all, all};
            } else {
                Fields pf(*p, where + " layout padding", ctx);
                pf.Read("left", l.padding.left);
                pf.Read("right", l.padding.right);
                pf.Read("top", l.padding.top);
                pf.Read("bottom", l.padding.bottom);
            }
        }
        f.ReadEnum("childAlignment", l.childAlignment, kAnchors);
        f.Read("cellSize", l.cellSize);
        f.Read("constraintCount", l.constraintCount);
        f.Read("expandChildWidth", l.expandChildWidth);
        f.Read("expandChildHeight", l.expandChildHeight);
        f.Read("fitContent", l.fitContent);
    }
    if (const Json* v = node.Get("mask")) {
        Mask& m = n.mask.emplace();
        // A plain true or false is accepted. With false the component still exists, only disabled.
        if (v->is_boolean()) {
            m.enabled = v->get<bool>();
        } else {
            Fields f(*v, where + " mask", ctx);
            f.Read("enabled", m.enabled);
            f.Read("showMaskGraphic", m.showMaskGraphic);
        }
    }
    if (const Json* v = node.Get("group")) {
        Fields f(*v, where + " group", ctx);
        CanvasGroup& g = n.group.emplace();
        f.Read("alpha", g.alpha);
        f.Read("interactable", g.interactable);
        f.Read("blocksRaycasts", g.blocksRaycasts);
        // Loaded alphas stay within 0 to 1, so the product of several in Node::groupAlpha does
        // too.
        g.alpha = Clamp01(g.alpha);
    }
}

}  // namespace

// Returns a node in every case, an empty one at worst, so the result can go straight to AddChild.
// An empty parentPath marks the root, and defaultName stands when the object gives no name as
// text.
std::unique_ptr<Node> ReadNode(const Json& json, const std::string& parentPath,
                               ReadContext& context, const std::string& defaultName) {
    auto node = std::make_unique<Node>(defaultName);
    // Used only until the name is known; a bad entry below "Canvas" is reported as "Canvas/?".
    std::string where = parentPath.empty() ? "(root)" : parentPath + "/?";
    if (!json.is_object()) {
        ++context.warnings;
        log::Warning("layout " + context.file + ": " + where +
                     ": a node should be a JSON object; an empty node is used");
        return node;
    }
    // The name is looked up by hand first because the reader made below needs the full path for
    // its warnings.
    if (auto it = json.find("name"); it != json.end() && it->is_string()) {
        node->name = it->get<std::string>();
    }
    std::string path = parentPath.empty() ? node->name : parentPath + "/" + node->name;
    Fields f(json, "\"" + path + "\"", context);
    // The second read marks the key as used and warns if it is not a text.
    f.Read("name", node->name);
    if (node->name.empty()) f.Warn("node without a name");
    // FindPath splits at each slash, so "A/B" would be sought as B below A; Find, which compares
    // whole names, can still reach it.
    if (node->name.find('/') != std::string::npos) {
        f.Warn("a name with '/' cannot be reached by path");
    }
    f.Read("active", node->active);
    ReadRect(f, *node);
    if (const Json* v = f.Get("text"))
        ReadText(*v, "\"" + path + "\"", context, node->text.emplace());
    if (const Json* v = f.Get("image")) {
        ReadImage(*v, "\"" + path + "\"", context, node->image.emplace());
    }
    ReadControls(f, "\"" + path + "\"", context, *node);
    ReadContainers(f, "\"" + path + "\"", context, *node);
    if (const Json* children = f.Get("children")) {
        if (!children->is_array()) {
            f.Warn("\"children\" should be a list of nodes");
        } else {
            // Bounds the recursion, so that deeply nested JSON cannot use up the stack. The node
            // at the limit is kept and only its children are lost.
            if (context.depth >= kDeepestNode) {
                f.Warn("nested deeper than " + std::to_string(kDeepestNode) +
                       " nodes; its children are dropped");
            } else {
                // Raised only around the children and lowered again after them, so the count
                // measures nesting: a node with a thousand children is no deeper than one with a
                // single child.
                ++context.depth;
                // List order becomes sibling order, and with it draw order.
                for (const Json& c : *children) node->AddChild(ReadNode(c, path, context));
                --context.depth;
            }
        }
    }
    // Unknown keys of this node are reported as its reader goes out of scope here, so in the log
    // they follow the warnings of its children.
    return node;
}

}  // namespace engine::ui
