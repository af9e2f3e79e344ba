#pragma once
// Engine.IO 4 packets over WebSocket: one packet per text frame, the first
// character is the type. Binary frames and long-polling are not spoken here.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace protocol {

enum class EngineType : char {
    Open = '0',
    Close = '1',
    Ping = '2',
    Pong = '3',
    Message = '4',
    Upgrade = '5',
    Noop = '6',
};

struct EnginePacket {
    EngineType type = EngineType::Noop;
    std::string_view payload;  // the rest of the frame (points into the decoded text)
};

// nullopt for an empty frame or an unknown type character.
std::optional<EnginePacket> DecodeEnginePacket(std::string_view frame);
std::string EncodeEnginePacket(EngineType type, std::string_view payload = {});

// The server's first packet: "0" + this object. Times in milliseconds.
struct OpenHandshake {
    std::string sid;
    std::vector<std::string> upgrades;
    std::int64_t pingInterval = 25000;
    std::int64_t pingTimeout = 20000;
    std::int64_t maxPayload = 1000000;
};

std::string EncodeOpenPayload(const OpenHandshake& handshake);
// nullopt when a field is missing, of the wrong type or out of range (non-positive
// times or size, an empty sid).
std::optional<OpenHandshake> ParseOpenPayload(std::string_view payload);

}  // namespace protocol
