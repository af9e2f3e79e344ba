#pragma once
// Socket.IO 5 packets, carried inside Engine.IO "4" messages:
//   <type>[<namespace>,][<ack id>][<JSON>]
// for example 40, 40{"sid":"x"}, 42["req",{"data":"..."}], 421["req",{}], 431[].
// Binary packets (types 5 and 6) are refused: the game sends only JSON.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Json.h"

namespace protocol {

enum class SocketType {
    Connect = 0,
    Disconnect = 1,
    Event = 2,
    Ack = 3,
    ConnectError = 4,
    BinaryEvent = 5,
    BinaryAck = 6,
};

struct SocketPacket {
    SocketType type = SocketType::Event;
    std::string nsp = "/";
    std::optional<std::uint64_t> ackId;
    std::optional<engine::Json> data;  // absent when the packet carries no JSON
};

struct SocketDecodeResult {
    std::optional<SocketPacket> packet;
    std::string error;  // why it was refused, when packet is empty
};

// Decodes one packet and checks its payload against its type: CONNECT carries
// an object or nothing, DISCONNECT nothing, CONNECT_ERROR an object or a text,
// EVENT an array whose first element is the event name (a text), ACK an array.
SocketDecodeResult DecodeSocketPacket(std::string_view text);
std::string EncodeSocketPacket(const SocketPacket& packet);

// The name and the first argument of an EVENT packet (null when it has none).
std::string EventName(const SocketPacket& packet);
engine::Json FirstArgument(const SocketPacket& packet);
// The same, moved out of the packet (which keeps a null in its place).
engine::Json TakeFirstArgument(SocketPacket& packet);

}  // namespace protocol
