#pragma once
// The built-in avatars, "Useravtar/1" to "Useravtar/19": pictures painted by
// the front end's own art code (any positive number has one), shown while a
// player has no picture of their own, for robots and whenever a picture
// cannot be loaded. The empty picture key means the scene's default picture,
// which is the first built-in avatar.

#include <string>
#include <string_view>

#include "core/Picture.h"

namespace avatars {

inline constexpr int kBuiltInCount = 19;
inline constexpr std::string_view kPrefix = "Useravtar/";

// "Useravtar/" + number.
std::string Sprite(int number);
Picture BuiltIn(int number);
// A built-in avatar drawn with the game's generator, number in [first, last].
Picture Drawn(int first = 1, int last = kBuiltInCount);

// The sprite a UI image shows for a picture (the default picture: avatar 1).
std::string SpriteFor(const Picture& picture);

// "Useravtar/<positive number>".
bool IsBuiltIn(std::string_view sprite);

}  // namespace avatars
