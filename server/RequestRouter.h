#pragma once
// Routes the decrypted envelopes of one session to the handler of their event
// code. The codes and whether they may come before a login are the message
// catalogue's; each feature registers its handlers when the server starts.
//
// A handler runs on its session's strand, one message at a time per session. It
// learns who is asking from the context (the session's bound player), never
// from the message body, and answers through the context.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Json.h"
#include "protocol/MessageCatalogue.h"

namespace server {

class RequestContext {
  public:
    virtual ~RequestContext() = default;
    virtual const std::string& SessionId() const = 0;
    // The player bound to this session by its login; nullopt before that.
    virtual std::optional<std::int64_t> PlayerId() const = 0;
    // Only the login calls this.
    virtual void BindPlayer(std::int64_t playerId) = 0;
    // Sends an envelope to this session's client as "res".
    virtual void Reply(const engine::Json& envelope) = 0;
    // Writes the log line of a refused request; a session holds back floods.
    virtual void LogRefusal(std::string line);
    // Runs `task` on this session's strand after `delay`, with Reply going to
    // this session, unless the session has ended first. A later task with the
    // same key replaces an earlier one that has not run. A context that cannot
    // wait drops it.
    using Task = std::function<void(RequestContext& context)>;
    virtual void After(std::string_view /*key*/, std::chrono::milliseconds /*delay*/,
                       Task /*task*/) {}
};

class RequestRouter {
  public:
    using Handler = std::function<void(RequestContext& context, const engine::Json& envelope)>;

    // False (with a log line) for a code that is not a request of the catalogue.
    bool Register(std::string_view code, Handler handler);
    bool Has(std::string_view code) const;
    // A feature that acts on a request another feature answers (the matches
    // hear the lobby's ready signal "REFBAT"): run after the code's own handler,
    // in the order watched, and only when that handler ran. False as Register.
    bool Watch(std::string_view code, Handler watcher);

    // Runs the handler of the envelope's code. Answers "ERROR" for a request with
    // no code, an unknown code, no handler yet, or a code that needs a login the
    // session has not done. Envelopes that came by "chat" are fire-and-forget:
    // without a handler they are accepted and dropped. A handler that throws is
    // logged and answered with "ERROR"; the session goes on.
    void Dispatch(RequestContext& context, const engine::Json& envelope,
                  protocol::Carrier via) const;

    // Run when a session has joined, and after a login has bound its player
    // (from inside the login's handler); Reply goes to that session.
    using SessionHandler = std::function<void(RequestContext& context)>;
    void OnJoin(SessionHandler handler) { onJoin_.push_back(std::move(handler)); }
    void OnLogin(SessionHandler handler) { onLogin_.push_back(std::move(handler)); }
    void Joined(RequestContext& context) const { RunAll(onJoin_, context, "join"); }
    void LoggedIn(RequestContext& context) const { RunAll(onLogin_, context, "login"); }

    // A gate asked before each request's handler: a text refuses the request
    // with that message (for example every login while a maintenance runs).
    using Gate = std::function<std::optional<std::string>(std::string_view code)>;
    void SetGate(Gate gate) { gate_ = std::move(gate); }

    // Whether each refused request gets a log line (handler failures always do).
    void SetLogRefusals(bool on) { logRefusals_ = on; }

    // {"en":"ERROR","data":{"code": code, "message": message}}
    static engine::Json ErrorEnvelope(std::string_view code, std::string_view message);

  private:
    static void RunAll(const std::vector<SessionHandler>& handlers, RequestContext& context,
                       std::string_view what);
    std::map<std::string, Handler, std::less<>> handlers_;
    std::map<std::string, std::vector<Handler>, std::less<>> watchers_;
    std::vector<SessionHandler> onJoin_, onLogin_;
    Gate gate_;
    bool logRefusals_ = true;
};

}  // namespace server
