#include "protocol/Frame.h"

namespace protocol {
namespace {

// "4" + the packet. Appended rather than concatenated to the literal, which
// GCC 12 misreads as an overlapping copy in release builds.
std::string MessageFrame(const SocketPacket& packet) {
    std::string frame(1, static_cast<char>(EngineType::Message));
    frame += EncodeSocketPacket(packet);
    return frame;
}

// Appends `text` as a JSON string, as engine::json::Print prints it. Text of
// printable ASCII with no quote or backslash prints as itself in quotes (Base64
// always does); anything else goes through the printer.
void AppendJsonString(std::string& out, std::string_view text) {
    for (char c : text) {
        if (c < 0x20 || c > 0x7E || c == '"' || c == '\\') {
            out += engine::json::Print(engine::Json(std::string(text)));
            return;
        }
    }
    out += '"';
    out += text;
    out += '"';
}

}  // namespace

FrameResult DecodeFrame(std::string_view text, size_t maxPayload) {
    if (text.size() > maxPayload) return {std::nullopt, "frame longer than the agreed maximum"};
    std::optional<EnginePacket> packet = DecodeEnginePacket(text);
    if (!packet)
        return {std::nullopt, text.empty() ? "empty frame" : "unknown engine.io packet type"};
    Frame frame;
    frame.engine = packet->type;
    if (packet->type != EngineType::Message) {
        frame.enginePayload = std::string(packet->payload);
        return {std::move(frame), ""};
    }
    SocketDecodeResult socket = DecodeSocketPacket(packet->payload);
    if (!socket.packet) return {std::nullopt, socket.error};
    frame.socket = std::move(socket.packet);
    return {std::move(frame), ""};
}

std::string OpenFrame(const OpenHandshake& handshake) {
    return EncodeEnginePacket(EngineType::Open, EncodeOpenPayload(handshake));
}

std::string CloseFrame() {
    return EncodeEnginePacket(EngineType::Close);
}
std::string PingFrame() {
    return EncodeEnginePacket(EngineType::Ping);
}
std::string PongFrame(std::string_view probe) {
    return EncodeEnginePacket(EngineType::Pong, probe);
}

std::string ConnectFrame(const engine::Json* auth) {
    SocketPacket packet;
    packet.type = SocketType::Connect;
    if (auth && auth->is_object()) packet.data = *auth;
    return MessageFrame(packet);
}

std::string ConnectAnswerFrame(std::string_view sid) {
    SocketPacket packet;
    packet.type = SocketType::Connect;
    packet.data = engine::Json{{"sid", std::string(sid)}};
    return MessageFrame(packet);
}

std::string ConnectErrorFrame(std::string_view nsp, std::string_view message) {
    SocketPacket packet;
    packet.type = SocketType::ConnectError;
    packet.nsp = std::string(nsp);
    packet.data = engine::Json{{"message", std::string(message)}};
    return MessageFrame(packet);
}

std::string DisconnectFrame() {
    return "41";
}

std::string EventFrame(std::string_view name, const engine::Json& argument, bool dropNull,
                       std::optional<std::uint64_t> ackId) {
    std::string out = "42";
    if (ackId) out += std::to_string(*ackId);
    // Printed by hand: a two-element array would otherwise be built and copied
    // for every message, and the argument can be large.
    out += "[";
    out += engine::json::Print(engine::Json(std::string(name)));
    if (!(dropNull && argument.is_null())) {
        out += ",";
        out += engine::json::Print(argument);
    }
    out += "]";
    return out;
}

std::string DataEventFrame(std::string_view name, std::string_view data) {
    std::string out;
    out.reserve(name.size() + data.size() + 20);
    out += "42[";
    AppendJsonString(out, name);
    out += ",{\"data\":";
    AppendJsonString(out, data);
    out += "}]";
    return out;
}

std::string AckFrame(std::uint64_t ackId, const engine::Json& arguments) {
    SocketPacket packet;
    packet.type = SocketType::Ack;
    packet.ackId = ackId;
    packet.data = arguments.is_array() ? arguments : engine::Json::array({arguments});
    return MessageFrame(packet);
}

}  // namespace protocol
