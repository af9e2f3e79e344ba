#include "server/WebSocketSession.h"

#include <boost/asio/steady_timer.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "engine/Log.h"
#include "server/GameSession.h"

namespace server {
namespace {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace net = boost::asio;

// A connection that held at least this much gives the freed memory back to the
// system when it ends: glibc keeps freed large blocks in its arenas otherwise,
// and a crowd of slow readers would leave the process at its high-water mark.
constexpr size_t kReturnMemoryAfter = 1024 * 1024;

void ReturnFreedMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

using PlainSocket = net::ip::tcp::socket;

// The connection's socket under whichever layers it has.
PlainSocket& SocketOf(PlainSocket& socket) {
    return socket;
}
PlainSocket& SocketOf(beast::tcp_stream& stream) {
    return stream.socket();
}

template <class Lowest>
std::string PeerOf(Lowest& lowest) {
    boost::system::error_code ec;
    auto endpoint = SocketOf(lowest).remote_endpoint(ec);
    return ec ? "unknown" : endpoint.address().to_string() + ":" + std::to_string(endpoint.port());
}

template <class Stream>
class WebSocketSession : public SessionLink,
                         public std::enable_shared_from_this<WebSocketSession<Stream>> {
  public:
    WebSocketSession(Stream&& stream, ServerCore& core, ConnectionSlot slot)
        : ws_(std::move(stream)),
          core_(core),
          slot_(std::move(slot)),
          game_(core.Services(), PeerOf(beast::get_lowest_layer(ws_))),
          timer_(ws_.get_executor()) {}

    ~WebSocketSession() override {
        queue_.clear();
        std::string().swap(sending_);
        if (joined_) core_.writes.Leave(account_);
        if (mostHeld_ >= kReturnMemoryAfter) ReturnFreedMemory();
    }

    void Run(HttpRequest request) {
        websocket::stream_base::timeout timeouts{};
        timeouts.handshake_timeout = std::chrono::seconds(30);
        timeouts.idle_timeout = websocket::stream_base::none();  // the heartbeat watches the peer
        timeouts.keep_alive_pings = false;
        ws_.set_option(timeouts);
        ws_.read_message_max(core_.options.maxPayload);
        ws_.auto_fragment(false);
        ws_.text(true);
        ws_.async_accept(request, beast::bind_front_handler(&WebSocketSession::OnAccept,
                                                            this->shared_from_this()));
    }

    // Envelopes keep the order in which they were delivered, from whichever
    // thread: they wait in one inbox, drained on the session's executor. (One
    // handler posted per envelope would not do: a post from the executor's own
    // thread may run after a later post from another thread, so a stroke's relay
    // could reach its own striker after the point it led to.)
    void Deliver(engine::Json envelope) override {
        bool post = false;
        {
            std::lock_guard lock(inboxMutex_);
            inbox_.push_back(std::move(envelope));
            post = !drainPosted_;
            drainPosted_ = true;
        }
        if (post)
            net::post(ws_.get_executor(),
                      [self = this->shared_from_this()] { self->DrainInbox(); });
    }

    void Shutdown(std::string reason) override {
        net::post(ws_.get_executor(),
                  [self = this->shared_from_this(), reason = std::move(reason)] {
                      protocol::ProtocolOutput out;
                      self->game_.Disconnect(reason, out);
                      self->Flush(out);
                  });
    }

    void Cut(std::string reason) override {
        net::post(ws_.get_executor(),
                  [self = this->shared_from_this(), reason = std::move(reason)] {
                      if (self->ended_) return;
                      self->closing_ = true;
                      self->closeReason_ = reason;
                      self->End("");  // no close frame: the socket just closes
                  });
    }

  private:
    void DrainInbox() {
        std::vector<engine::Json> batch;
        {
            std::lock_guard lock(inboxMutex_);
            batch.swap(inbox_);
            drainPosted_ = false;
        }
        protocol::ProtocolOutput out;
        for (const engine::Json& envelope : batch) game_.Push(envelope, out);
        Flush(out);
    }

    void OnAccept(beast::error_code ec) {
        if (ec) {
            engine::log::Warning("websocket handshake with " + game_.peer() +
                                 " failed: " + ec.message());
            return;
        }
        // From here the handshake timeout bounds only the closing handshake: a
        // peer that never answers our close frame is cut off after it.
        websocket::stream_base::timeout timeouts{};
        timeouts.handshake_timeout = std::chrono::seconds(5);
        timeouts.idle_timeout = websocket::stream_base::none();
        timeouts.keep_alive_pings = false;
        ws_.set_option(timeouts);
        // The budget may close this session from another connection's thread.
        core_.writes.Join(account_, [weak = this->weak_from_this(), on = ws_.get_executor()] {
            net::post(on, [weak] {
                if (auto self = weak.lock())
                    self->CloseSlowReader("server write memory full, this client holds the most");
            });
        });
        joined_ = true;
        core_.hub.Add(game_.id(), this->weak_from_this());
        registered_ = true;
        engine::log::Info("session " + game_.id() + " opened from " + game_.peer());
        protocol::ProtocolOutput out;
        game_.Start(protocol::Clock::now(), out);
        Flush(out);
        Read();
    }

    void Read() {
        ws_.async_read(buffer_, beast::bind_front_handler(&WebSocketSession::OnRead,
                                                          this->shared_from_this()));
    }

    void OnRead(beast::error_code ec, size_t) {
        if (ec) {
            if (ec == websocket::error::message_too_big)
                engine::log::Warning("session " + game_.id() + ": frame above the maximum, closed");
            End(ec == websocket::error::closed || ec == net::error::operation_aborted
                    ? ""
                    : ec.message());
            return;
        }
        // One output serves every read: its vectors keep their room from frame to frame.
        protocol::ProtocolOutput& out = readOut_;
        out.Clear();
        if (!ws_.got_text()) {
            engine::log::Warning("session " + game_.id() + ": binary frame refused");
            buffer_.consume(buffer_.size());
            game_.Disconnect("binary frame", out);
            closeCode_ = websocket::close_code::unknown_data;
        } else {
            // A flat buffer holds the message in one piece: it is read where it lies.
            auto data = buffer_.data();
            std::string_view text(static_cast<const char*>(data.data()), data.size());
            game_.OnFrame(text, protocol::Clock::now(), out);
            buffer_.consume(buffer_.size());
        }
        Flush(out);
        if (!closing_) Read();
    }

    // Queues what the session sent. After the close decision nothing more is queued.
    void Flush(protocol::ProtocolOutput& out) {
        if (ended_) return;
        for (auto& frame : out.frames) {
            if (closing_) break;
            switch (core_.writes.Admit(account_, frame.size())) {
                case WriteBudget::Admission::Admitted:
                    held_ += frame.size();
                    mostHeld_ = std::max(mostHeld_, held_);
                    queue_.push_back(std::move(frame));
                    break;
                case WriteBudget::Admission::OverOwnBound:
                    CloseSlowReader("client reads too slowly");
                    break;
                case WriteBudget::Admission::ClosedForTotal:
                    CloseSlowReader("server write memory full, this client holds the most");
                    break;
            }
        }
        if (out.close && !closing_) {
            closing_ = true;
            closeReason_ = out.closeReason;
        }
        Schedule();
        Write();
    }

    // Drops what waits for a client that does not keep up. The frame being
    // written stays alive until its write ends. With a write under way the
    // client is behind it, and a close frame would only wait behind that write:
    // the connection is cut, which ends the write. Otherwise it gets a close frame.
    void CloseSlowReader(const std::string& why) {
        if (ended_ || tooSlow_) return;
        tooSlow_ = true;
        engine::log::Warning("session " + game_.id() + ": " + why + ", closed");
        closing_ = true;
        closeReason_ = why;
        closeCode_ = websocket::close_code::policy_error;
        DropQueued();
        if (writing_) {
            beast::error_code ignored;
            SocketOf(beast::get_lowest_layer(ws_)).close(ignored);
        } else {
            Write();
        }
    }

    void DropQueued() {
        size_t bytes = 0;
        for (const auto& frame : queue_) bytes += frame.size();
        queue_.clear();
        Release(bytes);
    }

    void Release(size_t bytes) {
        held_ -= bytes;
        core_.writes.Release(account_, bytes);
    }

    void Write() {
        if (writing_ || ended_) return;
        if (!queue_.empty()) {
            writing_ = true;
            sending_ = std::move(queue_.front());
            queue_.pop_front();
            ws_.async_write(
                net::buffer(sending_),
                beast::bind_front_handler(&WebSocketSession::OnWrite, this->shared_from_this()));
        } else if (closing_ && !closeSent_) {
            closeSent_ = true;
            timer_.cancel();
            ws_.async_close(
                websocket::close_reason(closeCode_),
                [self = this->shared_from_this()](beast::error_code) { self->End(""); });
        }
    }

    void OnWrite(beast::error_code ec, size_t) {
        writing_ = false;
        Release(sending_.size());
        std::string().swap(sending_);
        if (ec) {
            End(ec.message());
            return;
        }
        Write();
    }

    // Arms the timer for the session's next timed step, when it moved.
    void Schedule() {
        if (closing_ || ended_) return;
        protocol::TimePoint next = game_.NextDeadline();
        if (next == scheduled_) return;
        scheduled_ = next;
        if (next == protocol::TimePoint::max()) {
            timer_.cancel();
            return;
        }
        timer_.expires_at(next);
        timer_.async_wait([self = this->shared_from_this(), next](beast::error_code ec) {
            if (ec || self->scheduled_ != next) return;
            self->scheduled_ = {};
            protocol::ProtocolOutput out;
            self->game_.OnTick(protocol::Clock::now(), out);
            self->Flush(out);
        });
    }

    void End(const std::string& error) {
        if (ended_) return;
        ended_ = true;
        timer_.cancel();
        DropQueued();
        if (!registered_) return;
        core_.hub.Remove(game_.id());
        std::string why = !closeReason_.empty() ? closeReason_
                          : error.empty()       ? "closed by the client"
                                                : error;
        engine::log::Info("session " + game_.id() + " closed (" + why + ")");
        if (!closeSent_) {
            beast::error_code ignored;
            SocketOf(beast::get_lowest_layer(ws_)).close(ignored);
        }
    }

    websocket::stream<Stream> ws_;
    ServerCore& core_;
    ConnectionSlot slot_;
    GameSession game_;
    net::steady_timer timer_;
    beast::flat_buffer buffer_;
    protocol::ProtocolOutput readOut_;  // what the frame being read gives (OnRead only)
    WriteBudget::Account account_;
    std::deque<std::string> queue_;  // admitted by the budget, not yet written
    std::mutex inboxMutex_;
    std::vector<engine::Json> inbox_;  // delivered, not yet sealed (any thread)
    bool drainPosted_ = false;
    std::string sending_;  // the frame being written
    size_t held_ = 0;      // bytes of queue_ and sending_
    size_t mostHeld_ = 0;
    protocol::TimePoint scheduled_{};
    websocket::close_code closeCode_ = websocket::close_code::normal;
    std::string closeReason_;
    bool joined_ = false;
    bool registered_ = false;
    bool writing_ = false;
    bool closing_ = false;
    bool closeSent_ = false;
    bool tooSlow_ = false;
    bool ended_ = false;
};

}  // namespace

// A plain connection speaks WebSocket on the bare socket: the HTTP stream's
// timeouts are done with once the upgrade is read (the WebSocket stream keeps
// its own), and every read and write of a message skips that layer.
void StartWebSocketSession(beast::tcp_stream&& stream, HttpRequest request, ServerCore& core,
                           ConnectionSlot slot) {
    std::make_shared<WebSocketSession<PlainSocket>>(stream.release_socket(), core, std::move(slot))
        ->Run(std::move(request));
}

void StartWebSocketSession(beast::ssl_stream<beast::tcp_stream>&& stream, HttpRequest request,
                           ServerCore& core, ConnectionSlot slot) {
    std::make_shared<WebSocketSession<beast::ssl_stream<beast::tcp_stream>>>(std::move(stream),
                                                                             core, std::move(slot))
        ->Run(std::move(request));
}

}  // namespace server
