/*
 * Takes one accepted socket through the TLS handshake, if there is one, and a loop of HTTP
 * requests, ending in a close or a handover to a WebSocket session. Each step starts one
 * asynchronous operation whose handler starts the next: Read leads to OnRead, which answers and
 * reads again, shuts down or upgrades. The shared pointer held by the pending handler is what
 * keeps the connection object alive, so it goes away once no operation is left.
 */
#include "server/HttpConnection.h"

#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket/rfc6455.hpp>
#include <memory>
#include <optional>

#include "engine/Log.h"
#include "server/WebSocketSession.h"

namespace server {
namespace {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
namespace ssl = net::ssl;

// Read renews this limit but the write of an answer does not, so waiting for a request, receiving
// it and answering it share one 30 s span. An idle keep-alive connection ends with it too.
constexpr auto kHttpTimeout = std::chrono::seconds(30);

template <class Stream>
class HttpConnection : public std::enable_shared_from_this<HttpConnection<Stream>> {
  public:
    HttpConnection(Stream&& stream, ServerCore& core)
        : stream_(std::move(stream)), core_(core), slot_(core.connections) {}

    // Needs a shared_ptr to own the object already, because shared_from_this throws without one;
    // the constructor therefore cannot do this.
    void Run() {
        if constexpr (std::is_same_v<Stream, beast::tcp_stream>) {
            Read();
        } else {
            beast::get_lowest_layer(stream_).expires_after(kHttpTimeout);
            stream_.async_handshake(
                ssl::stream_base::server,
                beast::bind_front_handler(&HttpConnection::OnHandshake, this->shared_from_this()));
        }
    }

  private:
    void OnHandshake(beast::error_code ec) {
        if (ec) {
            engine::log::Info("TLS handshake failed: " + ec.message());
            return;
        }
        Read();
    }

    void Read() {
        // A parser takes a single message, so each request gets a fresh one. A header over 16 KiB
        // or a body over 64 KiB fails the read, and OnRead then drops the connection without an
        // answer.
        parser_.emplace();
        parser_->header_limit(16 * 1024);
        parser_->body_limit(64 * 1024);
        beast::get_lowest_layer(stream_).expires_after(kHttpTimeout);
        http::async_read(
            stream_, buffer_, *parser_,
            beast::bind_front_handler(&HttpConnection::OnRead, this->shared_from_this()));
    }

    void OnRead(beast::error_code ec, size_t) {
        if (ec == http::error::end_of_stream) return Shutdown();
        if (ec) return;  // timeouts, resets and malformed requests just end the connection
        HttpRequest request = parser_->release();
        if (beast::websocket::is_upgrade(request)) return Upgrade(std::move(request));

        std::string target(request.target());
        std::optional<WebResponse> admin;
        if (AdminRoutes::IsAdminPath(target)) {
            beast::error_code ec;
            // If the peer's address cannot be read, the error makes the loopback flag false.
            auto peer = beast::get_lowest_layer(stream_).socket().remote_endpoint(ec);
            admin = core_.admin.Answer({std::string(request.method_string()), target,
                                        std::string(request[http::field::authorization]),
                                        !ec && peer.address().is_loopback(), request.body()});
        }
        WebResponse answer =
            admin
                ? std::move(*admin)
                : core_.web.Answer({std::string(request.method_string()), target, request.body()});
        // The write refers to this message without copying it, so the handler holds a pointer to
        // it until the write is done.
        auto response = std::make_shared<http::response<http::string_body>>();
        response->version(request.version());
        response->result(static_cast<http::status>(answer.status));
        response->set(http::field::server, "tt-server");
        response->set(http::field::content_type, answer.contentType);
        response->set(http::field::cache_control, "no-store");
        response->keep_alive(request.keep_alive());
        if (request.method() != http::verb::head) response->body() = std::move(answer.body);
        response->prepare_payload();
        // A HEAD answer has no body but must state the length a GET would have: for a 120-byte
        // answer prepare_payload sees an empty body, and this line sets 120. The size is still
        // right because the body was not moved out above.
        if (request.method() == http::verb::head) response->content_length(answer.body.size());
        http::async_write(
            stream_, *response,
            [self = this->shared_from_this(), response](beast::error_code ec, size_t) {
                if (ec) return;
                if (!response->keep_alive()) return self->Shutdown();
                self->Read();
            });
    }

    void Upgrade(HttpRequest request) {
        ParsedTarget target =
            ParseTarget(std::string_view(request.target().data(), request.target().size()));
        auto value = [&](const char* key) {
            auto it = target.query.find(key);
            return it == target.query.end() ? std::string() : it->second;
        };
        bool socketPath = target.path == "/socket.io/" || target.path == "/socket.io";
        // A missing parameter reads as empty and fails like a wrong one.
        // "/socket.io/?EIO=3&transport=polling" gets status 400 with code 5, since the version is
        // tested before the transport; an upgrade on "/chat" gets 404 with code 3.
        if (!socketPath || value("EIO") != "4" || value("transport") != "websocket") {
            auto response = std::make_shared<http::response<http::string_body>>(
                socketPath ? http::status::bad_request : http::status::not_found,
                request.version());
            response->set(http::field::content_type, "application/json");
            if (!socketPath)
                response->body() = R"({"code":3,"message":"Bad request"})";
            else if (value("EIO") != "4")
                response->body() = R"({"code":5,"message":"Unsupported protocol version"})";
            else
                response->body() = R"({"code":0,"message":"Transport unknown"})";
            response->keep_alive(false);
            response->prepare_payload();
            http::async_write(stream_, *response,
                              [self = this->shared_from_this(), response](
                                  beast::error_code, size_t) { self->Shutdown(); });
            return;
        }
        // The WebSocket watches its own time from here on.
        beast::get_lowest_layer(stream_).expires_never();
        // The stream and the slot are moved away here, so nothing in this object may use them
        // afterwards.
        StartWebSocketSession(std::move(stream_), std::move(request), core_, std::move(slot_));
    }

    void Shutdown() {
        // Plain TCP closes only the sending side, and the socket itself closes when the object is
        // released. TLS must exchange closing messages first, so the handler keeps the object
        // alive for that, at most 5 s.
        if constexpr (std::is_same_v<Stream, beast::tcp_stream>) {
            beast::error_code ec;
            stream_.socket().shutdown(net::ip::tcp::socket::shutdown_send, ec);
        } else {
            beast::get_lowest_layer(stream_).expires_after(std::chrono::seconds(5));
            stream_.async_shutdown([self = this->shared_from_this()](beast::error_code) {});
        }
    }

    Stream stream_;
    ServerCore& core_;
    ConnectionSlot slot_;
    // May hold bytes of the next request that arrived with the current one, so it is kept across
    // calls of Read.
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
};

}  // namespace

void StartHttpConnection(net::ip::tcp::socket&& socket, ssl::context* tls, ServerCore& core) {
    if (tls) {
        beast::ssl_stream<beast::tcp_stream> stream(beast::tcp_stream(std::move(socket)), *tls);
        std::make_shared<HttpConnection<beast::ssl_stream<beast::tcp_stream>>>(std::move(stream),
                                                                               core)
            ->Run();
    } else {
        std::make_shared<HttpConnection<beast::tcp_stream>>(beast::tcp_stream(std::move(socket)),
                                                            core)
            ->Run();
    }
}

}  // namespace server
