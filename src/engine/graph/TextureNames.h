#pragma once
// Names of the textures the front end generates. A material or a UI image
// names one of these (or a picture file path); headless runs only carry the
// names.
// Patterns are numbered from 1 as the game numbers tables and bats; any
// positive number has a pattern.

#include <string>

namespace engine::graph::textures {

inline std::string Table(int pattern) {
    return "table/" + std::to_string(pattern);
}
inline std::string Bat(int pattern) {
    return "bat/" + std::to_string(pattern);
}
inline constexpr const char* kWood = "wood";
inline constexpr const char* kNet = "net";
inline constexpr const char* kBall = "ball";
inline constexpr const char* kShadow = "shadow";
inline constexpr const char* kFloorOffline = "floor/offline";
inline constexpr const char* kFloorOnline = "floor/online";
inline constexpr const char* kWallOffline = "wall/offline";
inline constexpr const char* kWallOnline = "wall/online";
inline constexpr const char* kWhite = "white";

// Interface pictures (sprites of UI images).
inline std::string Avatar(int number) {
    return "Useravtar/" + std::to_string(number);
}
inline constexpr const char* kCoinIcon = "icon/coin";
inline constexpr const char* kRacketIcon = "icon/racket";
inline constexpr const char* kStarIcon = "icon/star";
inline constexpr const char* kRounded = "ui/rounded";  // white, tinted by the image colour
inline constexpr const char* kCircle = "ui/circle";

}  // namespace engine::graph::textures
