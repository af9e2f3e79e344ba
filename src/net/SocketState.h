#pragma once
// State of the socket session. `CallRLR`, `SignUp` and `Logout` are part of the
// enumeration but never entered.

#include <cstdint>

enum class SocketState : std::int32_t {
    None = 0,        // created; Create ran
    Close = 1,       // the client reported "close"
    Connecting = 2,  // the reconnect loop started a reconnection
    Open = 3,        // the client reported "open"
    Running = 4,     // a "res" or a "pong" arrived
    Error = 5,       // the client reported "error"
    CallRLR = 6,
    SignUp = 7,
    Logout = 8,
};

// Open, Running and SignUp: IsConnected, Connect and Close test this set.
constexpr bool IsConnectedState(SocketState state) {
    return state == SocketState::Open || state == SocketState::Running ||
           state == SocketState::SignUp;
}

const char* ToString(SocketState state);
