#pragma once
// One WebSocket text frame of the game's connection, decoded through both
// layers (Engine.IO, then Socket.IO inside a "4" message), and the builders of
// every frame either side sends.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Json.h"
#include "protocol/EnginePacket.h"
#include "protocol/SocketPacket.h"

namespace protocol {

struct Frame {
    EngineType engine = EngineType::Noop;
    std::string enginePayload;           // the text after the type (open JSON, ping probe)
    std::optional<SocketPacket> socket;  // set for Engine.IO messages
};

struct FrameResult {
    std::optional<Frame> frame;
    std::string error;  // why the frame was refused
};

// Refuses an empty frame, a frame longer than maxPayload bytes, an unknown type,
// and a message that is not a valid Socket.IO packet.
FrameResult DecodeFrame(std::string_view text, size_t maxPayload);

// Builders. Event frames print their arguments as compact JSON.
std::string OpenFrame(const OpenHandshake& handshake);                          // 0{...}
std::string CloseFrame();                                                       // 1
std::string PingFrame();                                                        // 2
std::string PongFrame(std::string_view probe = {});                             // 3
std::string ConnectFrame(const engine::Json* auth = nullptr);                   // 40 or 40{auth}
std::string ConnectAnswerFrame(std::string_view sid);                           // 40{"sid":...}
std::string ConnectErrorFrame(std::string_view nsp, std::string_view message);  // 44{"message":...}
std::string DisconnectFrame();                                                  // 41
// 42["name",argument]; with a null argument and dropNull the argument is left out
// (42["name"]), as an event emitted with no argument.
std::string EventFrame(std::string_view name, const engine::Json& argument, bool dropNull = false,
                       std::optional<std::uint64_t> ackId = std::nullopt);
std::string AckFrame(std::uint64_t ackId, const engine::Json& arguments);  // 43<id>[...]
// 42["name",{"data":"text"}], the bytes EventFrame prints for that argument,
// written straight into the frame: a sealed envelope is sent this way.
std::string DataEventFrame(std::string_view name, std::string_view data);

}  // namespace protocol
