#pragma once
// Pictures of the interface painted by our own code: the built-in avatars
// "Useravtar/1" to "Useravtar/19" (any positive number has one), the coin and
// racket icons, a star, the sound toggle's loudspeakers, the offline sign, the country flags
// (render/FlagPixels.h) and soft shapes for panels and buttons.

#include <optional>
#include <string_view>

#include "render/TexturePixels.h"

namespace render {

// The pause screen's sound toggle: a loudspeaker with waves, and one with a cross.
inline constexpr std::string_view kSoundOnIcon = "icon/sound_on";
inline constexpr std::string_view kSoundOffIcon = "icon/sound_off";
// The dashboard's offline banner: a radio mast with waves, struck through.
inline constexpr std::string_view kNoSignalIcon = "icon/no_signal";

// nullopt for a name that is none of these.
std::optional<Image> GenerateIcon(std::string_view name);

}  // namespace render
