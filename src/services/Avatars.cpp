#include "services/Avatars.h"

#include "engine/Random.h"
#include "engine/graph/TextureNames.h"

namespace avatars {

std::string Sprite(int number) {
    return engine::graph::textures::Avatar(number);
}

Picture BuiltIn(int number) {
    return Picture{Sprite(number)};
}

Picture Drawn(int first, int last) {
    return BuiltIn(engine::Random::Range(first, last + 1));
}

std::string SpriteFor(const Picture& picture) {
    return picture.isDefault() ? Sprite(1) : picture.key;
}

bool IsBuiltIn(std::string_view sprite) {
    if (sprite.substr(0, kPrefix.size()) != kPrefix) return false;
    std::string_view digits = sprite.substr(kPrefix.size());
    if (digits.empty() || digits.size() > 6 || digits.front() == '0') return false;
    for (char c : digits)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace avatars
