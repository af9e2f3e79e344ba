#pragma once
// What the socket session needs from a socket.io client. Every call and every
// handler runs on the main thread.
//
// The client reports, by event name:
//   "open"  - the server's handshake completed and the main namespace joined;
//   "close" - the connection ended (also after a failed attempt, once per attempt);
//   "error" - a transport error (refused, unreachable, certificate, handshake), always
//             followed by "close";
// and every received socket.io event by its name with its first argument.
// The client does not reconnect by itself: the session's own loop calls Connect again.

#include <functional>
#include <string>

#include "engine/Json.h"

namespace net {

class SocketTransport {
  public:
    using Handler = std::function<void(const engine::Json& argument)>;

    virtual ~SocketTransport() = default;

    // The address of the next connection ("wss://host:port/socket.io/?EIO=4&transport=websocket").
    virtual void SetAddress(std::string url) = 0;
    // Prepares the WebSocket for that address (security settings are read here).
    virtual void SetUpWS() = 0;
    // Starts a connection unless one is already running or being made.
    virtual void Connect() = 0;
    // Leaves the namespace, closes the connection; "close" follows.
    virtual void Close() = 0;
    // One handler per event name; a later call replaces it.
    virtual void On(const std::string& event, Handler handler) = 0;
    // Sends an event with one argument. While not connected the event is dropped
    // with a log line, never buffered.
    virtual void Emit(const std::string& event, const engine::Json& argument) = 0;
    // The id the server gave the current connection ("" when none).
    virtual std::string Sid() const = 0;
    virtual void ClearSid() = 0;
};

}  // namespace net
