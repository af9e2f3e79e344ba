#include "server/WebSocketSession.h"

#include <boost/asio/steady_timer.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <deque>
#include <memory>

#include "engine/Log.h"
#include "server/GameSession.h"

namespace server {
namespace {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace net = boost::asio;

std::string PeerOf(const beast::tcp_stream& stream) {
    boost::system::error_code ec;
    auto endpoint = stream.socket().remote_endpoint(ec);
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

    void Deliver(engine::Json envelope) override {
        net::post(ws_.get_executor(),
                  [self = this->shared_from_this(), envelope = std::move(envelope)] {
                      protocol::ProtocolOutput out;
                      self->game_.Push(envelope, out);
                      self->Flush(out);
                  });
    }

    void Shutdown(std::string reason) override {
        net::post(ws_.get_executor(),
                  [self = this->shared_from_this(), reason = std::move(reason)] {
                      protocol::ProtocolOutput out;
                      self->game_.Disconnect(reason, out);
                      self->Flush(out);
                  });
    }

  private:
    // Frames waiting to be written, in bytes, before the session is judged too slow.
    static constexpr size_t kMostQueued = 16 * 1024 * 1024;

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
        protocol::ProtocolOutput out;
        if (!ws_.got_text()) {
            engine::log::Warning("session " + game_.id() + ": binary frame refused");
            buffer_.consume(buffer_.size());
            game_.Disconnect("binary frame", out);
            closeCode_ = websocket::close_code::unknown_data;
        } else {
            std::string text = beast::buffers_to_string(buffer_.data());
            buffer_.consume(buffer_.size());
            game_.OnFrame(text, protocol::Clock::now(), out);
        }
        Flush(out);
        if (!closing_) Read();
    }

    void Flush(protocol::ProtocolOutput& out) {
        if (ended_) return;
        for (auto& frame : out.frames) {
            if (closing_) break;
            queuedBytes_ += frame.size();
            queue_.push_back(std::move(frame));
        }
        if (queuedBytes_ > kMostQueued && !closing_) {
            engine::log::Warning("session " + game_.id() + ": client reads too slowly, closed");
            closing_ = true;
            queue_.clear();
            queuedBytes_ = 0;
            closeCode_ = websocket::close_code::policy_error;
        }
        if (out.close && !closing_) {
            closing_ = true;
            closeReason_ = out.closeReason;
        }
        Schedule();
        Write();
    }

    void Write() {
        if (writing_ || ended_) return;
        if (!queue_.empty()) {
            writing_ = true;
            ws_.async_write(
                net::buffer(queue_.front()),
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
        if (ec) {
            End(ec.message());
            return;
        }
        queuedBytes_ -= queue_.front().size();
        queue_.pop_front();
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
        if (!registered_) return;
        core_.hub.Remove(game_.id());
        std::string why = !closeReason_.empty() ? closeReason_
                          : error.empty()       ? "closed by the client"
                                                : error;
        engine::log::Info("session " + game_.id() + " closed (" + why + ")");
        if (!closeSent_) {
            beast::error_code ignored;
            beast::get_lowest_layer(ws_).socket().close(ignored);
        }
    }

    websocket::stream<Stream> ws_;
    ServerCore& core_;
    ConnectionSlot slot_;
    GameSession game_;
    net::steady_timer timer_;
    beast::flat_buffer buffer_;
    std::deque<std::string> queue_;
    size_t queuedBytes_ = 0;
    protocol::TimePoint scheduled_{};
    websocket::close_code closeCode_ = websocket::close_code::normal;
    std::string closeReason_;
    bool registered_ = false;
    bool writing_ = false;
    bool closing_ = false;
    bool closeSent_ = false;
    bool ended_ = false;
};

}  // namespace

void StartWebSocketSession(beast::tcp_stream&& stream, HttpRequest request, ServerCore& core,
                           ConnectionSlot slot) {
    std::make_shared<WebSocketSession<beast::tcp_stream>>(std::move(stream), core, std::move(slot))
        ->Run(std::move(request));
}

void StartWebSocketSession(beast::ssl_stream<beast::tcp_stream>&& stream, HttpRequest request,
                           ServerCore& core, ConnectionSlot slot) {
    std::make_shared<WebSocketSession<beast::ssl_stream<beast::tcp_stream>>>(std::move(stream),
                                                                             core, std::move(slot))
        ->Run(std::move(request));
}

}  // namespace server
