#pragma once
// How a mesh (or one of its sub-meshes) looks: a colour that tints the
// texture, an optional texture by name, opacity and whether light affects it.
// Texture names are recipes the renderer generates (see TextureNames.h) or
// picture files it loads; an empty name means plain colour.

#include <string>

#include "engine/Math.h"

namespace engine::graph {

struct Material {
    Color color = Color::White();  // color.a is the opacity
    std::string texture;
    Vec2 textureScale{1, 1};  // uv multiplier (tiling)
    bool unlit = false;       // true: drawn in its own colour, no shading
    // Drawn after the opaque meshes, back to front, without writing depth. Set by
    // itself when color.a < 1.
    bool transparent = false;

    bool isTransparent() const { return transparent || color.a < 0.999f; }
    bool operator==(const Material&) const = default;

    static Material Colored(Color c) {
        Material m;
        m.color = c;
        return m;
    }
    static Material Textured(std::string texture, Color tint = Color::White()) {
        Material m;
        m.color = tint;
        m.texture = std::move(texture);
        return m;
    }
};

// Parses "#rrggbb" or "#rrggbbaa" (the '#' may be missing); nullopt-like false
// when the text is not a colour. Used for the bat colour texts of the game.
bool ParseHtmlColor(const std::string& text, Color& out);

}  // namespace engine::graph
