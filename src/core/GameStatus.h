#pragma once
// The result lines of both players.

#include "core/IningStatus.h"

struct GameStatus {
    IningStatus playerIning;
    IningStatus oppIning;

    // Replaces both lines by fresh, initialised records.
    void Reset() {
        playerIning = IningStatus{};
        oppIning = IningStatus{};
        playerIning.Init();
        oppIning.Init();
    }
};
