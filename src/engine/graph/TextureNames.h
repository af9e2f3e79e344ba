#pragma once
// Names of the textures the front end generates. A material names one of
// these (or a picture file path); headless runs only carry the names.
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

}  // namespace engine::graph::textures
