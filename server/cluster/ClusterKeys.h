#pragma once
// The names of everything the tt-server instances keep in their shared Redis,
// all under one prefix (so that several deployments, or tests, can share a
// server), and the id of this process among the instances.
//
// The scripts of Presence, SharedQueue and MatchOwnership build some of these
// names themselves, from the prefix, in the same form: a change here is a
// change there.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cluster {

class ClusterKeys {
  public:
    // A prefix is one to 64 printable characters with no space ("tt:");
    // nullopt with `error` otherwise.
    static std::optional<ClusterKeys> Make(std::string_view prefix, std::string& error);

    const std::string& prefix() const { return prefix_; }

    // Set, with an expiry, while the instance's heartbeat runs.
    std::string Instance(std::string_view instance) const;
    // What other instances publish for this instance's players.
    std::string InstanceChannel(std::string_view instance) const;
    // The instance holding the player's connection.
    std::string Player(std::int64_t player) const;
    // The match the player is in, or was in last.
    std::string PlayerMatch(std::int64_t player) const;
    // The waiting players of one choice, oldest first (a sorted set), their
    // entries (a hash: player -> "games stake instance ticket"), and the tickets.
    std::string Queue(int games, std::int64_t stake) const;
    std::string QueueEntries() const;
    std::string QueueTickets() const;
    // The instance refereeing a match, its state, and every match that has an owner
    // or a state.
    std::string MatchOwner(std::string_view match) const;
    std::string MatchState(std::string_view match) const;
    std::string Matches() const;

  private:
    explicit ClusterKeys(std::string prefix) : prefix_(std::move(prefix)) {}
    std::string prefix_;
};

// A new id for this process, different for every start of every instance on
// every machine: 16 random hex digits.
std::string NewInstanceId();

}  // namespace cluster
