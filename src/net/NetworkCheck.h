#pragma once
// The connectivity test and the connection-quality values the client reports.
// Lives on the persistent game-data object.
//
// IsInternetConnection answers at once, without a request: true when the
// device's reachability (engine::Network: a source installed by a test, the
// "network_reachability" setting, or the desktop's network interfaces) is
// anything but NotReachable.
//
// The quality comes from answers actually timed: the socket session's
// "ping"/"pong" round trip and the time a login waits for its "user_data".
// Each measurement replaces RespTime and sets _Speed by kSpeedSteps.

#include <span>

#include "engine/Object.h"

class NetworkCheck : public engine::Object, public engine::Singleton<NetworkCheck> {
  public:
    NetworkCheck();

    // Connection quality sent as "speed" by logins and challenges: 3 fast,
    // 2 fair, 1 slow; 1 until the first measurement.
    static inline int _Speed = 0;
    // The last measured server response time in seconds (0 until one is measured).
    static inline float RespTime = 0;

    static bool IsInternetConnection();

    // An answer that took `seconds` (real time) to come back.
    static void Measured(float seconds);
    // The "speed" of a response time.
    static int SpeedFor(float seconds);

    // A response time below `below` seconds rates `speed`; slower than every
    // step rates kSlowSpeed.
    struct SpeedStep {
        float below;
        int speed;
    };
    static constexpr SpeedStep kSpeedSteps[] = {{0.25f, 3}, {1.0f, 2}};
    static constexpr int kSlowSpeed = 1;
};
