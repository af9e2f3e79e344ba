#pragma once
// What the two protocol state machines (ServerProtocol, ClientProtocol) take and
// give. They do no I/O and read no clock: the transport passes every received
// frame and the current time in, sends the frames that come out, delivers the
// events, and closes the connection when told. Tests drive them by hand.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/Json.h"

namespace protocol {

using Clock = std::chrono::steady_clock;
using TimePoint = Clock::time_point;
using Millis = std::chrono::milliseconds;

struct ProtocolOptions {
    Millis pingInterval{25000};    // the server pings this often
    Millis pingTimeout{20000};     // ... and waits this long for the pong
    Millis connectTimeout{45000};  // handshake and namespace join must finish in this time
    size_t maxPayload = 1000000;   // longest frame either side accepts, in bytes
};

// A socket.io event received on the main namespace: its name and first argument.
struct ReceivedEvent {
    std::string name;
    engine::Json argument;
    std::optional<std::uint64_t> ackId;
};

// The result of one step, in order: frames to send, events to deliver, whether
// the namespace was joined in this step, and whether to close the transport
// (after sending the frames).
struct ProtocolOutput {
    std::vector<std::string> frames;
    std::vector<ReceivedEvent> events;
    bool joined = false;
    bool close = false;
    std::string closeReason;

    void Clear() {
        frames.clear();
        events.clear();
        joined = false;
        close = false;
        closeReason.clear();
    }
};

}  // namespace protocol
