#pragma once
// Country flags painted by our own code from a small table of designs:
// stripes, discs, crosses, cantons, stars and crescents layered in order.
// Any two-letter code has a picture: a country with no design, and
// "flag/none", get a neutral one (a light globe on blue).

#include <optional>
#include <string_view>

#include "render/TexturePixels.h"

namespace render {

inline constexpr int kFlagWidth = 96;
inline constexpr int kFlagHeight = 64;

// The flag for "flag/<code>" or "flag/none"; nullopt for any other name.
std::optional<Image> GenerateFlag(std::string_view name);
// True when the code has a design of its own (not the neutral picture).
bool HasFlagDesign(std::string_view code);

}  // namespace render
