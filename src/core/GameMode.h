#pragma once
// Mode of the running session or match. 0 means that no mode is set yet.

#include <cstdint>
#include <optional>

enum class GameMode : std::int32_t { Offline = 1, Online = 2, Tournament = 3, Help = 4 };

inline constexpr GameMode kNoGameMode = static_cast<GameMode>(0);

const char* ToString(GameMode mode);  // "Offline", ..., "0" for no mode
// A mode from its number (1 to 4); nullopt for anything else.
std::optional<GameMode> GameModeFromInt(int value);
