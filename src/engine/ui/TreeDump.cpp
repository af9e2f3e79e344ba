/*
 * Walks node trees from the top down and turns them into nested JSON. DumpAll goes through
 * DumpCanvas to DumpNode, which works out the rectangle, map and path to start from. Dump then
 * recurses, handing its own three to each child, so no placement is worked out again from the
 * root.
 */
#include "engine/ui/TreeDump.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Node.h"
#include "engine/ui/RectMath.h"
#include "engine/ui/RichText.h"

namespace engine::ui {
namespace {

bool HasControl(const Node& n) {
    return n.button || n.toggle || n.slider || n.inputField || n.dropdown || n.scrollRect;
}

Json Dump(const Node& node, const Rect& parentRect, const Affine& parentMap,
          const std::string& parentPath) {
    Placement local = PlaceInParent(node, parentRect);
    // The parent's map stands on the left: a point is placed in the parent first, then in the
    // canvas.
    Affine map = parentMap * local.toCanvas;
    Rect r = MapRect(map, local.local);
    std::string path = parentPath.empty() ? node.name : parentPath + "/" + node.name;
    Json out = Json::object();
    out["name"] = node.name;
    out["path"] = path;
    out["rect"] = Json::array({r.x, r.y, r.width, r.height});
    if (node.text) out["text"] = PlainText(node.text->value);
    if (HasControl(node)) out["interactable"] = node.interactable();
    // There is one "value" slot, so on a node with several of these controls the last assignment
    // wins, the input field before all others.
    if (node.toggle) out["value"] = node.toggle->isOn;
    if (node.slider) out["value"] = node.slider->value;
    if (node.dropdown) out["value"] = node.dropdown->value;
    if (node.inputField) out["value"] = InputDisplayText(node);
    Json children = Json::array();
    for (const auto& c : node.children()) {
        // Dump does not test the node it is given, so hidden children must be dropped here and a
        // hidden starting node in DumpNode.
        if (!c->active || IsZeroScale(c->localScale)) continue;
        children.push_back(Dump(*c, local.local, map, path));
    }
    if (!children.empty()) out["children"] = std::move(children);
    return out;
}

}  // namespace

Json DumpNode(const Node& node, Vec2 canvasSize) {
    if (!node.visible()) return nullptr;
    Rect parentRect = {0, 0, canvasSize.x, canvasSize.y};
    Affine parentMap;
    // Starting from the parent's placement gives a subtree canvas coordinates, just as when the
    // dump starts at the root.
    if (node.parent() != nullptr) {
        Placement p = PlaceInCanvas(*node.parent(), canvasSize);
        parentRect = p.local;
        parentMap = p.toCanvas;
    }
    std::string parentPath = node.parent() ? node.parent()->path() : "";
    return Dump(node, parentRect, parentMap, parentPath);
}

Json DumpCanvas(const Canvas& canvas) {
    Vec2 size = canvas.size();
    Json out = Json::object();
    out["canvas"] = Json::array({size.x, size.y});
    out["sortOrder"] = canvas.sortOrder;
    out["root"] = DumpNode(canvas.root(), size);
    return out;
}

Json DumpAll() {
    Json all = Json::array();
    for (Canvas* c : Canvas::All()) all.push_back(DumpCanvas(*c));
    return all;
}

}  // namespace engine::ui
