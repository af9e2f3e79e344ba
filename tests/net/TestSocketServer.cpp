/*
 * Runs a WebSocket server on one network thread that plays the server side of Engine.IO and
 * Socket.IO. AcceptNext wraps each TCP connection in a Session, which goes through the optional
 * TLS handshake and the WebSocket upgrade, then loops in Read, recording each frame and answering
 * it as the options say. Sessions, timers and the peer list belong to the network thread, so
 * SendToAll, DropAll and the destructor post their work there. Test threads share only the
 * received frames and the accepted count, both under one mutex.
 */
#include "net/TestSocketServer.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <deque>
#include <list>
#include <thread>
#include <utility>  // before Boost.Asio 1.74, which needs it with C++20

#include "engine/Json.h"

namespace nettest {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

}  // namespace

struct TestSocketServer::Impl : std::enable_shared_from_this<Impl> {
    Options options;
    asio::io_context io;
    asio::ssl::context tls{asio::ssl::context::tls_server};
    tcp::acceptor acceptor{io};
    std::thread thread;

    // Guards the received frames and acceptedCount, which the network thread writes and test
    // threads read; `changed` is notified after each update.
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::vector<std::string> received;
    int acceptedCount = 0;

    // Hides the stream type, so that plain and TLS sessions fit in one list.
    struct Peer {
        virtual ~Peer() = default;
        virtual void Send(std::string text) = 0;
        virtual void Drop() = 0;
    };
    // Weak, because a session is kept alive by the handlers it has pending; once the last one
    // ends, lock() gives null and the entry is skipped.
    std::list<std::weak_ptr<Peer>> peers;  // network thread only

    void Record(std::string text) {
        std::lock_guard lock(mutex);
        received.push_back(std::move(text));
        changed.notify_all();
    }

    template <class Stream>
    struct Session : Peer, std::enable_shared_from_this<Session<Stream>> {
        Session(Impl& server, websocket::stream<Stream> ws)
            : server(server), ws(std::move(ws)), pinger(server.io) {}

        // Every asynchronous step captures `self`, which holds the session until its handler has
        // run. A failed handshake starts no further step, so the session then goes away by itself.
        void Start() {
            auto self = this->shared_from_this();
            if constexpr (std::is_same_v<Stream, beast::tcp_stream>) {
                Accept();
            } else {
                ws.next_layer().async_handshake(asio::ssl::stream_base::server,
                                                [self](boost::system::error_code ec) {
                                                    if (!ec) self->Accept();
                                                });
            }
        }

        void Accept() {
            auto self = this->shared_from_this();
            ws.async_accept([self](boost::system::error_code ec) {
                if (ec) return;
                {
                    // The lock ends with this block, before anything is sent.
                    std::lock_guard lock(self->server.mutex);
                    ++self->server.acceptedCount;
                    self->server.changed.notify_all();
                }
                const Options& o = self->server.options;
                if (o.sendOpen) {
                    // The leading 0 is the Engine.IO type for "open". The first connection gets
                    // the sid "engine-1".
                    self->Send(
                        "0{\"sid\":\"engine-" + std::to_string(self->server.acceptedCount) +
                        "\",\"upgrades\":[],\"pingInterval\":" + std::to_string(o.pingIntervalMs) +
                        ",\"pingTimeout\":" + std::to_string(o.pingTimeoutMs) +
                        ",\"maxPayload\":" + std::to_string(o.maxPayload) + "}");
                }
                if (o.sendPings) self->SchedulePing();
                self->Read();
            });
        }

        void SchedulePing() {
            auto self = this->shared_from_this();
            pinger.expires_after(std::chrono::milliseconds(server.options.pingIntervalMs));
            pinger.async_wait([self](boost::system::error_code ec) {
                // Cancelling the timer reports an error here, but a wait that had already expired
                // can still arrive without one; `dropped` covers that case.
                if (ec || self->dropped) return;
                self->Send("2");
                self->SchedulePing();
            });
        }

        void Read() {
            auto self = this->shared_from_this();
            ws.async_read(buffer, [self](boost::system::error_code ec, std::size_t) {
                if (ec) {
                    self->dropped = true;
                    // A waiting ping holds the session too, so it is cancelled when reading ends;
                    // otherwise pings would go on rearming themselves.
                    self->pinger.cancel();
                    return;
                }
                std::string text = beast::buffers_to_string(self->buffer.data());
                // async_read appends to the buffer, so without this the next frame would be read
                // with the old one in front.
                self->buffer.consume(self->buffer.size());
                // Recorded before it is answered: a test that sees the reply will find the frame
                // already in Received().
                self->server.Record(text);
                self->Answer(text);
                self->Read();
            });
        }

        void Answer(const std::string& text) {
            const Options& o = server.options;
            // A Socket.IO connect to the default namespace, either bare or with a JSON payload.
            if (text == "40" || text.rfind("40{", 0) == 0) {
                if (o.answerJoin)
                    Send("40{\"sid\":\"nsp-" + std::to_string(server.acceptedCount) + "\"}");
                return;
            }
            if (text.rfind("42", 0) != 0) return;
            // "42" marks a Socket.IO event and the rest is a JSON array. For example,
            // 42["req",{"a":1}] is answered with 42["res",{"a":1}]. A frame that does not parse to
            // an array starting with a string gets no answer, though it stays recorded.
            auto event = engine::json::Parse(std::string_view(text).substr(2), "test server");
            if (!event || !event->is_array() || event->empty() || !(*event)[0].is_string()) return;
            std::string name = (*event)[0].get<std::string>();
            if (name == "req" && o.echoReq && event->size() > 1) {
                Send("42" + engine::json::Print(engine::Json::array({"res", (*event)[1]})));
            } else if (name == "ping" && o.answerPing) {
                Send("42[\"pong\"]");
            }
        }

        void Send(std::string text) override {
            if (dropped) return;
            outbox.push_back(std::move(text));
            // A stream allows one write at a time. Size 1 means nothing was in flight, so writing
            // starts here; with more queued, the running write's handler carries on. Three quick
            // sends start one write and leave two waiting.
            if (outbox.size() == 1) WriteNext();
        }

        void WriteNext() {
            auto self = this->shared_from_this();
            ws.text(true);
            // The buffer only points at the front string, so that string stays in the queue until
            // the write completes. Adding to the back of a deque does not move it.
            ws.async_write(asio::buffer(outbox.front()),
                           [self](boost::system::error_code ec, std::size_t) {
                               if (ec) return;
                               self->outbox.pop_front();
                               if (!self->outbox.empty()) self->WriteNext();
                           });
        }

        void Drop() override {
            // Set first, so that later sends do nothing. The TCP socket is then closed without a
            // WebSocket close frame, and the client sees the connection break off; pending
            // operations end with errors and release the session.
            dropped = true;
            pinger.cancel();
            boost::system::error_code ignored;
            beast::get_lowest_layer(ws).socket().shutdown(tcp::socket::shutdown_both, ignored);
            beast::get_lowest_layer(ws).socket().close(ignored);
        }

        Impl& server;
        websocket::stream<Stream> ws;
        asio::steady_timer pinger;
        beast::flat_buffer buffer;
        std::deque<std::string> outbox;
        bool dropped = false;
    };

    void AcceptNext() {
        auto self = shared_from_this();
        acceptor.async_accept([self](boost::system::error_code ec, tcp::socket socket) {
            // Closing the acceptor ends the chain here, since no further accept is started.
            if (ec) return;
            boost::system::error_code ignored;
            // Sends small frames at once instead of holding them back to be merged.
            socket.set_option(tcp::no_delay(true), ignored);
            std::shared_ptr<Peer> peer;
            if (self->options.tls) {
                auto session = std::make_shared<Session<beast::ssl_stream<beast::tcp_stream>>>(
                    *self, websocket::stream<beast::ssl_stream<beast::tcp_stream>>(
                               beast::tcp_stream(std::move(socket)), self->tls));
                session->Start();
                peer = session;
            } else {
                auto session = std::make_shared<Session<beast::tcp_stream>>(
                    *self, websocket::stream<beast::tcp_stream>(std::move(socket)));
                session->Start();
                peer = session;
            }
            self->peers.push_back(peer);
            self->AcceptNext();
        });
    }
};

TestSocketServer::TestSocketServer(Options options) : impl_(std::make_shared<Impl>()) {
    impl_->options = std::move(options);
    if (impl_->options.tls) {
        const TestCertificates& c = impl_->options.certs;
        impl_->tls.use_certificate_chain(asio::buffer(c.serverCertPem));
        impl_->tls.use_private_key(asio::buffer(c.serverKeyPem), asio::ssl::context::pem);
    }
    tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), 0);
    impl_->acceptor.open(endpoint.protocol());
    impl_->acceptor.set_option(asio::socket_base::reuse_address(true));
    impl_->acceptor.bind(endpoint);
    impl_->acceptor.listen();
    // Bound to port 0, the acceptor knows its real port only now.
    port_ = impl_->acceptor.local_endpoint().port();
    // Must be queued before the thread starts: io.run() returns as soon as it has no work left.
    impl_->AcceptNext();
    impl_->thread = std::thread([impl = impl_.get()] { impl->io.run(); });
}

TestSocketServer::~TestSocketServer() {
    // Close everything and let the pending handlers finish, so that the port is
    // free and nothing keeps the server alive.
    asio::post(impl_->io, [impl = impl_.get()] {
        boost::system::error_code ignored;
        impl->acceptor.close(ignored);
        for (auto& weak : impl->peers) {
            if (auto peer = weak.lock()) peer->Drop();
        }
        impl->peers.clear();
    });
    // io.run() returns once the last handler is done, and only then does the join complete.
    impl_->thread.join();
}

std::string TestSocketServer::Url(const std::string& host) const {
    return std::string(impl_->options.tls ? "wss://" : "ws://") + host + ":" +
           std::to_string(port_) + "/socket.io/?EIO=4&transport=websocket";
}

std::vector<std::string> TestSocketServer::Received() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->received;
}

int TestSocketServer::Count(std::string_view frame) const {
    std::lock_guard lock(impl_->mutex);
    int n = 0;
    // Compares the whole frame, so "42" does not count 42["ping"].
    for (const std::string& text : impl_->received) n += text == frame;
    return n;
}

bool TestSocketServer::WaitFor(std::string_view frame, int times,
                               std::chrono::milliseconds limit) const {
    std::unique_lock lock(impl_->mutex);
    // The condition is tested before the first wait, so frames that came in earlier count too:
    // `times` is a total since the server started, not since this call.
    return impl_->changed.wait_for(lock, limit, [&] {
        int n = 0;
        for (const std::string& text : impl_->received) n += text == frame;
        return n >= times;
    });
}

int TestSocketServer::accepted() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->acceptedCount;
}

void TestSocketServer::SendToAll(std::string text) {
    // Returns before anything is sent; the network thread does the sending, in the order the calls
    // were posted.
    asio::post(impl_->io, [impl = impl_.get(), text = std::move(text)] {
        for (auto& weak : impl->peers) {
            if (auto peer = weak.lock()) peer->Send(text);
        }
    });
}

void TestSocketServer::DropAll() {
    // Affects the connections listed when this runs on the network thread. The acceptor stays
    // open, so a client can connect again afterwards.
    asio::post(impl_->io, [impl = impl_.get()] {
        for (auto& weak : impl->peers) {
            if (auto peer = weak.lock()) peer->Drop();
        }
        impl->peers.clear();
    });
}

}  // namespace nettest
