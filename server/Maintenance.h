#pragma once
// The server's maintenance, switched at run time by an administrator: normal,
// announced (a maintenance starts in N seconds: every session is told "Mmn"),
// or running (every session is told "Mmr" with the seconds until it ends; the
// web configuration answers "m_mode" true with the seconds left, and logins are
// refused). A running maintenance ends when the administrator ends it; its
// count-down is what the clients show. Any thread may call it.

#include <chrono>
#include <cstdint>
#include <mutex>

#include "engine/Json.h"

namespace server {

class SessionHub;

class Maintenance {
  public:
    using Clock = std::chrono::steady_clock;

    enum class Phase { Normal, Announced, Running };

    struct View {
        Phase phase = Phase::Normal;
        std::int64_t startAfter = 0;   // announced: seconds until it starts
        std::int64_t removeAfter = 0;  // running: seconds until it is expected to end
    };

    // From the settings: a server started in maintenance, with its expected length.
    void StartAtLaunch(bool running, std::int64_t removeAfter, Clock::time_point now);

    View Now(Clock::time_point now) const;
    bool running(Clock::time_point now) const { return Now(now).phase == Phase::Running; }

    // The administrator's switches; each tells every session through `hub`.
    void Announce(std::int64_t startAfter, Clock::time_point now, SessionHub& hub);
    void Start(std::int64_t removeAfter, Clock::time_point now, SessionHub& hub);
    void End();

    // What a session that joins now is told ("Mmn" or "Mmr"), or null.
    engine::Json NoticeFor(Clock::time_point now) const;

    static const char* PhaseName(Phase phase);

  private:
    mutable std::mutex mutex_;
    Phase phase_ = Phase::Normal;
    Clock::time_point until_{};  // when the announced maintenance starts / the running one ends
};

}  // namespace server
