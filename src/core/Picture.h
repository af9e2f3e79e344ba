#pragma once
// A picture as the game state holds it: the key under which the image loader
// or the scene's art keeps the image. The empty key is the default picture
// (the default avatar or flag of the scene), which is what a fresh record holds.

#include <string>

struct Picture {
    std::string key;

    bool isDefault() const { return key.empty(); }
    bool operator==(const Picture&) const = default;
};
