#pragma once
// The queue of players looking for a random opponent, shared by every instance:
// a player waits with a choice (games, stake) and is paired with the oldest
// player still waiting with the same choice, on whichever instance. Each step is
// one Lua script run by Redis as a whole (EVAL), so two instances pairing at the
// same moment never both take one waiter, and a waiter is paired once.
//
// An entry names the instance that queued it; a waiter whose instance is no
// longer alive (Presence) is dropped when a pairing meets it, never paired.
// So every instance must have run Presence::Heartbeat before it queues anyone.
// Each stay has a ticket, unique across instances, so that a late call (the
// computer player coming after a wait) acts only on the stay it was made for.

#include <cstdint>
#include <optional>
#include <string>

#include "server/cluster/ClusterKeys.h"
#include "server/cluster/RedisLink.h"

namespace cluster {

struct QueueChoice {
    int games = 1;
    std::int64_t stake = 0;
    bool operator==(const QueueChoice&) const = default;
};

class SharedQueue {
  public:
    struct Waiter {
        std::int64_t player = 0;
        std::string instance;  // the instance holding the waiter, to tell it
        std::uint64_t ticket = 0;
    };
    struct Joined {
        bool answered = false;           // false: Redis did not answer, nothing changed
        std::optional<Waiter> opponent;  // taken out of the queue
        std::uint64_t ticket = 0;        // this stay's, when now waiting
    };

    // `instance` is this process's id (NewInstanceId: it holds no space).
    SharedQueue(RedisLink& link, ClusterKeys keys, std::string instance)
        : link_(link), keys_(std::move(keys)), instance_(std::move(instance)) {}

    // Pairs the player with the oldest live waiter of the same choice, or queues
    // the player. A player already waiting is first taken out (a new choice
    // replaces the old).
    Joined Enqueue(std::int64_t player, QueueChoice choice);
    // False when the player was not waiting.
    bool Remove(std::int64_t player);
    // The choice of `player` when still waiting on `ticket`, taken out of the queue.
    std::optional<QueueChoice> TakeIfWaiting(std::int64_t player, std::uint64_t ticket);

  private:
    std::optional<QueueChoice> Take(std::int64_t player, std::string ticket);

    RedisLink& link_;
    const ClusterKeys keys_;
    const std::string instance_;
};

}  // namespace cluster
