#pragma once
// Carried in the player and opponent records; match play never consults it
// (the computer opponent's strength is the rally state's robot_speed).

#include <cstdint>

enum class SmartLevel : std::int32_t {
    easy_level = 1,
    medium_level = 2,
    hard_level = 3,
    help_level = 4,
};

inline constexpr SmartLevel kNoSmartLevel = static_cast<SmartLevel>(0);
