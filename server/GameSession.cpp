/*
 * Runs one connection: frames and ticks go through the protocol object, and the events that come
 * out are sent to the router as requests or chats. The caller supplies the time and an output with
 * each frame or tick. The time is kept in now_ for log limits and task deadlines, while out_
 * points to the output only during a router call or a task, which is how Reply finds it. Timed
 * tasks wait here and run from OnTick.
 */
#include "server/GameSession.h"

#include "engine/Log.h"
#include "protocol/Frame.h"
#include "protocol/LogForm.h"
#include "protocol/MessageCatalogue.h"

namespace server {

GameSession::GameSession(SessionServices services, std::string peer)
    : services_(services),
      peer_(std::move(peer)),
      protocol_(protocol::ServerProtocol::NewSid(), protocol::ServerProtocol::NewSid(),
                services.options) {}

GameSession::~GameSession() {
    // Whatever the limiter still has to report is written now, since it goes away with the
    // session.
    std::string unreported = limiter_.Unreported();
    if (!unreported.empty()) engine::log::Info("session " + id() + " ended; " + unreported);
}

void GameSession::Start(protocol::TimePoint now, protocol::ProtocolOutput& out) {
    now_ = now;
    protocol_.Start(now, out);
}

void GameSession::Log(std::string_view kind, bool warning, std::string line, int budget) {
    // The limiter judges by kind and by now_, so the entry points set now_ before anything can
    // log. No result means the line is dropped.
    std::optional<std::string> admitted = limiter_.Admit(kind, std::move(line), budget, now_);
    if (!admitted) return;
    if (warning)
        engine::log::Warning(*admitted);
    else
        engine::log::Info(*admitted);
}

void GameSession::LogRefusal(std::string line) {
    Log("refused requests", false, std::move(line));
}

void GameSession::OnFrame(std::string_view text, protocol::TimePoint now,
                          protocol::ProtocolOutput& out) {
    now_ = now;
    // Events that were in the output before this call belong to the caller and are left alone.
    size_t first = out.events.size();
    protocol_.OnFrame(text, now, out);
    // Happens once per session, and before the events of the same frame are handled, so what the
    // router sends on joining comes ahead of the answers to them.
    if (!joined_ && protocol_.state() == protocol::ServerProtocol::State::Joined) {
        joined_ = true;
        out_ = &out;
        services_.router.Joined(*this);
        out_ = nullptr;
    }
    // Handling an event may append answers to out.frames; the events themselves
    // are consumed here and not passed on. Each is moved out before it is
    // handled, so that nothing a handler appends can move it.
    size_t end = out.events.size();
    // The end is fixed beforehand. With first 1 and end 3, events 1 and 2 are handled and erased;
    // event 0 and any appended meanwhile stay in the output.
    for (size_t i = first; i < end; ++i) {
        protocol::ReceivedEvent event = std::move(out.events[i]);
        HandleEvent(event, out);
    }
    out.events.erase(out.events.begin() + static_cast<std::ptrdiff_t>(first),
                     out.events.begin() + static_cast<std::ptrdiff_t>(end));
}

// The earlier of the protocol's own deadline and the nearest task, so a caller that ticks at this
// time misses neither.
protocol::TimePoint GameSession::NextDeadline() const {
    protocol::TimePoint next = protocol_.NextDeadline();
    for (const PendingTask& t : tasks_) next = std::min(next, t.due);
    return next;
}

// A task with the same key replaces the waiting one, which restarts its delay. The delay counts
// from now_, the time of the latest frame or tick, not from a fresh clock reading: 500 ms set at
// 10 s falls due at 10.5 s.
void GameSession::After(std::string_view key, std::chrono::milliseconds delay, Task task) {
    std::erase_if(tasks_, [&](const PendingTask& t) { return t.key == key; });
    tasks_.push_back({std::string(key), now_ + delay, std::move(task)});
}

void GameSession::RunDueTasks(protocol::ProtocolOutput& out) {
    // Outside the Joined state tasks are neither run nor removed.
    if (protocol_.state() != protocol::ServerProtocol::State::Joined) return;
    // Due tasks are taken out before any runs, because a task may call After, which changes
    // tasks_. One that schedules itself again, even with no delay, therefore waits for a later
    // tick. They run in the order they were added, not by due time.
    std::vector<PendingTask> due;
    for (auto it = tasks_.begin(); it != tasks_.end();) {
        if (it->due <= now_) {
            due.push_back(std::move(*it));
            it = tasks_.erase(it);
        } else {
            ++it;
        }
    }
    out_ = &out;
    for (PendingTask& t : due) {
        // A failing task is logged and the remaining ones still run; out_ is also reset
        // afterwards.
        try {
            t.task(*this);
        } catch (const std::exception& e) {
            engine::log::Error("session " + id() + ": a task failed: " + e.what());
        }
    }
    out_ = nullptr;
}

void GameSession::OnTick(protocol::TimePoint now, protocol::ProtocolOutput& out) {
    now_ = now;
    // The protocol goes first: if its tick takes the session out of Joined, no task runs.
    protocol_.OnTick(now, out);
    RunDueTasks(out);
}

void GameSession::HandleEvent(const protocol::ReceivedEvent& event, protocol::ProtocolOutput& out) {
    namespace events = protocol::events;
    if (event.name == events::kReq) {
        HandleRequest(event.argument, out);
    } else if (event.name == events::kPing) {
        // The frame is the same for each ping, so it is built once and shared by all sessions.
        static const std::string kPongFrame = protocol::EventFrame(events::kPong, nullptr, true);
        out.frames.push_back(kPongFrame);
    } else if (event.name == events::kChat) {
        if (!event.argument.is_object()) {
            Log("bad chats", true, "session " + id() + ": \"chat\" without an envelope dropped");
        } else {
            if (services_.logTraffic)
                Log("traffic", false,
                    "CHAT " + id() + ": " +
                        engine::json::Print(protocol::MaskedForLog(event.argument)),
                    kTrafficBudget);
            out_ = &out;
            services_.router.Dispatch(*this, event.argument, protocol::Carrier::Chat);
            out_ = nullptr;
        }
    } else {
        Log("ignored events", false,
            "session " + id() + ": event \"" + protocol::ShortCode(event.name) + "\" ignored");
    }
    // Comes after the handling, and also for events that were dropped or ignored, so a client that
    // asked for an acknowledgement is not left waiting.
    if (event.ackId) protocol_.Acknowledge(*event.ackId, engine::Json::array(), out);
}

void GameSession::HandleRequest(const engine::Json& argument, protocol::ProtocolOutput& out) {
    protocol::OpenFailure failure = protocol::OpenFailure::None;
    std::optional<engine::Json> envelope = services_.codec.Open(argument, &failure);
    if (!envelope) {
        Log("bad requests", true,
            "session " + id() + ": \"req\" dropped (" + std::string(protocol::Describe(failure)) +
                ")");
        // No client of ours nests a request that deep: the sender is hostile.
        if (failure == protocol::OpenFailure::TooDeep) Disconnect("request nests too deep", out);
        // A request that cannot be opened gets no answer; apart from the nesting case the session
        // carries on.
        return;
    }
    if (services_.logTraffic)
        Log("traffic", false,
            "RECEIVE " + id() + ": " + engine::json::Print(protocol::MaskedForLog(*envelope)),
            kTrafficBudget);
    out_ = &out;
    services_.router.Dispatch(*this, *envelope, protocol::Carrier::Req);
    out_ = nullptr;
}

void GameSession::Push(const engine::Json& envelope, protocol::ProtocolOutput& out) {
    // The sealed text goes straight into the frame: {"data": text} is never built.
    std::optional<std::string> sealed = services_.codec.SealToText(envelope);
    // An envelope that cannot be sealed is dropped without a frame or a traffic line.
    if (!sealed) return;
    if (services_.logTraffic)
        Log("traffic", false,
            "SEND " + id() + ": " + engine::json::Print(protocol::MaskedForLog(envelope)),
            kTrafficBudget);
    protocol_.EmitData(protocol::events::kRes, *sealed, out);
}

void GameSession::Reply(const engine::Json& envelope) {
    // Outside a router call or a task there is no output, and the reply is dropped.
    if (out_) Push(envelope, *out_);
}

void GameSession::Disconnect(std::string reason, protocol::ProtocolOutput& out) {
    protocol_.Disconnect(std::move(reason), out);
}

std::optional<std::int64_t> GameSession::PlayerId() const {
    // The hub holds the binding and no copy is kept here, so a sign-in on another session shows at
    // the next call.
    return services_.hub.PlayerOf(id());
}

void GameSession::BindPlayer(std::int64_t playerId) {
    // Returns the session the player was on before, or "" when there was none.
    std::string previous = services_.hub.BindPlayer(id(), playerId);
    engine::log::Info("session " + id() + ": player " + std::to_string(playerId) + " signed in" +
                      (previous.empty() ? "" : " (was on session " + previous + ")"));
    // The older connection stays open, signed out: its client shows that the
    // account was signed in elsewhere and offers to reconnect.
    if (!previous.empty())
        services_.hub.SendToSession(previous, protocol::MakeEnvelope("AnotherLogin"));
    // Called after the hub has the binding, so the router can already ask for PlayerId.
    services_.router.LoggedIn(*this);
}

}  // namespace server
