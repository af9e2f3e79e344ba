#pragma once
// One accepted TCP connection before it becomes a game session: the TLS
// handshake (unless plain), then HTTP requests answered by WebRoutes until the
// client asks for the WebSocket upgrade on "/socket.io/?EIO=4&transport=websocket",
// which hands the stream to a WebSocketSession.

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>

#include "server/ServerCore.h"

namespace server {

// tls null: plain HTTP and WebSocket.
void StartHttpConnection(boost::asio::ip::tcp::socket&& socket, boost::asio::ssl::context* tls,
                         ServerCore& core);

}  // namespace server
