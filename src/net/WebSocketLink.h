#pragma once
// One WebSocket connection, run on the network thread: name resolution, TCP
// connect, TLS with certificate and host name verification (wss), the WebSocket
// handshake, then text frames both ways. Every callback runs on the network
// thread; onClosed runs exactly once per link, whatever ends it.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "net/WebSocketAddress.h"

namespace boost::asio {
class io_context;
namespace ssl {
class context;
}
}  // namespace boost::asio

namespace net {

struct LinkCallbacks {
    std::function<void()> onOpen;
    std::function<void(std::string text)> onText;
    // `error`: the link failed (refused, certificate, handshake, broken) rather
    // than being closed by either side; `reason` says what happened.
    std::function<void(bool error, std::string reason)> onClosed;
};

class WebSocketLink {
  public:
    virtual ~WebSocketLink() = default;

    // Queues a text frame; frames leave in order. Dropped when not open.
    virtual void Send(std::string text) = 0;
    // Closes after the queued frames are written; onClosed(false, ..) follows.
    virtual void Close() = 0;
    // Drops the connection at once.
    virtual void Abort(bool error, std::string reason) = 0;
    // Longest frame accepted from the peer; a longer one ends the link.
    virtual void SetMaxFrame(std::size_t bytes) = 0;

    // Starts connecting. `tls` is required for a wss address and unused for ws.
    // The whole attempt, up to the end of the WebSocket handshake, must finish
    // within `timeoutSeconds`.
    static std::shared_ptr<WebSocketLink> Start(boost::asio::io_context& io,
                                                boost::asio::ssl::context* tls,
                                                const WebSocketAddress& address,
                                                LinkCallbacks callbacks, double timeoutSeconds);
};

}  // namespace net
