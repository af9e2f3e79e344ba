#pragma once
// Every live session of the server, by session id and by bound player. Any
// thread may call it; deliveries are handed to the session's own link, which
// queues them onto that session's strand.
//
// A session acts only for its own player: the player is bound here by the login
// and read back from here, never from a message body. A player is bound to one
// session at a time: a newer sign-in takes the player from the older session.
// A session whose sign-in ended that way, or by a logout, stays open but is
// marked, so that it cannot quietly sign the player back in.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/Json.h"

namespace server {

// What the hub needs from a connection's transport.
class SessionLink {
  public:
    virtual ~SessionLink() = default;
    // Queues an envelope to this session's client as "res" (any thread).
    virtual void Deliver(engine::Json envelope) = 0;
    // Leaves the namespace and closes the connection (any thread).
    virtual void Shutdown(std::string reason) = 0;
    // Drops the connection at once, with no word to the client, as a network
    // that fails would (any thread).
    virtual void Cut(std::string reason) = 0;
};

// The players whose sessions other instances of the same game hold, behind one
// Redis. Without it the hub is the whole server.
class PlayersElsewhere {
  public:
    virtual ~PlayersElsewhere() = default;
    // The player signed in here: any other instance holding them is told, and
    // tells its session "AnotherLogin".
    virtual void Claimed(std::int64_t player) = 0;
    // The player's session here ended or signed out.
    virtual void Released(std::int64_t player) = 0;
    // To the player's session on whichever other instance holds it; false when
    // none does.
    virtual bool Deliver(std::int64_t player, const engine::Json& envelope) = 0;
};

class SessionHub {
  public:
    // Set before the server accepts connections; outlives the hub's use.
    void UseElsewhere(PlayersElsewhere* elsewhere) { elsewhere_ = elsewhere; }

    void Add(const std::string& sessionId, std::weak_ptr<SessionLink> link);
    void Remove(const std::string& sessionId);
    // Told, outside the hub's lock, when the session a player was bound to
    // ends (its connection is gone). Set before the server accepts connections.
    void OnPlayerLeft(std::function<void(std::int64_t player)> listener) {
        playerLeft_ = std::move(listener);
    }

    // Binds the session to a player and clears its mark. Returns the session
    // that had this player before ("" when none); that session loses its
    // binding and is marked.
    std::string BindPlayer(const std::string& sessionId, std::int64_t playerId);
    // The logout: the session loses its player and is marked. Returns the
    // player it had.
    std::optional<std::int64_t> UnbindPlayer(const std::string& sessionId);
    // A maintenance starts: every session loses its player, unmarked, so that
    // each may sign in again with its secret once the maintenance is over.
    // Returns the number of sessions signed out.
    size_t SignOutAll();
    // True for a session whose sign-in was ended (displaced or logged out)
    // and that has not signed in since.
    bool SignInEnded(const std::string& sessionId) const;
    std::optional<std::int64_t> PlayerOf(const std::string& sessionId) const;
    std::string SessionOf(std::int64_t playerId) const;

    bool SendToSession(const std::string& sessionId, engine::Json envelope);
    // To the player's session here or, when another instance holds the player,
    // there; false when no session has the player.
    bool SendToPlayer(std::int64_t playerId, engine::Json envelope);
    // Only to a session of this instance (what another instance sent here).
    bool SendToPlayerHere(std::int64_t playerId, engine::Json envelope);
    // The player signed in on another instance: the session here loses them, is
    // marked, and is told "AnotherLogin". False when no session here had them.
    bool Displace(std::int64_t playerId);
    // To every session, signed in or not; the number it reached.
    size_t SendToAll(const engine::Json& envelope);

    // Cuts the connection of the session bound to the player; false when none is.
    bool CutPlayer(std::int64_t playerId, const std::string& reason);

    size_t Count() const;
    void ShutdownAll(const std::string& reason);
    // Waits (real time) until no session is left or the timeout passes.
    bool WaitUntilEmpty(std::chrono::milliseconds timeout);

  private:
    struct Entry {
        std::weak_ptr<SessionLink> link;
        std::optional<std::int64_t> player;
        bool signInEnded = false;
    };
    std::shared_ptr<SessionLink> LinkOf(const std::string& sessionId) const;
    // BindPlayer under the lock; false when the session is gone.
    bool BindLocked(const std::string& sessionId, std::int64_t playerId, std::string& previous);

    mutable std::mutex mutex_;
    std::condition_variable emptied_;
    std::map<std::string, Entry> sessions_;
    std::map<std::int64_t, std::string> players_;
    std::function<void(std::int64_t)> playerLeft_;
    PlayersElsewhere* elsewhere_ = nullptr;
};

}  // namespace server
