/*
 * Finds the front node under a point with a depth-first walk: children from last to first, then
 * the node itself, since later siblings and children lie above. Placements are multiplied on the
 * way down, so each node is tested where it appears on the canvas. From the node found, the two
 * target functions climb to the control that takes the click or the drag.
 */
#include "engine/ui/HitTest.h"

#include <algorithm>
#include <vector>

#include "engine/ui/Node.h"
#include "engine/ui/RectMath.h"
#include "engine/ui/ScrollView.h"

namespace engine::ui {
namespace {

bool HasControl(const Node& n) {
    return n.button || n.toggle || n.slider || n.inputField || n.dropdown || n.scrollRect;
}

struct Search {
    Vec2 point;
    std::vector<const Node*> viewports;  // of the scroll views on the way down
};

Node* Visit(Node& node, const Rect& parentRect, const Affine& parentMap, Search& s) {
    if (!node.active || IsZeroScale(node.localScale)) return nullptr;
    if (node.group && !node.group->blocksRaycasts) return nullptr;
    Placement local = PlaceInParent(node, parentRect);
    Placement here{local.local, parentMap * local.toCanvas};
    // A viewport is recognised by its address in the list that its scroll view filled before
    // visiting its children.
    bool clips = (node.mask && node.mask->enabled) ||
                 std::find(s.viewports.begin(), s.viewports.end(), &node) != s.viewports.end();
    if (clips && !Contains(here, s.point)) return nullptr;
    size_t viewportsBefore = s.viewports.size();
    if (node.scrollRect) {
        const Node* viewport = ScrollViewport(node);
        // The scroll node as its own viewport clips too.
        if (viewport == &node && !Contains(here, s.point)) return nullptr;
        s.viewports.push_back(viewport);
    }
    Node* hit = nullptr;
    const auto& children = node.children();
    for (auto it = children.rbegin(); it != children.rend() && hit == nullptr; ++it) {
        hit = Visit(**it, here.local, here.toCanvas, s);
    }
    // Takes this scroll view's viewport off again, so the list is the same for the next sibling.
    // The early returns above happen before anything is added.
    s.viewports.resize(viewportsBefore);
    if (hit != nullptr) return hit;
    if (IsRaycastTarget(node) && Contains(here, s.point)) return &node;
    return nullptr;
}

}  // namespace

bool IsRaycastTarget(const Node& node) {
    return (node.image && node.image->raycastTarget) || (node.text && node.text->raycastTarget) ||
           HasControl(node);
}

Node* Raycast(Node& root, Vec2 canvasSize, Vec2 canvasPoint) {
    Search s{canvasPoint, {}};
    return Visit(root, {0, 0, canvasSize.x, canvasSize.y}, Affine{}, s);
}

Node* ClickTarget(Node* node) {
    for (Node* n = node; n != nullptr; n = n->parent()) {
        // A slider stops the climb too, so a press on a slider inside a button does not press the
        // button.
        if (n->button || n->toggle || n->inputField || n->dropdown || n->slider) return n;
    }
    return nullptr;
}

Node* DragTarget(Node* node) {
    for (Node* n = node; n != nullptr; n = n->parent()) {
        // The nearest one wins: dragging a slider inside a scroll view moves the slider and does
        // not scroll the view.
        if (n->slider || n->scrollRect) return n;
    }
    return nullptr;
}

}  // namespace engine::ui
