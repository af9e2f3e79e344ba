/*
 * Keeps the maintenance phase and one point in time behind a mutex, and tells the connected
 * sessions about changes. That time is the start while a maintenance is announced and the expected
 * end while it runs. No timer moves the phase on: Now works out on each read whether an announced
 * start has passed.
 */
#include "server/Maintenance.h"

#include <algorithm>

#include "engine/Log.h"
#include "protocol/Envelope.h"
#include "server/SessionHub.h"

namespace server {
namespace {

// Drops fractions and stops at zero: 2.9 s left gives 2, and a time already past gives 0.
std::int64_t SecondsUntil(Maintenance::Clock::time_point until,
                          Maintenance::Clock::time_point now) {
    auto left = std::chrono::duration_cast<std::chrono::seconds>(until - now).count();
    return std::max<std::int64_t>(left, 0);
}

}  // namespace

const char* Maintenance::PhaseName(Phase phase) {
    switch (phase) {
        case Phase::Normal:
            return "normal";
        case Phase::Announced:
            return "announced";
        case Phase::Running:
            return "running";
    }
    return "normal";
}

void Maintenance::StartAtLaunch(bool running, std::int64_t removeAfter, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    phase_ = running ? Phase::Running : Phase::Normal;
    until_ = now + std::chrono::seconds(std::max<std::int64_t>(removeAfter, 0));
}

Maintenance::View Maintenance::Now(Clock::time_point now) const {
    std::lock_guard lock(mutex_);
    View view;
    view.phase = phase_;
    // An announced maintenance whose time has come runs, with no expected end.
    if (phase_ == Phase::Announced && now >= until_) view.phase = Phase::Running;
    if (view.phase == Phase::Announced) view.startAfter = SecondsUntil(until_, now);
    // Tests the stored phase, not the view's: when an announced maintenance has come due, until_
    // is its past start and says nothing about an end.
    if (phase_ == Phase::Running) view.removeAfter = SecondsUntil(until_, now);
    return view;
}

void Maintenance::Announce(std::int64_t startAfter, Clock::time_point now, SessionHub& hub) {
    startAfter = std::max<std::int64_t>(startAfter, 0);
    {
        // The lock covers only the change of state, so readers do not wait while the hub sends.
        std::lock_guard lock(mutex_);
        phase_ = Phase::Announced;
        until_ = now + std::chrono::seconds(startAfter);
    }
    engine::log::Info("maintenance announced, starting in " + std::to_string(startAfter) + " s");
    hub.SendToAll(protocol::MakeEnvelope("Mmn", {{"StartAfter", startAfter}}));
}

void Maintenance::Start(std::int64_t removeAfter, Clock::time_point now, SessionHub& hub) {
    removeAfter = std::max<std::int64_t>(removeAfter, 0);
    {
        // The phase changes before the players are signed out, so that a login sent right after
        // the sign-out already meets the running maintenance.
        std::lock_guard lock(mutex_);
        phase_ = Phase::Running;
        until_ = now + std::chrono::seconds(removeAfter);
    }
    engine::log::Info("maintenance started, expected to end in " + std::to_string(removeAfter) +
                      " s");
    hub.SendToAll(protocol::MakeEnvelope("Mmr", {{"RemoveAfter", removeAfter}}));
    // Nobody is served during the maintenance; the connections stay, and their
    // players sign in again with their secrets when it is over.
    const size_t signedOut = hub.SignOutAll();
    if (signedOut > 0)
        engine::log::Info("maintenance: " + std::to_string(signedOut) + " players signed out");
}

// Also calls off a maintenance that was only announced. Clients are sent nothing here, and until_
// may keep its old value because it is not read in the normal phase.
void Maintenance::End() {
    std::lock_guard lock(mutex_);
    if (phase_ != Phase::Normal) engine::log::Info("maintenance ended");
    phase_ = Phase::Normal;
}

// Gives a session that joins late the same envelope the others were sent, with the seconds left
// now: announced at 600 s, a join 200 s later is told 400.
engine::Json Maintenance::NoticeFor(Clock::time_point now) const {
    View view = Now(now);
    if (view.phase == Phase::Announced)
        return protocol::MakeEnvelope("Mmn", {{"StartAfter", view.startAfter}});
    if (view.phase == Phase::Running)
        return protocol::MakeEnvelope("Mmr", {{"RemoveAfter", view.removeAfter}});
    return nullptr;
}

}  // namespace server
