// Game server addresses (settings, the web configuration's host and port).
#include <string>

#include "FuzzEntries.h"
#include "FuzzSupport.h"
#include "net/WebSocketAddress.h"

namespace fuzzing {

Outcome FuzzAddress(const std::uint8_t* data, size_t size) {
    Quiet();
    Outcome outcome;
    std::string error;
    auto address = net::ParseWebSocketAddress(Text(data, size), &error);
    if (!address) {
        outcome.held = !error.empty();
        return outcome;
    }
    outcome.accepted = true;
    // What reaches the resolver, the TLS name check and the Host header is a
    // host name or an IP literal, and the request line has no blank or control byte.
    bool ipv6 = address->host.find(':') != std::string::npos;
    for (char c : address->host) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                     c == '-' || c == '.' || c == '_' || (ipv6 && c == '%') || c == ':';
        outcome.held = outcome.held && plain;
    }
    outcome.held = outcome.held && !address->host.empty() && address->port != 0 &&
                   !address->target.empty() && address->target[0] == '/';
    for (char c : address->target)
        outcome.held = outcome.held && static_cast<unsigned char>(c) > ' ';
    // The address written back from its parts reads the same.
    std::string again =
        (address->secure ? "wss://" : "ws://") + address->HostHeader() + address->target;
    auto reread = net::ParseWebSocketAddress(again);
    outcome.held = outcome.held && reread && reread->secure == address->secure &&
                   reread->host == address->host && reread->port == address->port &&
                   reread->target == address->target;
    // The loopback check reads any accepted host as an IP address too.
    static_cast<void>(net::IsLoopbackHost(address->host));
    return outcome;
}

}  // namespace fuzzing
