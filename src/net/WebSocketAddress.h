#pragma once
// The game server's WebSocket address, taken apart: "wss://host:port/path?query".
// Only "wss" and "ws" are accepted; an IPv6 host is written in brackets.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace net {

struct WebSocketAddress {
    bool secure = true;  // wss
    std::string host;    // without brackets for IPv6
    std::uint16_t port = 443;
    std::string target = "/";  // path and query, always starting with '/'

    // "host:port" as sent in the Host header (IPv6 in brackets).
    std::string HostHeader() const;
};

// Parses `url`; nullopt with the reason in `error` when it is not a WebSocket address.
std::optional<WebSocketAddress> ParseWebSocketAddress(std::string_view url,
                                                      std::string* error = nullptr);

// True for "localhost", 127.0.0.0/8 and ::1: addresses on this machine.
bool IsLoopbackHost(std::string_view host);

}  // namespace net
