/*
 * Converts game modes to log texts and checked numbers to modes.
 */
#include "core/GameMode.h"

const char* ToString(GameMode mode) {
    switch (mode) {
        case GameMode::Offline:
            return "Offline";
        case GameMode::Online:
            return "Online";
        case GameMode::Tournament:
            return "Tournament";
        case GameMode::Help:
            return "Help";
    }
    // Reached for kNoGameMode, which is a valid value of the type but has no enumerator.
    return "0";
}

std::optional<GameMode> GameModeFromInt(int value) {
    if (value < 1 || value > 4) return std::nullopt;
    return static_cast<GameMode>(value);
}
