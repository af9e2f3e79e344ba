#pragma once
// What a player sees of a screen as laid out, as rectangles in canvas space,
// and which of them run into each other. A piece is a visible button (with
// everything drawn inside it), a visible text outside a button, or a visible
// picture or panel; backdrops that cover the whole canvas are left out. Two
// pieces overlap when their rectangles share more than a hair of area and
// neither holds the other in the tree (a panel may hold its own buttons).

#include <algorithm>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/ui/Node.h"
#include "engine/ui/RectMath.h"

namespace ui_overlaps {

struct Piece {
    const engine::ui::Node* node;
    std::string name;
    engine::Rect rect;
};

inline bool Drawn(const engine::ui::Node& node) {
    if (node.button) return true;
    if (node.text && !node.text->value.empty()) return true;
    return node.image.has_value();
}

inline void Collect(const engine::ui::Node& node, engine::Vec2 canvas, std::vector<Piece>& out) {
    if (!node.visible()) return;
    engine::Rect rect = engine::ui::WorldRect(node, canvas);
    const bool backdrop = rect.width >= canvas.x && rect.height >= canvas.y;
    if (Drawn(node) && !backdrop && rect.width > 0 && rect.height > 0)
        out.push_back({&node, node.name, rect});
    if (node.button) return;  // a button's label and icon are the button's
    for (const auto& child : node.children()) Collect(*child, canvas, out);
}

inline bool Holds(const engine::ui::Node& above, const engine::ui::Node& below) {
    for (const engine::ui::Node* n = below.parent(); n; n = n->parent())
        if (n == &above) return true;
    return false;
}

// "A x B" for each pair of pieces below `roots` that overlap.
inline std::vector<std::string> Overlaps(const std::vector<const engine::ui::Node*>& roots,
                                         engine::Vec2 canvas = {1280, 720}) {
    std::vector<Piece> pieces;
    for (const engine::ui::Node* root : roots) Collect(*root, canvas, pieces);
    constexpr float kHair = 0.5f;
    std::vector<std::string> found;
    for (size_t i = 0; i < pieces.size(); ++i)
        for (size_t j = i + 1; j < pieces.size(); ++j) {
            const Piece &a = pieces[i], &b = pieces[j];
            if (Holds(*a.node, *b.node) || Holds(*b.node, *a.node)) continue;
            const float w = std::min(a.rect.x + a.rect.width, b.rect.x + b.rect.width) -
                            std::max(a.rect.x, b.rect.x);
            const float h = std::min(a.rect.y + a.rect.height, b.rect.y + b.rect.height) -
                            std::max(a.rect.y, b.rect.y);
            if (w > kHair && h > kHair) found.push_back(a.name + " x " + b.name);
        }
    return found;
}

// Names of the visible pieces below `root` (to check that a case shows what it means to).
inline std::vector<std::string> Shown(const engine::ui::Node& root,
                                      engine::Vec2 canvas = {1280, 720}) {
    std::vector<Piece> pieces;
    Collect(root, canvas, pieces);
    std::vector<std::string> names;
    for (const Piece& p : pieces) names.push_back(p.name);
    return names;
}

}  // namespace ui_overlaps
