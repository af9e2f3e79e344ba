#pragma once
// The server's side of one Engine.IO 4 / Socket.IO 5 connection over WebSocket.
//
// Order of a connection:
//   Start          -> "0{sid, upgrades: [], pingInterval, pingTimeout, maxPayload}"
//   client "40"    -> "40{"sid": socket sid}", joined; an other namespace gets "44"
//   every pingInterval -> "2"; no "3" within pingTimeout -> close ("ping timeout")
//   client "42[...]"   -> a ReceivedEvent (only once joined)
//   client "41" or "1" -> close
// A frame that is not valid Engine.IO/Socket.IO, a binary or upgrade packet, an
// event before the join, or a join not done within connectTimeout closes this
// connection only. Received data does not reset the heartbeat, as in the
// official server.

#include <string>
#include <string_view>

#include "protocol/ProtocolTypes.h"

namespace protocol {

class ServerProtocol {
  public:
    enum class State { Created, AwaitingJoin, Joined, Closed };

    ServerProtocol(std::string engineSid, std::string socketSid, ProtocolOptions options);

    void Start(TimePoint now, ProtocolOutput& out);
    void OnFrame(std::string_view text, TimePoint now, ProtocolOutput& out);
    // Sends the heartbeat and enforces its and the join's time limits.
    void OnTick(TimePoint now, ProtocolOutput& out);
    // When OnTick next has work to do.
    TimePoint NextDeadline() const;

    // Appends an event frame; false (nothing appended) unless joined.
    bool Emit(std::string_view name, const engine::Json& argument, ProtocolOutput& out) const;
    // Appends 42["name",{"data":"text"}] (DataEventFrame); false unless joined.
    bool EmitData(std::string_view name, std::string_view data, ProtocolOutput& out) const;
    // Appends an ack answer; false unless joined.
    bool Acknowledge(std::uint64_t ackId, const engine::Json& arguments, ProtocolOutput& out) const;
    // Leaves the namespace ("41" when joined) and closes.
    void Disconnect(std::string reason, ProtocolOutput& out);

    State state() const { return state_; }
    const std::string& engineSid() const { return engineSid_; }
    const std::string& socketSid() const { return socketSid_; }
    const ProtocolOptions& options() const { return options_; }

    // A fresh random id for an engine or socket session (20 URL-safe characters).
    static std::string NewSid();

  private:
    void CloseWith(std::string reason, ProtocolOutput& out);
    void OnMessage(struct SocketPacket& packet, ProtocolOutput& out);

    std::string engineSid_;
    std::string socketSid_;
    ProtocolOptions options_;
    State state_ = State::Created;
    TimePoint joinDeadline_{};
    TimePoint nextPing_{};
    TimePoint pongDeadline_{};
    bool awaitingPong_ = false;
};

}  // namespace protocol
