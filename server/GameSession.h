#pragma once
// What one connection means to the game, with no I/O: the server side of the
// socket.io protocol, the envelope codec and the request router. The transport
// (WebSocketSession) feeds it frames and clock ticks on the session's strand and
// sends what comes out.
//
// Events of the game:
//   "req"  {"data": Base64}  -> decrypted, parsed, routed by "en"; the answers go
//                               back as "res" {"data": Base64}
//   "chat" envelope          -> routed as a chat envelope (plain, no answer)
//   "ping" null              -> "pong"
// A "req" that is not Base64, does not decrypt or is not a JSON object is dropped
// with a log line; the connection stays. Other event names are ignored.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "protocol/Envelope.h"
#include "protocol/ServerProtocol.h"
#include "server/LogLimiter.h"
#include "server/RequestRouter.h"
#include "server/SessionHub.h"

namespace server {

struct SessionServices {
    const protocol::EnvelopeCodec& codec;
    const RequestRouter& router;
    SessionHub& hub;
    protocol::ProtocolOptions options;
    bool logTraffic = false;
};

class GameSession : private RequestContext {
  public:
    GameSession(SessionServices services, std::string peer);
    ~GameSession() override;

    const std::string& id() const { return protocol_.engineSid(); }
    const std::string& peer() const { return peer_; }
    protocol::ServerProtocol::State state() const { return protocol_.state(); }

    void Start(protocol::TimePoint now, protocol::ProtocolOutput& out);
    void OnFrame(std::string_view text, protocol::TimePoint now, protocol::ProtocolOutput& out);
    void OnTick(protocol::TimePoint now, protocol::ProtocolOutput& out);
    // The protocol's next timed step or the next task of a feature, whichever comes first.
    protocol::TimePoint NextDeadline() const;

    // Sends an envelope as "res" (a push from elsewhere in the server).
    void Push(const engine::Json& envelope, protocol::ProtocolOutput& out);
    void Disconnect(std::string reason, protocol::ProtocolOutput& out);

    // RequestContext, for handlers.
    const std::string& SessionId() const override { return id(); }
    std::optional<std::int64_t> PlayerId() const override;

  private:
    void BindPlayer(std::int64_t playerId) override;
    void Reply(const engine::Json& envelope) override;
    void LogRefusal(std::string line) override;
    void After(std::string_view key, std::chrono::milliseconds delay, Task task) override;
    void RunDueTasks(protocol::ProtocolOutput& out);
    // Writes a line about this session through its limiter.
    void Log(std::string_view kind, bool warning, std::string line, int budget = kBadInputBudget);
    void HandleEvent(const protocol::ReceivedEvent& event, protocol::ProtocolOutput& out);
    void HandleRequest(const engine::Json& argument, protocol::ProtocolOutput& out);

    SessionServices services_;
    std::string peer_;
    protocol::ServerProtocol protocol_;
    protocol::ProtocolOutput* out_ = nullptr;  // where Reply writes while a handler runs
    // Lines each window (LogLimiter::kWindow): about bad input, and traffic lines.
    static constexpr int kBadInputBudget = 5;
    static constexpr int kTrafficBudget = 50;
    LogLimiter limiter_;
    struct PendingTask {
        std::string key;
        protocol::TimePoint due;
        Task task;
    };
    std::vector<PendingTask> tasks_;
    bool joined_ = false;        // the join handlers have run
    protocol::TimePoint now_{};  // the clock of the frame or tick being handled
};

}  // namespace server
