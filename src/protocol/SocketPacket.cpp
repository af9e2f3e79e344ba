/*
 * Converts between the text of one Socket.IO packet and a SocketPacket. Decoding moves one index
 * from left to right over type, namespace, ack id and JSON, then checks the result against the
 * type, so the caller gets either a whole packet or a reason for the refusal. The argument helpers
 * check the array's shape again for themselves, so they also accept a packet that was never
 * decoded.
 */
#include "protocol/SocketPacket.h"

namespace protocol {
namespace {

SocketDecodeResult Refuse(std::string why) {
    return {std::nullopt, std::move(why)};
}

bool PayloadFits(SocketType type, const std::optional<engine::Json>& data) {
    switch (type) {
        case SocketType::Connect:
            return !data || data->is_object();
        case SocketType::Disconnect:
            return !data;
        case SocketType::ConnectError:
            return data && (data->is_object() || data->is_string());
        case SocketType::Event:
            // The order of the tests matters: element 0 may be read only once the data is known to
            // be a non-empty array.
            return data && data->is_array() && !data->empty() && (*data)[0].is_string();
        case SocketType::Ack:
            return data && data->is_array();
        default:
            return false;
    }
}

}  // namespace

SocketDecodeResult DecodeSocketPacket(std::string_view text) {
    if (text.empty()) return Refuse("empty socket.io packet");
    char typeChar = text.front();
    if (typeChar < '0' || typeChar > '6') return Refuse("unknown socket.io packet type");
    SocketPacket packet;
    packet.type = static_cast<SocketType>(typeChar - '0');
    if (packet.type == SocketType::BinaryEvent || packet.type == SocketType::BinaryAck)
        return Refuse("binary socket.io packets are not supported");
    size_t at = 1;
    if (at < text.size() && text[at] == '/') {
        size_t comma = text.find(',', at);
        // Without a comma the namespace takes the rest of the text: "0/game" gives nsp "/game" and
        // no payload.
        if (comma == std::string_view::npos) {
            packet.nsp = std::string(text.substr(at));
            at = text.size();
        } else {
            packet.nsp = std::string(text.substr(at, comma - at));
            at = comma + 1;
        }
    }
    // Digits here are read as the ack id, not as JSON: in 21["req",{}] the type is 2, the id 1,
    // and the payload starts at the bracket.
    size_t digits = at;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
    if (digits > at) {
        // Fifteen digits stay below 10^15, so the sum below cannot overflow 64 bits.
        if (digits - at > 15) return Refuse("ack id too long");
        std::uint64_t id = 0;
        for (size_t i = at; i < digits; ++i)
            id = id * 10 + static_cast<std::uint64_t>(text[i] - '0');
        packet.ackId = id;
        at = digits;
    }
    if (at < text.size()) {
        std::string_view json = text.substr(at);
        engine::json::ParseResult data = engine::json::ParseQuietly(json);
        if (data.fault == engine::json::ParseFault::TooDeep)
            return Refuse("socket.io payload nests too deep");
        if (!data.value) return Refuse("socket.io payload is not JSON");
        packet.data = std::move(data.value);
    }
    // This can only be judged after parsing, as the id's digits look the same for each type: "012"
    // is a CONNECT with id 12 and is refused here.
    if (packet.ackId && packet.type != SocketType::Event && packet.type != SocketType::Ack)
        return Refuse("ack id on a packet that takes none");
    if (!PayloadFits(packet.type, packet.data))
        return Refuse("socket.io payload does not fit its type");
    return {std::move(packet), ""};
}

std::string EncodeSocketPacket(const SocketPacket& packet) {
    std::string out(1, static_cast<char>('0' + static_cast<int>(packet.type)));
    // The root namespace is left out; decoding fills it in again through the default nsp "/".
    if (!packet.nsp.empty() && packet.nsp != "/") {
        out += packet.nsp;
        out += ',';
    }
    if (packet.ackId) out += std::to_string(*packet.ackId);
    if (packet.data) out += engine::json::Print(*packet.data);
    return out;
}

std::string EventName(const SocketPacket& packet) {
    if (!packet.data || !packet.data->is_array() || packet.data->empty()) return "";
    const engine::Json& name = (*packet.data)[0];
    return name.is_string() ? name.get<std::string>() : "";
}

engine::Json FirstArgument(const SocketPacket& packet) {
    if (!packet.data || !packet.data->is_array() || packet.data->size() < 2) return nullptr;
    return (*packet.data)[1];
}

engine::Json TakeFirstArgument(SocketPacket& packet) {
    if (!packet.data || !packet.data->is_array() || packet.data->size() < 2) return nullptr;
    return std::move((*packet.data)[1]);
}

}  // namespace protocol
