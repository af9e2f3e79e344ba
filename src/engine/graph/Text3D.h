#pragma once
// Text standing in the 3D scene (the match's centre texts), in the node's local
// x-y plane, read by a camera looking along +z. Characters past
// `visibleCharacters` are laid out but not drawn, so a text can appear
// letter by letter without moving.

#include <string>

#include "engine/Math.h"

namespace engine::graph {

enum class TextAnchor { Center, Left, Right };

struct Text3D {
    std::string text;            // may carry the rich-text tags of the UI texts
    float characterSize = 0.5f;  // world height of one line
    Color color = Color::White();
    TextAnchor anchor = TextAnchor::Center;
    bool bold = true;
    int visibleCharacters = -1;  // -1 for all
};

}  // namespace engine::graph
