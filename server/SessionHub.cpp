/*
 * Tracks which session holds which player, in two maps guarded by one mutex: sessions_ gives a
 * session its link and player, and players_ leads from a player back to a session id. Sign-in,
 * logout, displacement and removal change both maps in one locked step, so a lookup from either
 * side sees a finished change. Links, the other instances and the listener are called after the
 * lock is released, since they may call the hub again and the mutex is not recursive.
 */
#include "server/SessionHub.h"

#include "protocol/Envelope.h"

namespace server {

void SessionHub::Add(const std::string& sessionId, std::weak_ptr<SessionLink> link) {
    std::lock_guard lock(mutex_);
    sessions_[sessionId] = Entry{std::move(link), std::nullopt};
}

void SessionHub::Remove(const std::string& sessionId) {
    std::optional<std::int64_t> left;
    {
        std::lock_guard lock(mutex_);
        auto it = sessions_.find(sessionId);
        if (it == sessions_.end()) return;
        if (it->second.player) {
            auto p = players_.find(*it->second.player);
            // The player is given up only if players_ still names this session; if a newer session
            // has taken them, removing the old one must not sign the new one out or report the
            // player as gone.
            if (p != players_.end() && p->second == sessionId) {
                players_.erase(p);
                left = it->second.player;
            }
        }
        sessions_.erase(it);
        if (sessions_.empty()) emptied_.notify_all();
    }
    if (left && elsewhere_) elsewhere_->Released(*left);
    if (left && playerLeft_) playerLeft_(*left);
}

// An empty result means either that nobody else held the player or that the session is already
// gone; in the second case nothing changes and Claimed is not called.
std::string SessionHub::BindPlayer(const std::string& sessionId, std::int64_t playerId) {
    std::string previous;
    {
        std::lock_guard lock(mutex_);
        if (!BindLocked(sessionId, playerId, previous)) return "";
    }
    if (elsewhere_) elsewhere_->Claimed(playerId);
    return previous;
}

bool SessionHub::BindLocked(const std::string& sessionId, std::int64_t playerId,
                            std::string& previous) {
    auto it = sessions_.find(sessionId);
    if (it == sessions_.end()) return false;
    // A session that switches players first lets the old one go: bound to 7 and now signing in as
    // 8, it loses the players_ entry for 7, so messages for 7 no longer reach it.
    if (it->second.player && *it->second.player != playerId) {
        auto old = players_.find(*it->second.player);
        if (old != players_.end() && old->second == sessionId) players_.erase(old);
    }
    auto p = players_.find(playerId);
    // If session a holds player 7 and b signs in as 7, previous becomes a, a is unbound and
    // marked, and 7 then leads to b. A session that binds the player it already has skips this
    // block, and previous stays empty.
    if (p != players_.end() && p->second != sessionId) {
        previous = p->second;
        auto other = sessions_.find(previous);
        if (other != sessions_.end()) {
            other->second.player.reset();
            other->second.signInEnded = true;
        }
    }
    players_[playerId] = sessionId;
    it->second.player = playerId;
    it->second.signInEnded = false;
    return true;
}

std::optional<std::int64_t> SessionHub::UnbindPlayer(const std::string& sessionId) {
    std::optional<std::int64_t> released;
    std::optional<std::int64_t> player;
    {
        std::lock_guard lock(mutex_);
        auto it = sessions_.find(sessionId);
        if (it == sessions_.end()) return std::nullopt;
        // The return value is what the session itself held, while Released is called only if
        // players_ also named this session.
        player = it->second.player;
        if (player) {
            auto p = players_.find(*player);
            if (p != players_.end() && p->second == sessionId) {
                players_.erase(p);
                released = player;
            }
        }
        it->second.player.reset();
        it->second.signInEnded = true;
    }
    if (released && elsewhere_) elsewhere_->Released(*released);
    return player;
}

bool SessionHub::Displace(std::int64_t playerId) {
    std::shared_ptr<SessionLink> link;
    {
        std::lock_guard lock(mutex_);
        auto p = players_.find(playerId);
        if (p == players_.end()) return false;
        auto it = sessions_.find(p->second);
        if (it != sessions_.end()) {
            it->second.player.reset();
            it->second.signInEnded = true;
            // An expired link gives null: the player is still displaced and the result is true,
            // only the message is dropped.
            link = it->second.link.lock();
        }
        players_.erase(p);
    }
    if (link) link->Deliver(protocol::MakeEnvelope("AnotherLogin"));
    return true;
}

size_t SessionHub::SignOutAll() {
    std::map<std::int64_t, std::string> signedOut;
    size_t count = 0;
    {
        std::lock_guard lock(mutex_);
        for (auto& [id, entry] : sessions_) count += entry.player.has_value();
        // signInEnded is left alone, so a session marked earlier by a logout stays marked.
        for (auto& [id, entry] : sessions_) entry.player.reset();
        signedOut.swap(players_);
    }
    if (elsewhere_)
        for (const auto& [player, session] : signedOut) elsewhere_->Released(player);
    return count;
}

bool SessionHub::SignInEnded(const std::string& sessionId) const {
    std::lock_guard lock(mutex_);
    auto it = sessions_.find(sessionId);
    return it != sessions_.end() && it->second.signInEnded;
}

std::optional<std::int64_t> SessionHub::PlayerOf(const std::string& sessionId) const {
    std::lock_guard lock(mutex_);
    auto it = sessions_.find(sessionId);
    return it == sessions_.end() ? std::nullopt : it->second.player;
}

std::string SessionHub::SessionOf(std::int64_t playerId) const {
    std::lock_guard lock(mutex_);
    auto it = players_.find(playerId);
    return it == players_.end() ? "" : it->second;
}

// The caller must hold mutex_, which is not taken here because one thread cannot lock it twice.
// Null when the session is unknown or its link is already destroyed.
std::shared_ptr<SessionLink> SessionHub::LinkOf(const std::string& sessionId) const {
    auto it = sessions_.find(sessionId);
    return it == sessions_.end() ? nullptr : it->second.link.lock();
}

bool SessionHub::SendToSession(const std::string& sessionId, engine::Json envelope) {
    std::shared_ptr<SessionLink> link;
    {
        std::lock_guard lock(mutex_);
        link = LinkOf(sessionId);
    }
    if (!link) return false;
    // The shared_ptr keeps the link alive through the call even if the session is removed
    // meanwhile. True means handed to the link, not received by the client.
    link->Deliver(std::move(envelope));
    return true;
}

bool SessionHub::SendToPlayer(std::int64_t playerId, engine::Json envelope) {
    // Without other instances the envelope can be moved; otherwise it is copied, since it is
    // needed again if no session here takes it.
    if (!elsewhere_) return SendToPlayerHere(playerId, std::move(envelope));
    if (SendToPlayerHere(playerId, envelope)) return true;
    return elsewhere_->Deliver(playerId, envelope);
}

bool SessionHub::SendToPlayerHere(std::int64_t playerId, engine::Json envelope) {
    std::shared_ptr<SessionLink> link;
    {
        std::lock_guard lock(mutex_);
        auto it = players_.find(playerId);
        if (it != players_.end()) link = LinkOf(it->second);
    }
    if (!link) return false;
    link->Deliver(std::move(envelope));
    return true;
}

bool SessionHub::CutPlayer(std::int64_t playerId, const std::string& reason) {
    std::shared_ptr<SessionLink> link;
    {
        std::lock_guard lock(mutex_);
        auto it = players_.find(playerId);
        if (it != players_.end()) link = LinkOf(it->second);
    }
    if (!link) return false;
    link->Cut(reason);
    return true;
}

size_t SessionHub::SendToAll(const engine::Json& envelope) {
    // Links are taken under the lock and called outside it: a delivery may
    // come back into the hub.
    std::vector<std::shared_ptr<SessionLink>> links;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [id, entry] : sessions_)
            if (auto link = entry.link.lock()) links.push_back(std::move(link));
    }
    for (const auto& link : links) link->Deliver(envelope);
    return links.size();
}

size_t SessionHub::Count() const {
    std::lock_guard lock(mutex_);
    return sessions_.size();
}

void SessionHub::ShutdownAll(const std::string& reason) {
    std::vector<std::shared_ptr<SessionLink>> links;
    {
        std::lock_guard lock(mutex_);
        for (auto& [id, entry] : sessions_)
            if (auto link = entry.link.lock()) links.push_back(std::move(link));
    }
    // Sessions leave sessions_ only through Remove, so WaitUntilEmpty can follow this call to wait
    // for them.
    for (auto& link : links) link->Shutdown(reason);
}

bool SessionHub::WaitUntilEmpty(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // The condition is tested before waiting, so an empty hub returns true at once, and again
    // after a wake-up, so a spurious one does not end the wait.
    return emptied_.wait_for(lock, timeout, [&] { return sessions_.empty(); });
}

}  // namespace server
