#pragma once
// Which instance referees a match, and the match's state for whoever referees
// it next. The owner holds a lease (a key naming it, with an expiry) and renews
// it while the match runs, every lease / 3 or so; after each change it saves the
// state, a blob whose contents are the caller's. When the owner is killed its
// lease runs out: then, and not before, another instance may claim the match
// and load the last state saved.
//
// Every write is checked against the lease inside the same script, so an owner
// that lost its lease (stalled past it) can no longer renew or save over the
// new owner; it learns so from a false answer and must stop refereeing.
//
// A saved state outlives the lease (`stateLifetime`), so that a match nobody
// claimed in time is not kept forever. Any thread may call it.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/cluster/ClusterKeys.h"
#include "server/cluster/RedisLink.h"

namespace cluster {

struct MatchOwnershipOptions {
    std::chrono::milliseconds lease{10000};
    std::chrono::milliseconds stateLifetime{std::chrono::hours(1)};
};

class MatchOwnership {
  public:
    MatchOwnership(RedisLink& link, ClusterKeys keys, std::string instance,
                   MatchOwnershipOptions options = {})
        : link_(link), keys_(std::move(keys)), instance_(std::move(instance)), options_(options) {}

    // True when this instance owns the match now: nobody held it (a new match,
    // or its owner's lease ran out), or this instance already did (renewed).
    bool Claim(std::string_view match);
    // True when this instance still held the lease, now renewed.
    bool Renew(std::string_view match);
    // The instance holding the lease ("" for none, or when Redis is away).
    std::string Owner(std::string_view match);

    // Stores the state, when this instance holds the lease.
    bool SaveState(std::string_view match, std::string_view state);
    // The last state saved, nullopt when there is none.
    std::optional<std::string> LoadState(std::string_view match);

    // The match is over: lease and state go, when this instance holds the lease.
    bool Finish(std::string_view match);
    // Matches with a saved state and no owner: those a killed instance left, to claim.
    std::vector<std::string> Orphans();

  private:
    static std::string Millis(std::chrono::milliseconds time) {
        return std::to_string(time.count());
    }

    RedisLink& link_;
    const ClusterKeys keys_;
    const std::string instance_;
    const MatchOwnershipOptions options_;
};

}  // namespace cluster
