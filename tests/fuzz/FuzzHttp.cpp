// Bytes on the server's port before the WebSocket upgrade, with no socket:
// requests are cut out by Beast's parser with the limits HttpConnection sets,
// then answered the way HttpConnection answers them.
#include <boost/asio/io_context.hpp>
#include <boost/beast/_experimental/test/stream.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <optional>
#include <sstream>
#include <string>

#include "FuzzEntries.h"
#include "FuzzSupport.h"
#include "server/WebRoutes.h"

namespace fuzzing {
namespace {

namespace beast = boost::beast;
namespace http = beast::http;

// HttpConnection's limits.
constexpr size_t kHeaderLimit = 16 * 1024;
constexpr size_t kBodyLimit = 64 * 1024;
// Pipelined requests read from one input, at most.
constexpr int kMostRequests = 32;

// The next request of `rest`, or nullopt when the bytes end or the parser refuses
// them (the server then ends the connection).
std::optional<http::request<http::string_body>> NextRequest(std::string_view& rest) {
    http::request_parser<http::string_body> parser;
    parser.header_limit(kHeaderLimit);
    parser.body_limit(kBodyLimit);
    parser.eager(true);
    beast::error_code ec;
    while (!parser.is_done()) {
        size_t used = parser.put(boost::asio::buffer(rest.data(), rest.size()), ec);
        rest.remove_prefix(used);
        if (ec == http::error::need_more) {
            if (!rest.empty() && used > 0) continue;
            // The server's reads end a stream that sent nothing without asking the parser.
            if (!parser.got_some()) return std::nullopt;
            parser.put_eof(ec);
            if (ec || !parser.is_done()) return std::nullopt;
            break;
        }
        if (ec || used == 0) return std::nullopt;
    }
    return parser.release();
}

// The upgrade check of HttpConnection: the socket.io path with EIO=4 over
// WebSocket goes on to the WebSocket handshake, anything else is refused.
std::optional<int> UpgradeRefusal(const server::ParsedTarget& target) {
    auto value = [&](const char* key) {
        auto it = target.query.find(key);
        return it == target.query.end() ? std::string() : it->second;
    };
    bool socketPath = target.path == "/socket.io/" || target.path == "/socket.io";
    if (!socketPath) return 404;
    if (value("EIO") != "4" || value("transport") != "websocket") return 400;
    return std::nullopt;
}

// The WebSocket handshake on an in-memory stream; true when it was accepted.
bool Handshake(const http::request<http::string_body>& request) {
    boost::asio::io_context io;
    beast::test::stream local(io), remote(io);
    local.connect(remote);
    beast::websocket::stream<beast::test::stream> ws(std::move(local));
    beast::error_code ec;
    ws.accept(request, ec);
    return !ec;
}

}  // namespace

Outcome FuzzHttp(const std::uint8_t* data, size_t size) {
    Quiet();
    Outcome outcome;
    std::string_view rest = Text(data, size);
    for (int n = 0; n < kMostRequests; ++n) {
        auto request = NextRequest(rest);
        if (!request) break;
        outcome.accepted = true;
        std::string_view target(request->target().data(), request->target().size());
        if (beast::websocket::is_upgrade(*request)) {
            if (!UpgradeRefusal(server::ParseTarget(target))) Handshake(*request);
            break;  // the connection is the WebSocket's now, or closed
        }
        server::WebResponse answer =
            Routes().Answer({std::string(request->method_string()), std::string(target)});
        outcome.held = outcome.held && answer.status >= 200 && answer.status < 600;
        // The answer as HttpConnection writes it.
        http::response<http::string_body> response;
        response.version(request->version());
        response.result(static_cast<http::status>(answer.status));
        response.set(http::field::server, "tt-server");
        response.set(http::field::content_type, answer.contentType);
        response.set(http::field::cache_control, "no-store");
        response.keep_alive(request->keep_alive());
        if (request->method() != http::verb::head) response.body() = std::move(answer.body);
        response.prepare_payload();
        std::ostringstream written;
        written << response;
        outcome.held = outcome.held && written.str().rfind("HTTP/1.", 0) == 0;
        if (!response.keep_alive()) break;
    }
    return outcome;
}

}  // namespace fuzzing
