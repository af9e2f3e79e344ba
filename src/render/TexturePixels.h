#pragma once
// The game's textures, painted by our own code into memory: table tops by
// pattern number (colour, surface pattern, white lines), bat rubbers by
// pattern number (light patterns that the bat colour tints), wood, the net's
// mesh, the arena floors and walls for offline and online play, the ball and
// the soft round shadow. No GL here; the texture cache uploads the pixels.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/Math.h"

namespace render {

// RGBA, 8 bits per channel, rows from the bottom up (OpenGL's order).
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    Image() = default;
    Image(int w, int h) : width(w), height(h), rgba(static_cast<std::size_t>(w * h * 4), 0) {}
    bool empty() const { return width <= 0 || height <= 0; }
    void Set(int x, int y, engine::Color c);
    engine::Color Get(int x, int y) const;
    void Fill(engine::Color c);
};

// The pixels for a texture name (see engine/graph/TextureNames.h); nullopt for
// a name that is no recipe (the caller then tries a picture file).
std::optional<Image> GenerateTexture(std::string_view name);

// The colour of the table tops by pattern number (also the menus' swatches).
engine::Color TableColor(int pattern);

}  // namespace render
