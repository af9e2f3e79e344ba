/*
 * Rates the connection from timed answers, keeping the result in static fields that each valid
 * measurement overwrites.
 */
#include "net/NetworkCheck.h"

#include <cmath>

#include "engine/services/Network.h"

NetworkCheck::NetworkCheck() {
    _Speed = kSlowSpeed;
    RespTime = 0;
}

bool NetworkCheck::IsInternetConnection() {
    return engine::Network::IsReachable();
}

int NetworkCheck::SpeedFor(float seconds) {
    if (!std::isfinite(seconds) || seconds < 0) return kSlowSpeed;
    // Steps rise and the test is strict, so exactly 0.25 s rates 2 and exactly 1.0 s rates 1.
    for (const SpeedStep& step : kSpeedSteps)
        if (seconds < step.below) return step.speed;
    return kSlowSpeed;
}

void NetworkCheck::Measured(float seconds) {
    // A clock that went backwards measures nothing.
    if (!std::isfinite(seconds) || seconds < 0) return;
    RespTime = seconds;
    _Speed = SpeedFor(seconds);
}
