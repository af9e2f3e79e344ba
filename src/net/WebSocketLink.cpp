/*
 * Runs one WebSocket connection, plain or over TLS, on the caller's io_context. Run starts a chain
 * of handlers: resolve, connect, TLS when secure, WebSocket handshake, then a read loop beside a
 * queue of writes. Whichever way the connection ends, it passes through Finish, which reports
 * onClosed once. The state flags have no lock, so the calls and the handlers must not run at the
 * same time.
 */
#include "net/WebSocketLink.h"

#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <chrono>
#include <deque>

#include "engine/Log.h"

namespace net {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

constexpr std::size_t kDefaultMaxFrame = 1000000;

// Tells the two kinds of certificate check apart: an address is matched against the certificate's
// IP entries, a name against its host names.
bool IsAddressLiteral(const std::string& host) {
    boost::system::error_code ec;
    asio::ip::make_address(host, ec);
    return !ec;
}

// Each pending operation captures a shared_ptr to the link, so the object lives until its last
// handler has run, even when the caller lets go of it. It must therefore be owned by a shared_ptr
// before Run or Abort is called.
template <class Stream>
class Link : public WebSocketLink, public std::enable_shared_from_this<Link<Stream>> {
  public:
    // Decides at compile time which stream constructor is used and whether the TLS step exists.
    static constexpr bool kSecure = !std::is_same_v<Stream, beast::tcp_stream>;

    // `tls` is dereferenced only for the secure stream and may be null for the plain one.
    // Fractions of a second count down to the millisecond: 2.5 becomes 2500.
    Link(asio::io_context& io, asio::ssl::context* tls, WebSocketAddress address,
         LinkCallbacks callbacks, double timeoutSeconds)
        : ws_(MakeStream(io, tls)),
          resolver_(io),
          deadline_(io),
          address_(std::move(address)),
          callbacks_(std::move(callbacks)),
          timeout_(std::chrono::milliseconds(static_cast<long long>(timeoutSeconds * 1000))) {}

    void Run() {
        auto self = this->shared_from_this();
        // One deadline covers the whole way from name lookup to WebSocket handshake; OnHandshake
        // cancels it.
        deadline_.expires_after(timeout_);
        deadline_.async_wait([self](boost::system::error_code ec) {
            // A cancelled timer arrives with ec set. The flags cover a timer that had already
            // expired and was queued when the link opened or finished.
            if (ec || self->done_ || self->open_) return;
            self->Finish(true, "connection attempt timed out");
        });
        resolver_.async_resolve(
            address_.host, std::to_string(address_.port),
            [self](boost::system::error_code ec, tcp::resolver::results_type r) {
                self->OnResolve(ec, std::move(r));
            });
    }

    void Send(std::string text) override {
        if (!open_ || closing_ || done_) {
            engine::log::Warning("socket: frame dropped, the WebSocket is not open");
            return;
        }
        // Beast allows one write at a time on a stream, so frames wait here and go out in order.
        // While a write is running, OnWrite picks up the next one.
        outbox_.push_back(std::move(text));
        if (!writing_) WriteNext();
    }

    void Close() override {
        if (done_ || closing_) return;
        if (!open_) {
            Finish(false, "closed before the connection was made");
            return;
        }
        // Frames already queued go out before the close: OnWrite starts it once the queue is
        // empty. With no write running it starts at once.
        closeAfterWrites_ = true;
        if (!writing_) StartClose();
    }

    // Unlike Close, this drops the queued frames and skips the closing handshake.
    void Abort(bool error, std::string reason) override { Finish(error, std::move(reason)); }

    void SetMaxFrame(std::size_t bytes) override {
        // Kept as well as applied, because StartWebSocket sets the limit again from maxFrame_.
        maxFrame_ = bytes;
        ws_.read_message_max(bytes);
    }

  private:
    static websocket::stream<Stream> MakeStream(asio::io_context& io, asio::ssl::context* tls) {
        if constexpr (kSecure) {
            return websocket::stream<Stream>(io, *tls);
        } else {
            (void)tls;
            return websocket::stream<Stream>(io);
        }
    }

    void OnResolve(boost::system::error_code ec, tcp::resolver::results_type results) {
        // Finish may have run while the lookup was pending; the later handlers open with the same
        // test so that a finished link does not start new work.
        if (done_) return;
        if (ec) return Finish(true, "cannot resolve " + address_.host + ": " + ec.message());
        auto self = this->shared_from_this();
        // Tries the resolved endpoints in turn until one accepts.
        beast::get_lowest_layer(ws_).async_connect(
            results,
            [self](boost::system::error_code ec, const tcp::endpoint&) { self->OnConnect(ec); });
    }

    void OnConnect(boost::system::error_code ec) {
        if (done_) return;
        if (ec)
            return Finish(true, "cannot connect to " + address_.HostHeader() + ": " + ec.message());
        // Game messages are small and answered at once: do not hold them back.
        boost::system::error_code ignored;
        // Failing to set the option only costs some delay, so the error is not acted on.
        beast::get_lowest_layer(ws_).socket().set_option(tcp::no_delay(true), ignored);
        if constexpr (kSecure) {
            SSL* ssl = ws_.next_layer().native_handle();
            // The expected peer must be set before the handshake, or a valid certificate for some
            // other host would pass. Server name indication is sent for names only, since the TLS
            // extension does not allow addresses.
            if (IsAddressLiteral(address_.host)) {
                X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), address_.host.c_str());
            } else {
                SSL_set_tlsext_host_name(ssl, address_.host.c_str());
                SSL_set1_host(ssl, address_.host.c_str());
            }
            // Makes the handshake fail when the chain or the expected name or address does not
            // verify.
            ws_.next_layer().set_verify_mode(asio::ssl::verify_peer);
            auto self = this->shared_from_this();
            ws_.next_layer().async_handshake(
                asio::ssl::stream_base::client,
                [self](boost::system::error_code ec) { self->OnTls(ec); });
        } else {
            StartWebSocket();
        }
    }

    void OnTls(boost::system::error_code ec) {
        if (done_) return;
        if (ec) {
            if constexpr (kSecure) {
                // The handshake's own error text is general; the verify result names the
                // certificate problem, so it is reported first when there is one.
                long verify = SSL_get_verify_result(ws_.next_layer().native_handle());
                if (verify != X509_V_OK) {
                    return Finish(true,
                                  "the certificate of " + address_.host +
                                      " did not verify: " + X509_verify_cert_error_string(verify));
                }
            }
            return Finish(true, "TLS handshake with " + address_.host + " failed: " + ec.message());
        }
        StartWebSocket();
    }

    void StartWebSocket() {
        websocket::stream_base::timeout limits{};
        // Beast applies this limit to the closing handshake too, so a server that does not answer
        // the close cannot hold the link open. The idle limit and the pings are off: a silent
        // connection is not ended from this side.
        limits.handshake_timeout = std::chrono::seconds(5);
        limits.idle_timeout = websocket::stream_base::none();
        limits.keep_alive_pings = false;
        ws_.set_option(limits);
        ws_.set_option(websocket::stream_base::decorator([](websocket::request_type& request) {
            request.set(beast::http::field::user_agent, "Table-Tennis");
        }));
        ws_.read_message_max(maxFrame_);
        auto self = this->shared_from_this();
        ws_.async_handshake(address_.HostHeader(), address_.target,
                            [self](boost::system::error_code ec) { self->OnHandshake(ec); });
    }

    void OnHandshake(boost::system::error_code ec) {
        if (done_) return;
        if (ec) return Finish(true, "WebSocket handshake failed: " + ec.message());
        // Set before onOpen so that the callback can already call Send. If the callback aborts the
        // link instead, ReadNext sees done_ and starts nothing.
        open_ = true;
        deadline_.cancel();
        if (callbacks_.onOpen) callbacks_.onOpen();
        ReadNext();
    }

    void ReadNext() {
        if (done_) return;
        auto self = this->shared_from_this();
        ws_.async_read(buffer_,
                       [self](boost::system::error_code ec, std::size_t) { self->OnRead(ec); });
    }

    void OnRead(boost::system::error_code ec) {
        if (done_) return;
        // The order matters: once our own close has started, a read error is its expected result
        // and not a lost connection.
        if (ec && closing_) return Finish(false, "closed");
        if (ec == websocket::error::closed) return Finish(false, "closed by the server");
        if (ec) return Finish(true, "connection lost: " + ec.message());
        if (ws_.got_text()) {
            std::string text = beast::buffers_to_string(buffer_.data());
            // async_read appends to the buffer, so a message must be consumed before the next read
            // or it would be delivered again in front of the new one. The text was copied out
            // first.
            buffer_.consume(buffer_.size());
            if (callbacks_.onText) callbacks_.onText(std::move(text));
        } else {
            buffer_.consume(buffer_.size());
            engine::log::Warning("socket: binary frame dropped (not used by the game)");
        }
        ReadNext();
    }

    void WriteNext() {
        writing_ = true;
        ws_.text(true);
        auto self = this->shared_from_this();
        // The buffer only refers to the string. It stays at the front until OnWrite pops it, and
        // push_back on a deque does not move existing elements.
        ws_.async_write(asio::buffer(outbox_.front()),
                        [self](boost::system::error_code ec, std::size_t) { self->OnWrite(ec); });
    }

    void OnWrite(boost::system::error_code ec) {
        // Cleared before WriteNext can set it again, so that Send starts a write itself when the
        // queue has run empty.
        writing_ = false;
        if (done_) return;
        if (ec) return Finish(true, "write failed: " + ec.message());
        outbox_.pop_front();
        if (!outbox_.empty()) return WriteNext();
        if (closeAfterWrites_) StartClose();
    }

    void StartClose() {
        // From here Send refuses frames and a second Close does nothing. The pending read may end
        // before the close handler does; whichever comes first reports, and the other finds done_
        // set.
        closing_ = true;
        auto self = this->shared_from_this();
        ws_.async_close(websocket::close_code::normal,
                        [self](boost::system::error_code) { self->Finish(false, "closed"); });
    }

    void Finish(bool error, std::string reason) {
        if (done_) return;
        // Set first, because closing the socket completes the pending operations with errors, and
        // their handlers must find the link already finished.
        done_ = true;
        open_ = false;
        deadline_.cancel();
        resolver_.cancel();
        boost::system::error_code ignored;
        beast::get_lowest_layer(ws_).socket().close(ignored);
        // Reported from a fresh handler: Finish may run inside one of our own
        // callbacks, which must not be torn down while it runs.
        auto self = this->shared_from_this();
        asio::post(ws_.get_executor(), [self, error, reason = std::move(reason)]() mutable {
            // Moving the callbacks out and clearing the member releases what they capture once
            // onClosed returns, which also breaks a cycle if they hold the link.
            LinkCallbacks callbacks = std::move(self->callbacks_);
            self->callbacks_ = {};
            if (callbacks.onClosed) callbacks.onClosed(error, std::move(reason));
        });
    }

    websocket::stream<Stream> ws_;
    tcp::resolver resolver_;
    asio::steady_timer deadline_;
    WebSocketAddress address_;
    LinkCallbacks callbacks_;
    std::chrono::milliseconds timeout_;
    beast::flat_buffer buffer_;
    std::deque<std::string> outbox_;
    std::size_t maxFrame_ = kDefaultMaxFrame;
    bool open_ = false;
    bool writing_ = false;
    bool closeAfterWrites_ = false;
    bool closing_ = false;
    bool done_ = false;
};

}  // namespace

std::shared_ptr<WebSocketLink> WebSocketLink::Start(asio::io_context& io, asio::ssl::context* tls,
                                                    const WebSocketAddress& address,
                                                    LinkCallbacks callbacks,
                                                    double timeoutSeconds) {
    if (address.secure) {
        if (!tls) {
            // Still returns a link, so that the caller learns of the failure through onClosed like
            // any other. Run is not called, so nothing connects and the timeout of 1 is not used.
            auto link = std::make_shared<Link<beast::tcp_stream>>(io, nullptr, address,
                                                                  std::move(callbacks), 1);
            link->Abort(true, "no TLS context for a wss address");
            return link;
        }
        auto link = std::make_shared<Link<beast::ssl_stream<beast::tcp_stream>>>(
            io, tls, address, std::move(callbacks), timeoutSeconds);
        link->Run();
        return link;
    }
    auto link = std::make_shared<Link<beast::tcp_stream>>(io, nullptr, address,
                                                          std::move(callbacks), timeoutSeconds);
    link->Run();
    return link;
}

}  // namespace net
