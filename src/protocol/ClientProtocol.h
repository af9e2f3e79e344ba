#pragma once
// The client's side of one Engine.IO 4 / Socket.IO 5 connection over WebSocket.
//
// Order of a connection (Begin is called once the WebSocket is up):
//   server "0{...}"  -> the handshake is kept, "40" (or "40{auth}") is sent
//   server "40{sid}" -> joined: the transport reports "open"
//   server "44{...}" -> close ("connect error: <message>")
//   server "2"       -> "3" at once; no ping within pingInterval + pingTimeout -> close
//   server "42[...]" -> a ReceivedEvent (only once joined)
//   server "41"/"1"  -> close
// A frame that is not valid Engine.IO/Socket.IO, is longer than the limit, or is
// binary is dropped with a log line and the connection stays. The handshake
// must complete within connectTimeout.

#include <string>
#include <string_view>

#include "protocol/EnginePacket.h"
#include "protocol/ProtocolTypes.h"

namespace protocol {

class ClientProtocol {
  public:
    enum class State { Created, AwaitingOpen, AwaitingJoin, Joined, Closed };

    // options.maxPayload limits the frames this side accepts; options.connectTimeout
    // limits the handshake. The heartbeat times come from the server's handshake.
    explicit ClientProtocol(ProtocolOptions options = {}, engine::Json auth = nullptr);

    void Begin(TimePoint now);
    void OnFrame(std::string_view text, TimePoint now, ProtocolOutput& out);
    void OnTick(TimePoint now, ProtocolOutput& out);
    TimePoint NextDeadline() const;

    // Appends an event frame; false (nothing appended, a log line) unless joined or
    // when the frame is longer than the server's maxPayload.
    bool Emit(std::string_view name, const engine::Json& argument, ProtocolOutput& out,
              bool dropNull = false) const;
    // Leaves the namespace ("41" when joined) and closes.
    void Disconnect(ProtocolOutput& out);

    State state() const { return state_; }
    bool joined() const { return state_ == State::Joined; }
    // The server's handshake (valid once the state has passed AwaitingOpen).
    const OpenHandshake& handshake() const { return handshake_; }
    // The namespace session id from "40{sid}" ("" before the join).
    const std::string& sid() const { return sid_; }
    void ClearSid() { sid_.clear(); }

  private:
    void CloseWith(std::string reason, ProtocolOutput& out);
    void OnOpen(std::string_view payload, TimePoint now, ProtocolOutput& out);

    ProtocolOptions options_;
    engine::Json auth_;
    State state_ = State::Created;
    OpenHandshake handshake_;
    std::string sid_;
    TimePoint connectDeadline_{};
    TimePoint pingDeadline_{};
};

}  // namespace protocol
