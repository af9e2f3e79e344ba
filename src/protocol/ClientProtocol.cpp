/*
 * Drives one client connection as a state machine that neither reads a clock nor touches a socket:
 * callers pass in the time, and frames to send, received events and the close request go into
 * ProtocolOutput. Begin must come first, because frames and ticks are ignored while the state is
 * Created. The server's open packet and then its namespace answer lead to Joined, the one state in
 * which events pass either way. Closed is final. After each call that may move a deadline,
 * NextDeadline tells when OnTick has work to do.
 */
#include "protocol/ClientProtocol.h"

#include <algorithm>

#include "engine/Log.h"
#include "protocol/Frame.h"

namespace protocol {
namespace {

// The match is exact and case-sensitive: "open" is reserved, "Open" is not.
bool IsReservedEventName(std::string_view name) {
    for (std::string_view reserved :
         {"open", "close", "error", "connect", "connect_error", "disconnect", "disconnecting",
          "newListener", "removeListener"})
        if (name == reserved) return true;
    return false;
}

}  // namespace

ClientProtocol::ClientProtocol(ProtocolOptions options, engine::Json auth)
    : options_(options), auth_(std::move(auth)) {}

// Works once, from Created. The deadline set here covers both the open packet and the namespace
// answer; OnOpen does not extend it.
void ClientProtocol::Begin(TimePoint now) {
    if (state_ != State::Created) return;
    state_ = State::AwaitingOpen;
    connectDeadline_ = now + options_.connectTimeout;
}

// The first reason wins: once Closed, a later call leaves the output untouched, so one connection
// asks for closing at most once.
void ClientProtocol::CloseWith(std::string reason, ProtocolOutput& out) {
    if (state_ == State::Closed) return;
    state_ = State::Closed;
    out.close = true;
    out.closeReason = std::move(reason);
}

void ClientProtocol::OnOpen(std::string_view payload, TimePoint now, ProtocolOutput& out) {
    std::optional<OpenHandshake> open = ParseOpenPayload(payload);
    if (!open) {
        engine::log::Warning("socket: the server's handshake is not valid");
        CloseWith("bad handshake", out);
        return;
    }
    handshake_ = std::move(*open);
    state_ = State::AwaitingJoin;
    // The first ping is awaited from this moment: an interval of 25000 and a timeout of 20000 give
    // the server 45 seconds.
    pingDeadline_ = now + Millis(handshake_.pingInterval + handshake_.pingTimeout);
    // Auth that is not a JSON object, such as the default null, is left out and the connect frame
    // goes bare.
    out.frames.push_back(ConnectFrame(auth_.is_object() ? &auth_ : nullptr));
}

void ClientProtocol::OnFrame(std::string_view text, TimePoint now, ProtocolOutput& out) {
    if (state_ == State::Closed || state_ == State::Created) return;
    FrameResult decoded = DecodeFrame(text, options_.maxPayload);
    // A refused frame changes neither the state nor a deadline.
    if (!decoded.frame) {
        engine::log::Warning("socket: frame dropped (" + decoded.error + ")");
        return;
    }
    const Frame& frame = *decoded.frame;
    // Until the handshake is stored there are no heartbeat times to apply, so even a ping is
    // dropped here.
    if (state_ == State::AwaitingOpen) {
        if (frame.engine == EngineType::Open) {
            OnOpen(frame.enginePayload, now, out);
        } else {
            engine::log::Warning("socket: frame before the handshake dropped");
        }
        return;
    }
    switch (frame.engine) {
        case EngineType::Ping:
            // Only a ping renews this deadline; events and other traffic do not. The pong carries
            // the ping's payload back.
            pingDeadline_ = now + Millis(handshake_.pingInterval + handshake_.pingTimeout);
            out.frames.push_back(PongFrame(frame.enginePayload));
            return;
        case EngineType::Close:
            CloseWith("server closed the transport", out);
            return;
        case EngineType::Message:
            break;
        default:
            return;  // pong, noop, a second open: nothing to do
    }
    const SocketPacket& packet = *frame.socket;
    // Only the root namespace is used, so a disconnect or error for another one cannot close this
    // connection.
    if (packet.nsp != "/") return;
    switch (packet.type) {
        case SocketType::Connect:
            // A repeated answer once Joined is ignored, so the sid is not replaced and the join is
            // not reported twice.
            if (state_ == State::AwaitingJoin) {
                const engine::Json* sid = nullptr;
                if (packet.data && packet.data->contains("sid")) sid = &(*packet.data)["sid"];
                // The state stays AwaitingJoin, so a later valid answer can still join before a
                // deadline passes.
                if (!sid || !sid->is_string()) {
                    engine::log::Warning("socket: namespace answer without sid dropped");
                    return;
                }
                sid_ = sid->get<std::string>();
                state_ = State::Joined;
                out.joined = true;
            }
            return;
        case SocketType::ConnectError: {
            std::string message =
                packet.data->is_string()
                    ? packet.data->get<std::string>()
                    : engine::json::ReadText(*packet.data, "message").value_or("");
            CloseWith("connect error: " + message, out);
            return;
        }
        case SocketType::Event:
            if (state_ != State::Joined) {
                engine::log::Warning("socket: event before the namespace answer dropped");
                return;
            }
            // The session's own events carry these names: a server cannot send them.
            if (IsReservedEventName(EventName(packet))) {
                engine::log::Warning("socket: a server event named \"" + EventName(packet) +
                                     "\" dropped");
                return;
            }
            out.events.push_back(
                ReceivedEvent{EventName(packet), FirstArgument(packet), packet.ackId});
            return;
        case SocketType::Disconnect:
            CloseWith("server left the namespace", out);
            return;
        default:
            return;
    }
}

void ClientProtocol::OnTick(TimePoint now, ProtocolOutput& out) {
    if (state_ == State::Closed || state_ == State::Created) return;
    // Reaching the deadline exactly counts as expired, so a tick at the time NextDeadline returned
    // does close.
    if ((state_ == State::AwaitingOpen || state_ == State::AwaitingJoin) &&
        now >= connectDeadline_) {
        CloseWith("handshake timed out", out);
        return;
    }
    // In AwaitingOpen the ping deadline still has its default value and must not be compared.
    if (state_ != State::AwaitingOpen && now >= pingDeadline_) CloseWith("ping timeout", out);
}

// While joining, the earlier of the two deadlines counts. TimePoint::max() means that nothing is
// pending.
TimePoint ClientProtocol::NextDeadline() const {
    switch (state_) {
        case State::AwaitingOpen:
            return connectDeadline_;
        case State::AwaitingJoin:
            return std::min(connectDeadline_, pingDeadline_);
        case State::Joined:
            return pingDeadline_;
        default:
            return TimePoint::max();
    }
}

bool ClientProtocol::Emit(std::string_view name, const engine::Json& argument, ProtocolOutput& out,
                          bool dropNull) const {
    if (state_ != State::Joined) {
        engine::log::Warning("socket: \"" + std::string(name) + "\" dropped, not connected");
        return false;
    }
    std::string frame = EventFrame(name, argument, dropNull);
    // The limit applies to the whole encoded frame, type characters included. With a maxPayload of
    // 1000000, a frame of exactly that size is sent and one byte more is dropped.
    if (frame.size() > static_cast<size_t>(handshake_.maxPayload)) {
        engine::log::Warning("socket: \"" + std::string(name) +
                             "\" dropped, longer than the server accepts");
        return false;
    }
    out.frames.push_back(std::move(frame));
    return true;
}

void ClientProtocol::Disconnect(ProtocolOutput& out) {
    // The leave frame is added before CloseWith changes the state, since the test needs Joined.
    if (state_ == State::Joined) out.frames.push_back(DisconnectFrame());
    CloseWith("client disconnect", out);
}

}  // namespace protocol
