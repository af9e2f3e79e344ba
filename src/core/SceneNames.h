#pragma once
// The scenes of the game, compared exactly (case-sensitive).

#include <string_view>

namespace scene {
inline constexpr std::string_view Splash = "Splash";            // logo
inline constexpr std::string_view Loading = "Loading";          // loading display
inline constexpr std::string_view Wait = "Wait";                // between two scenes
inline constexpr std::string_view Login = "Login";              // login and maintenance
inline constexpr std::string_view Menu = "Menu";                // the lobby
inline constexpr std::string_view TableTennis = "TableTennis";  // the match and the tutorial
}  // namespace scene
