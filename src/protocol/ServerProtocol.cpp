#include "protocol/ServerProtocol.h"

#include <openssl/rand.h>

#include <algorithm>
#include <optional>
#include <random>

#include "engine/Log.h"
#include "protocol/Frame.h"

namespace protocol {
namespace {

bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsBase64(char c) {
    return IsLetter(c) || (c >= '0' && c <= '9') || c == '+' || c == '/' || c == '=';
}

// The frame nearly every message of a session comes in: an event whose one
// argument is {"data": Base64}, with no ack id (42["req",{"data":"..."}]). It
// is read by hand, without the JSON parser, when it has exactly this form:
// a name of letters, then Base64, which are printed the same in any JSON.
// The event is then the one the parser would give; any other frame, or any
// other spelling of this one, takes the full decoder.
std::optional<ReceivedEvent> DataEvent(std::string_view text) {
    constexpr std::string_view kHead = "42[\"";
    constexpr std::string_view kMiddle = "\",{\"data\":\"";
    constexpr std::string_view kTail = "\"}]";
    if (!text.starts_with(kHead) || !text.ends_with(kTail)) return std::nullopt;
    size_t nameEnd = kHead.size();
    while (nameEnd < text.size() && IsLetter(text[nameEnd])) ++nameEnd;
    if (nameEnd == kHead.size() || text.substr(nameEnd, kMiddle.size()) != kMiddle)
        return std::nullopt;
    size_t dataStart = nameEnd + kMiddle.size();
    if (dataStart + kTail.size() > text.size()) return std::nullopt;
    std::string_view data = text.substr(dataStart, text.size() - kTail.size() - dataStart);
    for (char c : data)
        if (!IsBase64(c)) return std::nullopt;
    engine::Json argument = engine::Json::object();
    argument["data"] = std::string(data);
    return ReceivedEvent{std::string(text.substr(kHead.size(), nameEnd - kHead.size())),
                         std::move(argument), std::nullopt};
}

}  // namespace

ServerProtocol::ServerProtocol(std::string engineSid, std::string socketSid,
                               ProtocolOptions options)
    : engineSid_(std::move(engineSid)), socketSid_(std::move(socketSid)), options_(options) {}

std::string ServerProtocol::NewSid() {
    static constexpr char kChars[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    unsigned char bytes[20];
    if (RAND_bytes(bytes, sizeof bytes) != 1) {
        // Ids only need to be unique and hard to guess; fall back to the system source.
        std::random_device device;
        for (auto& b : bytes) b = static_cast<unsigned char>(device());
    }
    std::string sid;
    for (unsigned char b : bytes) sid += kChars[b & 63];
    return sid;
}

void ServerProtocol::Start(TimePoint now, ProtocolOutput& out) {
    if (state_ != State::Created) return;
    OpenHandshake open;
    open.sid = engineSid_;
    open.pingInterval = options_.pingInterval.count();
    open.pingTimeout = options_.pingTimeout.count();
    open.maxPayload = static_cast<std::int64_t>(options_.maxPayload);
    out.frames.push_back(OpenFrame(open));
    state_ = State::AwaitingJoin;
    joinDeadline_ = now + options_.connectTimeout;
    nextPing_ = now + options_.pingInterval;
}

void ServerProtocol::CloseWith(std::string reason, ProtocolOutput& out) {
    if (state_ == State::Closed) return;
    state_ = State::Closed;
    out.close = true;
    out.closeReason = std::move(reason);
}

void ServerProtocol::OnFrame(std::string_view text, TimePoint now, ProtocolOutput& out) {
    if (state_ == State::Closed || state_ == State::Created) return;
    if (state_ == State::Joined && text.size() <= options_.maxPayload) {
        if (std::optional<ReceivedEvent> event = DataEvent(text)) {
            out.events.push_back(std::move(*event));
            return;
        }
    }
    FrameResult decoded = DecodeFrame(text, options_.maxPayload);
    if (!decoded.frame) {
        engine::log::Warning("session " + engineSid_ + ": bad frame (" + decoded.error + ")");
        CloseWith("parse error: " + decoded.error, out);
        return;
    }
    Frame& frame = *decoded.frame;
    switch (frame.engine) {
        case EngineType::Pong:
            // The next ping goes one interval after the answer, as the official server does.
            if (awaitingPong_) nextPing_ = now + options_.pingInterval;
            awaitingPong_ = false;
            return;
        case EngineType::Ping:
            out.frames.push_back(PongFrame(frame.enginePayload));
            return;
        case EngineType::Noop:
            return;
        case EngineType::Close:
            CloseWith("client closed the transport", out);
            return;
        case EngineType::Message:
            OnMessage(*frame.socket, out);
            return;
        case EngineType::Open:
        case EngineType::Upgrade:
            engine::log::Warning("session " + engineSid_ + ": unexpected engine.io packet");
            CloseWith("parse error: unexpected engine.io packet", out);
            return;
    }
}

void ServerProtocol::OnMessage(SocketPacket& packet, ProtocolOutput& out) {
    if (packet.type == SocketType::Connect) {
        if (packet.nsp != "/") {
            out.frames.push_back(ConnectErrorFrame(packet.nsp, "Invalid namespace"));
            return;
        }
        if (state_ == State::Joined) return;  // a repeated join changes nothing
        state_ = State::Joined;
        out.joined = true;
        out.frames.push_back(ConnectAnswerFrame(socketSid_));
        return;
    }
    // Only the main namespace can be joined, so a packet for any other one, or
    // for the main one before its join, is out of order: the official server
    // closes such a connection too.
    if (packet.nsp != "/" || state_ != State::Joined) {
        engine::log::Warning("session " + engineSid_ + ": packet before joining the namespace");
        CloseWith("parse error: packet before joining the namespace", out);
        return;
    }
    switch (packet.type) {
        case SocketType::Event:
            out.events.push_back(
                ReceivedEvent{EventName(packet), TakeFirstArgument(packet), packet.ackId});
            return;
        case SocketType::Disconnect:
            CloseWith("client left the namespace", out);
            return;
        case SocketType::Ack:
            return;  // the server asks for no acknowledgements
        default:
            engine::log::Warning("session " + engineSid_ + ": unexpected socket.io packet");
            CloseWith("parse error: unexpected socket.io packet", out);
            return;
    }
}

void ServerProtocol::OnTick(TimePoint now, ProtocolOutput& out) {
    if (state_ == State::Closed || state_ == State::Created) return;
    if (state_ == State::AwaitingJoin && now >= joinDeadline_) {
        CloseWith("namespace join timed out", out);
        return;
    }
    if (awaitingPong_ && now >= pongDeadline_) {
        CloseWith("ping timeout", out);
        return;
    }
    if (!awaitingPong_ && now >= nextPing_) {
        out.frames.push_back(PingFrame());
        awaitingPong_ = true;
        pongDeadline_ = now + options_.pingTimeout;
    }
}

TimePoint ServerProtocol::NextDeadline() const {
    if (state_ == State::Closed || state_ == State::Created) return TimePoint::max();
    TimePoint next = awaitingPong_ ? pongDeadline_ : nextPing_;
    if (state_ == State::AwaitingJoin) next = std::min(next, joinDeadline_);
    return next;
}

bool ServerProtocol::Emit(std::string_view name, const engine::Json& argument,
                          ProtocolOutput& out) const {
    if (state_ != State::Joined) return false;
    out.frames.push_back(EventFrame(name, argument));
    return true;
}

bool ServerProtocol::EmitData(std::string_view name, std::string_view data,
                              ProtocolOutput& out) const {
    if (state_ != State::Joined) return false;
    out.frames.push_back(DataEventFrame(name, data));
    return true;
}

bool ServerProtocol::Acknowledge(std::uint64_t ackId, const engine::Json& arguments,
                                 ProtocolOutput& out) const {
    if (state_ != State::Joined) return false;
    out.frames.push_back(AckFrame(ackId, arguments));
    return true;
}

void ServerProtocol::Disconnect(std::string reason, ProtocolOutput& out) {
    if (state_ == State::Joined) out.frames.push_back(DisconnectFrame());
    CloseWith(std::move(reason), out);
}

}  // namespace protocol
