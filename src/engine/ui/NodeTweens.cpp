/*
 * Animates a node's scale, position, alpha or colour by running an engine tween from 0 to 1 and
 * mixing a start and an end value at each step. The public starters hand Animate a getter and a
 * setter, so one template does the work for all of them. The node's address is the tween's target,
 * which is what cancelling and querying look up.
 */
#include "engine/ui/NodeTweens.h"

#include <functional>
#include <memory>
#include <optional>

#include "engine/ui/Node.h"

namespace engine::ui {
namespace {

// Returns the end values themselves at 0 and 1, so a finished tween leaves exactly the requested
// value and no rounding residue. Other r are not clamped: r = 1.1 from 0 to 10 gives 11.
float Mix(float from, float to, float r) {
    if (r == 0) return from;
    if (r == 1) return to;
    return from + (to - from) * r;
}
Vec3 Mix(Vec3 from, Vec3 to, float r) {
    return {Mix(from.x, to.x, r), Mix(from.y, to.y, r), Mix(from.z, to.z, r)};
}
Color Mix(Color from, Color to, float r) {
    return {Mix(from.r, to.r, r), Mix(from.g, to.g, r), Mix(from.b, to.b, r), Mix(from.a, to.a, r)};
}

// A 0..1 tween whose start value is read from the node at its first step.
// The node's Life guards every step (its destructor cancels its tweens too).
template <class T>
Tween Animate(const Object& owner, Node& node, T to, float seconds,
              std::function<T(const Node&)> get, std::function<void(Node&, T)> set) {
    // Held through a shared pointer because the lambda's own captures are const, and so that
    // copies of the callback share one start value.
    auto start = std::make_shared<std::optional<T>>();
    Node* target = &node;
    Life life = node.life();
    return Tween::Value(owner, target, 0, 1, seconds, [=](float r) {
        // Must come before target is used: it is a plain pointer and dangles once the node is
        // gone.
        if (!Alive(life)) return;
        if (!*start) *start = get(*target);
        set(*target, Mix(**start, to, r));
    });
}

}  // namespace

Tween ScaleTo(const Object& owner, Node& node, Vec3 to, float seconds) {
    return Animate<Vec3>(
        owner, node, to, seconds, [](const Node& n) { return n.localScale; },
        [](Node& n, Vec3 v) { n.localScale = v; });
}

Tween MoveTo(const Object& owner, Node& node, Vec3 to, float seconds) {
    return Animate<Vec3>(
        owner, node, to, seconds, [](const Node& n) { return n.anchoredPosition; },
        [](Node& n, Vec3 v) { n.anchoredPosition = v; });
}

Tween AlphaTo(const Object& owner, Node& node, float to, float seconds) {
    // Only the end value is clamped; the start is taken as the node has it.
    return Animate<float>(owner, node, Clamp01(to), seconds, NodeAlpha, SetNodeAlpha);
}

Tween ColourTo(const Object& owner, Node& node, Color to, float seconds) {
    return Animate<Color>(owner, node, to, seconds, NodeColour, SetNodeColour);
}

void CancelTweens(const Node& node) {
    Tween::Cancel(&node);
}
bool IsTweening(const Node& node) {
    return Tween::IsTweening(&node);
}

// Must test group, image and text in the same order as SetNodeAlpha, or AlphaTo would start from
// one part's alpha and write another's.
float NodeAlpha(const Node& node) {
    if (node.group) return node.group->alpha;
    if (node.image) return node.image->color.a;
    if (node.text) return node.text->color.a;
    return node.color.a;
}

void SetNodeAlpha(Node& node, float alpha) {
    if (node.group) {
        node.group->alpha = alpha;
    } else if (node.image) {
        node.image->color.a = alpha;
    } else if (node.text) {
        node.text->color.a = alpha;
    } else {
        node.color.a = alpha;
    }
}

// Skips the group, which is only consulted for alpha. Without a group, a ColourTo and an AlphaTo
// running together write the same alpha, and the later step wins.
Color NodeColour(const Node& node) {
    if (node.image) return node.image->color;
    if (node.text) return node.text->color;
    return node.color;
}

void SetNodeColour(Node& node, Color colour) {
    if (node.image) {
        node.image->color = colour;
    } else if (node.text) {
        node.text->color = colour;
    } else {
        node.color = colour;
    }
}

}  // namespace engine::ui
