/*
 * Talks to a server on the loopback address, plain or over TLS, as a blocking client for tests.
 * Socket work is started asynchronously, and RunUntil then runs its handlers on the calling thread
 * until one sets a done flag or time runs out. Connect builds the WebSocket held in Impl and may
 * join; after that, frames from ReadFrame go through protocol_, and Flush sends the replies it
 * asks for. Once closed_ is set, reads and writes return at once. HttpSend stands apart and uses a
 * new connection for each request.
 */
#include "WireClient.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <deque>
#include <variant>

namespace testing_support {

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace net = boost::asio;
namespace ssl = net::ssl;
using tcp = net::ip::tcp;

namespace {

using PlainWs = websocket::stream<beast::tcp_stream>;
using TlsWs = websocket::stream<beast::ssl_stream<beast::tcp_stream>>;

// Runs the io_context until done is set or the time is up.
bool RunUntil(net::io_context& io, const bool& done, std::chrono::milliseconds timeout) {
    // An io_context that has run out of work stays stopped and would return at once from later
    // runs, so it has to be restarted before each use.
    io.restart();
    auto end = std::chrono::steady_clock::now() + timeout;
    // The flag is a reference to the caller's variable. The handler that sets it runs inside
    // run_one_for on this same thread, so no lock is needed.
    while (!done && std::chrono::steady_clock::now() < end) {
        // No handler ran and no work is left, yet done is not set: restart and go on until the
        // deadline.
        if (io.run_one_for(end - std::chrono::steady_clock::now()) == 0 && io.stopped())
            io.restart();
    }
    return done;
}

// The word "system" selects the certificate authorities installed on the machine; other values are
// taken as the path of a file to trust.
std::unique_ptr<ssl::context> MakeTls(const std::string& caFile) {
    auto tls = std::make_unique<ssl::context>(ssl::context::tls_client);
    // Without this the client would accept whatever certificate it is shown.
    tls->set_verify_mode(ssl::verify_peer);
    if (caFile == "system")
        tls->set_default_verify_paths();
    else
        tls->load_verify_file(caFile);
    return tls;
}

// The receive buffer must be set before the connection, when the window is agreed.
bool LimitReceiveBuffer(tcp::socket& socket, int bytes) {
    // Zero or less keeps the system's default. The socket then stays unopened, and the connect
    // opens it.
    if (bytes <= 0) return true;
    beast::error_code ec;
    socket.open(tcp::v4(), ec);
    if (!ec) socket.set_option(net::socket_base::receive_buffer_size(bytes), ec);
    return !ec;
}

}  // namespace

// Members are destroyed in reverse order, so the stream goes before the TLS context and the
// io_context it refers to. Keep io and tls declared above ws.
struct WireClient::Impl {
    net::io_context io;
    std::unique_ptr<ssl::context> tls;
    std::variant<std::monostate, std::unique_ptr<PlainWs>, std::unique_ptr<TlsWs>> ws;
    beast::flat_buffer buffer;

    // Calls fn with whichever stream is in use, so fn must compile for both types. Before Connect
    // has made a stream it does nothing, which is why the destructor can call Close on a client
    // that never connected.
    template <class Fn>
    void Visit(Fn&& fn) {
        if (auto* p = std::get_if<std::unique_ptr<PlainWs>>(&ws))
            fn(**p);
        else if (auto* t = std::get_if<std::unique_ptr<TlsWs>>(&ws))
            fn(**t);
    }
    // Closes the TCP socket directly, without a WebSocket closing handshake, so it does not wait
    // for the server. Errors are dropped, as the connection is being given up anyway.
    void Close() {
        Visit([](auto& s) {
            beast::error_code ec;
            beast::get_lowest_layer(s).socket().close(ec);
        });
    }
};

HttpAnswer HttpGet(int port, const std::string& target, const std::string& caFile,
                   const std::string& host) {
    return HttpSend(port, "GET", target, "", caFile, host);
}

// Sends one request and waits for its answer. A failure is reported in the answer's error text,
// with status and body left unset.
HttpAnswer HttpSend(int port, const std::string& method, const std::string& target,
                    const std::string& body, const std::string& caFile, const std::string& host,
                    const std::string& authorization) {
    HttpAnswer answer;
    net::io_context io;
    http::request<http::string_body> request(http::string_to_verb(method), target, 11);
    request.set(http::field::host, host);
    if (!authorization.empty()) request.set(http::field::authorization, authorization);
    if (!body.empty()) {
        request.set(http::field::content_type, "application/json");
        request.body() = body;
    }
    // Derives the length header from the body, so it has to come after the body is set.
    request.prepare_payload();
    http::response<http::string_body> response;
    beast::flat_buffer buffer;
    bool done = false;
    beast::error_code result;
    tcp::endpoint endpoint(net::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port));
    auto finish = [&](beast::error_code ec) {
        result = ec;
        done = true;
    };
    // The context is declared before the stream that uses it, so it is destroyed after it. The
    // handlers below refer to these locals; after a time-out nothing runs io again, so they are
    // discarded without being called.
    std::unique_ptr<ssl::context> tls;
    std::unique_ptr<beast::ssl_stream<beast::tcp_stream>> secure;
    std::unique_ptr<beast::tcp_stream> plain;
    if (caFile.empty()) {
        plain = std::make_unique<beast::tcp_stream>(io);
        // Connect, write and read follow one another, each started by the handler of the one
        // before. The first error goes to finish and ends the chain.
        plain->async_connect(endpoint, [&](beast::error_code ec) {
            if (ec) return finish(ec);
            http::async_write(*plain, request, [&](beast::error_code ec, size_t) {
                if (ec) return finish(ec);
                http::async_read(*plain, buffer, response,
                                 [&](beast::error_code ec, size_t) { finish(ec); });
            });
        });
    } else {
        tls = MakeTls(caFile);
        secure = std::make_unique<beast::ssl_stream<beast::tcp_stream>>(io, *tls);
        SSL_set_tlsext_host_name(secure->native_handle(), host.c_str());
        secure->set_verify_callback(ssl::host_name_verification(host));
        beast::get_lowest_layer(*secure).async_connect(endpoint, [&](beast::error_code ec) {
            if (ec) return finish(ec);
            secure->async_handshake(ssl::stream_base::client, [&](beast::error_code ec) {
                if (ec) return finish(ec);
                http::async_write(*secure, request, [&](beast::error_code ec, size_t) {
                    if (ec) return finish(ec);
                    http::async_read(*secure, buffer, response,
                                     [&](beast::error_code ec, size_t) { finish(ec); });
                });
            });
        });
    }
    // The five seconds cover the whole chain, not each step.
    if (!RunUntil(io, done, std::chrono::seconds(5))) {
        answer.error = "timed out";
        return answer;
    }
    if (result) {
        answer.error = result.message();
        return answer;
    }
    answer.status = static_cast<int>(response.result_int());
    answer.body = response.body();
    return answer;
}

WireClient::WireClient(int port, Options options)
    : port_(port), options_(std::move(options)), impl_(std::make_unique<Impl>()) {}

WireClient::~WireClient() {
    impl_->Close();
}

bool WireClient::Connect(std::string* error) {
    // A failed attempt also sets closed_, so later reads and writes on this client return at once
    // instead of using a half-made stream.
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        closed_ = true;
        return false;
    };
    tcp::endpoint endpoint(net::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port_));
    bool done = false;
    beast::error_code result;
    auto finish = [&](beast::error_code ec) {
        result = ec;
        done = true;
    };
    std::string hostHeader = options_.host + ":" + std::to_string(port_);
    if (options_.caFile.empty()) {
        auto ws = std::make_unique<PlainWs>(impl_->io);
        PlainWs& s = *ws;
        // Only the ownership moves; the stream stays where it is on the heap, so the reference s
        // remains valid for the handlers.
        impl_->ws = std::move(ws);
        if (!LimitReceiveBuffer(beast::get_lowest_layer(s).socket(), options_.receiveBuffer))
            return fail("cannot set the receive buffer");
        beast::get_lowest_layer(s).async_connect(endpoint, [&](beast::error_code ec) {
            if (ec) return finish(ec);
            s.async_handshake(hostHeader, options_.path, finish);
        });
    } else {
        // The stream keeps a reference to the context, so the context is stored in impl_ first and
        // lives as long as the client.
        impl_->tls = MakeTls(options_.caFile);
        auto ws = std::make_unique<TlsWs>(impl_->io, *impl_->tls);
        TlsWs& s = *ws;
        impl_->ws = std::move(ws);
        SSL_set_tlsext_host_name(s.next_layer().native_handle(), options_.host.c_str());
        s.next_layer().set_verify_callback(ssl::host_name_verification(options_.host));
        if (!LimitReceiveBuffer(beast::get_lowest_layer(s).socket(), options_.receiveBuffer))
            return fail("cannot set the receive buffer");
        // Three layers are opened in order: TCP, then TLS, then the WebSocket upgrade with its
        // host header and path.
        beast::get_lowest_layer(s).async_connect(endpoint, [&](beast::error_code ec) {
            if (ec) return finish(ec);
            s.next_layer().async_handshake(ssl::stream_base::client, [&](beast::error_code ec) {
                if (ec) return finish(ec);
                s.async_handshake(hostHeader, options_.path, finish);
            });
        });
    }
    if (!RunUntil(impl_->io, done, std::chrono::seconds(5))) return fail("timed out");
    if (result) return fail(result.message());
    impl_->Visit([](auto& s) { s.text(true); });
    // Without a join the first frame is only read, not given to protocol_. It stays in lastFrame_
    // for the test to look at.
    if (!options_.join) {
        if (!ReadFrame(std::chrono::seconds(5))) return fail("closed before the handshake");
        return true;
    }
    protocol_.Begin(protocol::Clock::now());
    // Each round reads one frame, lets protocol_ react and sends what it asks for, until it
    // reports the join. The five seconds apply to each frame, so the whole join may take longer.
    while (!protocol_.joined()) {
        auto frame = ReadFrame(std::chrono::seconds(5));
        if (!frame) return fail("closed before the join");
        protocol::ProtocolOutput out;
        protocol_.OnFrame(*frame, protocol::Clock::now(), out);
        if (!Flush(out) || out.close) return fail("join refused: " + out.closeReason);
    }
    return true;
}

// Returns nothing both on a time-out and on a broken connection; only the second sets closed_,
// which is how callers tell them apart.
std::optional<std::string> WireClient::ReadFrame(std::chrono::milliseconds timeout) {
    if (closed_) return std::nullopt;
    bool done = false;
    beast::error_code result;
    // A read appends to the buffer, so the previous frame has to be cleared out first.
    impl_->buffer.clear();
    impl_->Visit([&](auto& s) {
        s.async_read(impl_->buffer, [&](beast::error_code ec, size_t) {
            result = ec;
            done = true;
        });
    });
    if (!RunUntil(impl_->io, done, timeout)) {
        // Cancel the read so that the next call can start another.
        impl_->Visit([](auto& s) { beast::get_lowest_layer(s).cancel(); });
        // The cancelled read still calls its handler, which writes to done and result in this
        // function. Waiting for it here keeps it from running after they are gone.
        RunUntil(impl_->io, done, std::chrono::seconds(5));
        return std::nullopt;
    }
    if (result) {
        closed_ = true;
        return std::nullopt;
    }
    lastFrame_ = beast::buffers_to_string(impl_->buffer.data());
    return lastFrame_;
}

bool WireClient::Flush(protocol::ProtocolOutput& out) {
    for (const auto& frame : out.frames) {
        // The frame "3" is the answer to a ping. With answerPings off it is left out, so that a
        // test can play a client that has gone silent, while the other frames are still sent.
        if (frame == "3") {
            if (!options_.answerPings) continue;
            ++pings_;
        }
        if (!SendRaw(frame)) return false;
    }
    return true;
}

bool WireClient::SendRaw(const std::string& frame, bool binary) {
    if (closed_) return false;
    bool done = false;
    beast::error_code result;
    impl_->Visit([&](auto& s) {
        // The kind of frame is a setting of the stream that stays in force, so it is set back to
        // text once this frame has been written.
        s.binary(binary);
        // The buffer only points at the caller's string, which therefore has to stay alive while
        // the write runs.
        s.async_write(net::buffer(frame), [&](beast::error_code ec, size_t) {
            result = ec;
            done = true;
        });
    });
    bool ok = RunUntil(impl_->io, done, std::chrono::seconds(5)) && !result;
    impl_->Visit([](auto& s) { s.text(true); });
    return ok;
}

// Lets protocol_ turn the event into frames and sends them. Returns false if protocol_ refuses the
// event or a frame cannot be sent.
bool WireClient::Emit(std::string_view name, const engine::Json& argument) {
    protocol::ProtocolOutput out;
    if (!protocol_.Emit(name, argument, out)) return false;
    return Flush(out);
}

std::optional<protocol::ReceivedEvent> WireClient::NextEvent(std::chrono::milliseconds timeout) {
    // One deadline for all the frames read here: with five seconds given, a ping that arrives
    // after three leaves two for the event.
    auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        auto frame = ReadFrame(std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now()));
        if (!frame) return std::nullopt;
        protocol::ProtocolOutput out;
        protocol_.OnFrame(*frame, protocol::Clock::now(), out);
        Flush(out);
        // Noted before the events are looked at, so an event that comes together with a close is
        // still returned, and the next call gives nothing.
        if (out.close) closed_ = true;
        if (!out.events.empty()) return out.events.front();
        if (closed_) return std::nullopt;
    }
    return std::nullopt;
}

// Goes on answering pings while it waits, and drops the events it reads. Only the end of the
// connection itself sets closed_ here; a close reported by protocol_ is not looked at.
bool WireClient::WaitClosed(std::chrono::milliseconds timeout) {
    auto end = std::chrono::steady_clock::now() + timeout;
    while (!closed_ && std::chrono::steady_clock::now() < end) {
        auto frame = ReadFrame(std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now()));
        if (!frame) break;
        protocol::ProtocolOutput out;
        protocol_.OnFrame(*frame, protocol::Clock::now(), out);
        Flush(out);
    }
    return closed_;
}

// The count is a total over the client's life, not for this call: with two pings already answered,
// a count of 3 waits for one more. Events read meanwhile are dropped. With answerPings off the
// total does not grow.
bool WireClient::AnswerPings(int count, std::chrono::milliseconds timeout) {
    auto end = std::chrono::steady_clock::now() + timeout;
    while (pings_ < count && !closed_ && std::chrono::steady_clock::now() < end) {
        auto frame = ReadFrame(std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now()));
        if (!frame) break;
        protocol::ProtocolOutput out;
        protocol_.OnFrame(*frame, protocol::Clock::now(), out);
        Flush(out);
    }
    return pings_ >= count;
}

}  // namespace testing_support
