#pragma once
// The connectivity test and the connection-quality values the client reports.
// Lives on the persistent game-data object.
//
// IsInternetConnection answers at once, without a request: true when the
// device's reachability (engine::Network: a source installed by a test, the
// "network_reachability" setting, or the desktop's network interfaces) is
// anything but NotReachable.

#include "engine/Object.h"

class NetworkCheck : public engine::Object, public engine::Singleton<NetworkCheck> {
  public:
    NetworkCheck();

    // Connection quality sent as "speed" by logins and challenges: 1 from creation on.
    static inline int _Speed = 0;
    // Last measured server response time in seconds; nothing measures it, so 0.
    static inline float RespTime = 0;

    static bool IsInternetConnection();
};
