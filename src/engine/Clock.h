#pragma once
// The runtime's clock state, read by engine::Time and the schedulers.

#include <cstdint>

namespace engine {

struct Clock {
    double gameTime = 0;      // game seconds since start
    double realTime = 0;      // real seconds since start
    double fixedTime = 0;     // game time at the current/last fixed step
    double accumulator = 0;   // game time not yet covered by fixed steps
    float deltaTime = 0;      // game seconds of this frame
    float unscaledDelta = 0;  // real seconds of this frame
    float timeScale = 1;
    std::int64_t frame = 0;       // frames started so far; the current frame's number
    std::int64_t fixedSteps = 0;  // fixed steps run so far; the current step's number
    int lastFrameSteps = 0;
    bool inFixedStep = false;
};

}  // namespace engine
