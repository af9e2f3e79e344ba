#pragma once
// Which instance holds which player's connection, and which instances are alive.
//
// Claim() marks a player as held here (a key naming this instance, with an
// expiry) and says who held the player before, so that the older connection can
// be told "AnotherLogin" wherever it is. Heartbeat(), called by the instance
// every lease / 3 or so, renews this instance's own key and those of its players;
// when an instance is killed its keys expire and its players are free after one
// lease. A heartbeat never takes back a player another instance has claimed
// since: it names those players, for this instance to unbind.
//
// Any thread may call it (the link takes turns). A Redis that cannot be reached
// answers nullopt / false and is logged by the link.

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "server/cluster/ClusterKeys.h"
#include "server/cluster/RedisLink.h"

namespace cluster {

struct PresenceOptions {
    std::chrono::milliseconds lease{15000};
};

class Presence {
  public:
    Presence(RedisLink& link, ClusterKeys keys, std::string instance, PresenceOptions options = {})
        : link_(link), keys_(std::move(keys)), instance_(std::move(instance)), options_(options) {}

    const std::string& instance() const { return instance_; }

    // The instance that held the player until now ("" for none; this instance's
    // id when it already did), or nullopt when Redis did not answer.
    std::optional<std::string> Claim(std::int64_t player);
    // The instance holding the player ("" for none).
    std::optional<std::string> Holder(std::int64_t player);
    // Lets the player go, when this instance holds it (a connection that ended).
    bool Release(std::int64_t player);
    // Renews this instance and its players; returns the players other instances
    // took meanwhile (no longer held here). Empty as well when Redis is away.
    std::vector<std::int64_t> Heartbeat();
    // Whether that instance's heartbeat is still running.
    bool InstanceAlive(std::string_view instance);

  private:
    std::string LeaseText() const { return std::to_string(options_.lease.count()); }

    RedisLink& link_;
    const ClusterKeys keys_;
    const std::string instance_;
    const PresenceOptions options_;
    std::mutex mutex_;
    std::set<std::int64_t> held_;
};

}  // namespace cluster
