#include "net/NetworkCheck.h"

#include "engine/services/Network.h"

NetworkCheck::NetworkCheck() {
    _Speed = 1;
}

bool NetworkCheck::IsInternetConnection() {
    return engine::Network::IsReachable();
}
