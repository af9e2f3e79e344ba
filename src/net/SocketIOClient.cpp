/*
 * Runs one socket.io connection at a time, split between two threads that hand each other work by
 * posting it. Calls on the main thread check the Hub's phase and post to the io_context, where the
 * Network's current Connection feeds its protocol state machine. What that machine produces
 * collects in `out`, and Apply sends it, reports it and rearms the timer. Results return through
 * Queue to Hub::Deliver on the main thread. A new address needs SetAddress, SetUpWS and Connect in
 * that order, and a further Connect has an effect only once "close" has been delivered.
 */
#include "net/SocketIOClient.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>

#include "engine/Log.h"
#include "net/ClientTls.h"
#include "net/WebSocketLink.h"
#include "protocol/ClientProtocol.h"
#include "protocol/Frame.h"

namespace net {
namespace {

namespace asio = boost::asio;

}  // namespace

// ---- main thread ------------------------------------------------------------

struct SocketIOClient::Hub {
    Poster post;
    std::map<std::string, Handler> handlers;
    Phase phase = Phase::Idle;
    std::string sid;

    // Runs on the main thread: keeps the phase, then calls the event's handler.
    void Deliver(const std::string& event, const engine::Json& argument,
                 const std::string& sidText) {
        // The phase changes before the handler runs, so an "open" handler may Emit at once and a
        // "close" handler may Connect again. An "error" leaves the phase alone; the "close" after
        // it sets Idle.
        if (event == "open") {
            phase = Phase::Open;
            sid = sidText;
        } else if (event == "close") {
            phase = Phase::Idle;
        }
        auto found = handlers.find(event);
        if (found == handlers.end()) return;
        Handler handler = found->second;  // a handler may replace itself
        handler(argument);
    }
};

namespace {

// Queues one event for the main thread; dropped if the client is gone by then.
void Queue(const std::weak_ptr<SocketIOClient::Hub>& weak, const SocketIOClient::Poster& post,
           std::string event, engine::Json argument, std::string sid = {}) {
    post([weak, event = std::move(event), argument = std::move(argument), sid = std::move(sid)] {
        if (auto hub = weak.lock()) hub->Deliver(event, argument, sid);
    });
}

}  // namespace

// ---- network thread ---------------------------------------------------------

namespace {

// One connection attempt: the WebSocket link and the protocol state machine.
struct Connection {
    Connection(asio::io_context& io, std::weak_ptr<SocketIOClient::Hub> hub,
               SocketIOClient::Poster post, std::shared_ptr<asio::ssl::context> tls,
               protocol::ProtocolOptions options)
        : timer(io),
          hub(std::move(hub)),
          post(std::move(post)),
          tls(std::move(tls)),
          protocol(options) {}

    // Sends what the protocol produced, delivers its events, ends the link when told.
    void Apply(const std::shared_ptr<Connection>& self) {
        for (std::string& frame : out.frames) link->Send(std::move(frame));
        // Reported ahead of out.events, so the main thread is already in Open when events from the
        // same batch arrive.
        if (out.joined) {
            engine::log::Info("socket: connected, session " + protocol.sid());
            Queue(hub, post, "open", engine::Json(), protocol.sid());
        }
        for (protocol::ReceivedEvent& event : out.events) {
            Queue(hub, post, event.name, std::move(event.argument));
        }
        if (out.close) {
            // A session that never joined failed; one that had joined just ended.
            bool error = !wasJoined && !closedByUs;
            if (out.frames.empty()) {
                link->Abort(error, out.closeReason);
            } else {
                link->Close();  // after the frames are written
            }
        }
        wasJoined = wasJoined || out.joined;
        out.Clear();
        Arm(self);
    }

    // Keeps the timer on the protocol's next deadline.
    void Arm(const std::shared_ptr<Connection>& self) {
        protocol::TimePoint deadline = protocol.NextDeadline();
        // An unchanged deadline keeps the wait already pending. For a new one, expires_at cancels
        // that wait, and its handler returns on the error code.
        if (deadline == armed) return;
        armed = deadline;
        if (deadline == protocol::TimePoint::max()) {
            timer.cancel();
            return;
        }
        timer.expires_at(deadline);
        std::weak_ptr<Connection> weak = self;
        timer.async_wait([weak](boost::system::error_code ec) {
            auto c = weak.lock();
            if (ec || !c) return;
            // This wait is used up, so its mark is cleared; otherwise Arm would take a repeated
            // deadline for one still pending and set no timer.
            c->armed = {};
            c->protocol.OnTick(protocol::Clock::now(), c->out);
            c->Apply(c);
        });
    }

    asio::steady_timer timer;
    std::weak_ptr<SocketIOClient::Hub> hub;
    SocketIOClient::Poster post;
    std::shared_ptr<asio::ssl::context> tls;
    std::shared_ptr<WebSocketLink> link;
    protocol::ClientProtocol protocol;
    protocol::ProtocolOutput out;
    protocol::TimePoint armed{};
    bool wasJoined = false;
    // Set by Close, so that ending an attempt before it has joined does not count as an error.
    bool closedByUs = false;
};

}  // namespace

struct SocketIOClient::Network {
    asio::io_context io;
    // Without this guard io.run() would return as soon as no connection had work pending, and the
    // network thread would end.
    asio::executor_work_guard<asio::io_context::executor_type> work{io.get_executor()};
    std::shared_ptr<Connection> connection;  // the current attempt, network thread only

    void Start(std::weak_ptr<Hub> hub, Poster post, std::shared_ptr<asio::ssl::context> tls,
               WebSocketAddress address, const SocketClientOptions& options) {
        protocol::ProtocolOptions protocolOptions;
        // Converted to whole milliseconds: 10.0 gives 10000 and 2.5 gives 2500; anything finer is
        // cut off.
        protocolOptions.connectTimeout =
            protocol::Millis(static_cast<long long>(options.connectSeconds * 1000));
        protocolOptions.maxPayload = options.maxPayload;
        auto c = std::make_shared<Connection>(io, hub, post, std::move(tls), protocolOptions);
        connection = c;
        // The Connection owns the link and the link is given these callbacks, so they hold a weak
        // pointer; a shared one could form a cycle that keeps both alive.
        std::weak_ptr<Connection> weak = c;
        LinkCallbacks callbacks;
        callbacks.onOpen = [weak] {
            if (auto c = weak.lock()) {
                c->protocol.Begin(protocol::Clock::now());
                c->Apply(c);
            }
        };
        callbacks.onText = [weak](std::string text) {
            if (auto c = weak.lock()) {
                c->protocol.OnFrame(text, protocol::Clock::now(), c->out);
                c->Apply(c);
            }
        };
        // The hub and the poster are captured apart from the Connection, so "close" is still
        // reported, and the main thread returns to Idle, even if the Connection is already gone.
        callbacks.onClosed = [this, weak, hub, post](bool error, std::string reason) {
            auto c = weak.lock();
            if (c) c->timer.cancel();
            // A late callback from an earlier attempt must not drop a newer connection.
            if (c && connection == c) connection.reset();
            if (error) {
                engine::log::Error("socket: " + reason);
                Queue(hub, post, "error", engine::Json(reason));
            } else {
                engine::log::Info("socket: connection closed (" + reason + ")");
            }
            Queue(hub, post, "close", engine::Json(reason));
        };
        c->link = WebSocketLink::Start(io, c->tls.get(), address, std::move(callbacks),
                                       options.connectSeconds);
        // Frames between the protocol's limit and this one are dropped by the
        // protocol; longer ones end the link before they fill memory.
        c->link->SetMaxFrame(2 * options.maxPayload);
    }
};

// ---- the client -------------------------------------------------------------

SocketIOClient::SocketIOClient(SocketClientOptions options, Poster post)
    : options_(std::move(options)), hub_(std::make_shared<Hub>()) {
    hub_->post = std::move(post);
    network_ = std::make_shared<Network>();
    thread_ = std::thread([network = network_.get()] {
        // An exception thrown by a handler leaves run() but not the queue, so run() is called
        // again for the remaining work. It returns normally only after stop().
        for (;;) {
            try {
                network->io.run();
                return;
            } catch (const std::exception& e) {
                engine::log::Error(std::string("socket: network thread: ") + e.what());
            }
        }
    });
}

// The order matters: stop() abandons work that has not run yet, so an open connection gets no
// goodbye, and Network is released only after the thread that uses it through a plain pointer has
// ended.
SocketIOClient::~SocketIOClient() {
    hub_.reset();  // nothing queued reaches a handler any more
    network_->io.stop();
    thread_.join();
    network_.reset();
}

void SocketIOClient::SetAddress(std::string url) {
    url_ = std::move(url);
    // The parsed address belongs to the old url; until SetUpWS runs again, Connect reports an
    // error instead of using it.
    address_.reset();
}

void SocketIOClient::SetUpWS() {
    std::string error;
    address_ = ParseWebSocketAddress(url_, &error);
    if (!address_) {
        engine::log::Error("socket: \"" + url_ + "\" is not a WebSocket address: " + error);
        return;
    }
    if (!address_->secure && !(options_.allowPlainLoopback && IsLoopbackHost(address_->host))) {
        engine::log::Error("socket: plain ws:// refused for \"" + url_ +
                           "\": only wss is used, except to this machine when allowed");
        address_.reset();
        return;
    }
    // A running connection holds its own reference, so replacing the context here affects only
    // later attempts.
    tls_ = address_->secure
               ? std::shared_ptr<boost::asio::ssl::context>(MakeClientTls(options_.extraCaFile))
               : nullptr;
}

void SocketIOClient::Connect() {
    if (hub_->phase != Phase::Idle) return;  // one connection at a time
    // Set here rather than on the network thread, so a second Connect in the same frame is already
    // refused.
    hub_->phase = Phase::Connecting;
    if (!address_) {
        engine::log::Error("socket: cannot connect, no usable address (\"" + url_ + "\")");
        // Queued rather than called directly, so the handlers run after Connect has returned; the
        // "close" then brings the phase back to Idle.
        Report("error", engine::Json("no usable address"));
        Report("close", engine::Json("no usable address"));
        return;
    }
    asio::post(network_->io,
               [network = network_.get(), hub = std::weak_ptr<Hub>(hub_), post = hub_->post,
                tls = tls_, address = *address_,
                options = options_] { network->Start(hub, post, tls, address, options); });
}

void SocketIOClient::Close() {
    // Close itself never changes the phase; until "close" is delivered, a Connect made right after
    // it does nothing.
    if (hub_->phase == Phase::Idle) return;
    asio::post(network_->io, [network = network_.get()] {
        auto c = network->connection;
        if (!c) return;
        auto state = c->protocol.state();
        if (state == protocol::ClientProtocol::State::Closed) return;  // already ending
        // Leave the namespace, then close the Engine.IO session and the link.
        c->closedByUs = true;
        c->protocol.Disconnect(c->out);
        if (state != protocol::ClientProtocol::State::Created) {
            c->out.frames.push_back(protocol::CloseFrame());
        }
        c->Apply(c);
    });
}

void SocketIOClient::On(const std::string& event, Handler handler) {
    hub_->handlers[event] = std::move(handler);
}

void SocketIOClient::Emit(const std::string& event, const engine::Json& argument) {
    if (hub_->phase != Phase::Open) {
        engine::log::Warning("socket: \"" + event + "\" not sent, not connected (dropped)");
        return;
    }
    // The phase checked above can lag behind the network thread, so the connection may have ended
    // by the time this runs.
    asio::post(network_->io, [network = network_.get(), event, argument] {
        auto c = network->connection;
        if (!c) {
            engine::log::Warning("socket: \"" + event +
                                 "\" not sent, the connection ended (dropped)");
            return;
        }
        c->protocol.Emit(event, argument, c->out);
        c->Apply(c);
    });
}

// The id outlasts a "close": it changes only with the next "open" or with ClearSid, so phase() is
// what tells whether a connection is up.
std::string SocketIOClient::Sid() const {
    return hub_->sid;
}

void SocketIOClient::ClearSid() {
    hub_->sid.clear();
}

SocketIOClient::Phase SocketIOClient::phase() const {
    return hub_->phase;
}

void SocketIOClient::Report(const std::string& event, const engine::Json& argument) {
    Queue(hub_, hub_->post, event, argument);
}

}  // namespace net
