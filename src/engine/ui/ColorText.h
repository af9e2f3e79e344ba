#pragma once
// Colours written as text, as rich-text tags and layout files write them:
// "#RGB", "#RGBA", "#RRGGBB", "#RRGGBBAA" or a name ("red", "yellow", ...).

#include <optional>
#include <string>
#include <string_view>

#include "engine/Math.h"

namespace engine::ui {

// Nullopt for anything else (the caller logs and keeps its default).
std::optional<Color> ParseColor(std::string_view text);
// "#RRGGBBAA".
std::string FormatColor(Color color);

}  // namespace engine::ui
