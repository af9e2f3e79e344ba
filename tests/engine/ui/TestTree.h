#pragma once
// Small builders for UI trees in tests.

#include <string>

#include "engine/ui/Node.h"

namespace engine::ui::testing {

constexpr Vec2 kCanvas = {1280, 720};

// A root stretched over the whole canvas.
inline std::unique_ptr<Node> StretchedRoot(std::string name = "Canvas") {
    auto root = std::make_unique<Node>(std::move(name));
    root->anchorMin = {0, 0};
    root->anchorMax = {1, 1};
    root->sizeDelta = {0, 0};
    return root;
}

// A child centred on its parent's centre, offset by `pos`, of size `size`.
inline Node& Box(Node& parent, std::string name, Vec2 pos, Vec2 size) {
    Node& n = parent.CreateChild(std::move(name));
    n.anchoredPosition = {pos.x, pos.y, 0};
    n.sizeDelta = size;
    return n;
}

inline Node& ImageBox(Node& parent, std::string name, Vec2 pos, Vec2 size) {
    Node& n = Box(parent, std::move(name), pos, size);
    n.image.emplace();
    return n;
}

inline Node& ButtonBox(Node& parent, std::string name, Vec2 pos, Vec2 size,
                       std::string handler = "", std::string arg = "") {
    Node& n = ImageBox(parent, std::move(name), pos, size);
    n.button.emplace().onClick = {std::move(handler), std::move(arg)};
    return n;
}

}  // namespace engine::ui::testing
