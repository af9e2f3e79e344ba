#pragma once
// The serve hint's pictures, painted by our own code: a hand holding a racket
// ("hint/hand"), an arrow pointing up with a dark rim so it reads on the
// table and the floor ("hint/arrow"), and the orange ball ("hint/ball").

#include <optional>
#include <string_view>

#include "render/TexturePixels.h"

namespace render {

// nullopt for a name that is none of these.
std::optional<Image> GenerateServeHintPicture(std::string_view name);

}  // namespace render
