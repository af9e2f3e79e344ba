#pragma once
// How the tt-server instances behind one load balancer act as one server,
// through one shared Redis. Every key and channel begins with one configurable
// prefix (ClusterKeys); each process has an instance id of its own, new at
// every start (NewInstanceId).
//
// - Presence: "<p>player:<id>" names the instance holding the player's
//   connection, with an expiry; "<p>instance:<id>" says the instance is alive.
//   The instance's heartbeat renews both, so a killed instance's players are
//   free, and its queue entries void, one lease after its last heartbeat.
// - The bus (this class): each instance subscribes to "<p>to:<instance>". A
//   message for a player elsewhere (a push, a relayed stroke, "AnotherLogin")
//   is published on the holding instance's channel as "<player> <envelope>";
//   that instance hands (player, envelope) to its callback. Pub/sub keeps
//   nothing: a message published while the receiver was away is lost, and the
//   subscriber's `subscribed` callback is the moment to catch up.
// - SharedQueue: the waiting players of every (games, stake), for all
//   instances. Joining pairs with the oldest live waiter of the same choice, in
//   one Lua script (EVAL), so that two instances pairing at once never take the
//   same player twice; an entry of a dead instance is dropped when met.
// - MatchOwnership: one instance referees a match at a time, holding
//   "<p>match:<id>:owner" as a lease it renews; after each change it stores the
//   match's state (a blob of the caller's), so that when the owner is killed and
//   its lease runs out, another instance claims the match and carries on from
//   the last state. Writes check the lease in the same script, so an owner that
//   lost its lease cannot overwrite its successor.
//
// The scripts build key names from the prefix themselves: the design assumes one
// Redis (or one primary), not a sharded Redis Cluster.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "server/cluster/ClusterKeys.h"
#include "server/cluster/Presence.h"
#include "server/cluster/RedisLink.h"
#include "server/cluster/RedisSubscriber.h"

namespace cluster {

class InstanceBus {
  public:
    // Runs on the subscriber's thread, one message at a time; must not throw.
    using Delivery = std::function<void(std::int64_t player, const std::string& envelope)>;

    // Publishes through `link`; receives on a connection of its own.
    InstanceBus(RedisLink& link, ClusterKeys keys, std::string instance,
                RedisSubscriberOptions options = {})
        : link_(link),
          keys_(std::move(keys)),
          instance_(std::move(instance)),
          subscriber_(options) {}

    // Starts listening on this instance's channel; `subscribed` (may be empty) is
    // called after each (re)subscription. False with `error` as RedisSubscriber.
    bool Start(std::string_view address, Delivery delivery, std::function<void()> subscribed,
               std::string& error);
    // No delivery after it returns.
    void Stop() { subscriber_.Stop(); }

    // True when the instance received it (it was subscribed at that moment).
    bool Send(std::string_view instance, std::int64_t player, std::string_view envelope);
    // To whichever instance holds the player; false when none does or it missed it.
    bool SendToPlayer(Presence& presence, std::int64_t player, std::string_view envelope);

    // The text on the channel, and back (false for anything else, which is dropped).
    static std::string Frame(std::int64_t player, std::string_view envelope);
    static bool Unframe(std::string_view payload, std::int64_t& player, std::string& envelope);

  private:
    RedisLink& link_;
    const ClusterKeys keys_;
    const std::string instance_;
    RedisSubscriber subscriber_;
};

}  // namespace cluster
