#pragma once
// The WebSocket transport of one game session (plain or TLS). It runs on the
// connection's strand: reads text frames into its GameSession, writes what comes
// out one frame at a time, drives the heartbeat with a timer, and closes when
// the session says so. Binary frames and frames above the maximum end the
// connection; nothing here can affect another session.

#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include "server/ServerCore.h"

namespace server {

using HttpRequest = boost::beast::http::request<boost::beast::http::string_body>;

void StartWebSocketSession(boost::beast::tcp_stream&& stream, HttpRequest request, ServerCore& core,
                           ConnectionSlot slot);
void StartWebSocketSession(boost::beast::ssl_stream<boost::beast::tcp_stream>&& stream,
                           HttpRequest request, ServerCore& core, ConnectionSlot slot);

}  // namespace server
