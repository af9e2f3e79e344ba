#pragma once
// This instance among the tt-server instances of one game, joined through one
// Redis (the `redis` setting): its presence, the bus between instances, the
// shared matchmaking queue and the leases of the matches it referees
// (server/cluster/README.md has the keys).
//
// For the hub it is where the players of other instances are: a sign-in here
// takes the player from the instance that held them ("AnotherLogin" there), and
// a message for a player held elsewhere is carried there. For the matches it
// carries a player's request to the instance refereeing their match, and tells a
// player's instance which instance that is.
//
// One thread beats: every third of the shorter lease it renews this instance's
// presence (unbinding the players another instance took meanwhile) and then runs
// the beat listeners (the matches' leases and the take-over of matches that a
// stopped instance left).
//
// A message for a player held elsewhere is one script on Redis (find the
// holding instance, publish on its channel): one round trip.
//
// What travels on the bus, as JSON after the player's id:
//   {"k": "d", "e": envelope}            to the player's session here
//   {"k": "x"}                           the player signed in elsewhere
//   {"k": "m", "c": code, "d": data}     the player's request, for the match refereed here
//   {"k": "o", "m": match, "o": owner}   the player's match is refereed by `owner`

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/Json.h"
#include "server/ServerSettings.h"
#include "server/SessionHub.h"
#include "server/cluster/ClusterKeys.h"
#include "server/cluster/InstanceBus.h"
#include "server/cluster/MatchOwnership.h"
#include "server/cluster/Presence.h"
#include "server/cluster/RedisLink.h"
#include "server/cluster/SharedQueue.h"

namespace server {

class ClusterNode : public PlayersElsewhere {
  public:
    // What the matches are told from other instances (on the bus's thread, one
    // message at a time, in the order they were sent).
    struct MatchMail {
        std::function<void(std::int64_t player, const std::string& code, const engine::Json& data)>
            request;
        std::function<void(std::int64_t player, const std::string& match, const std::string& owner)>
            moved;
    };

    ClusterNode(const ServerSettings& settings, SessionHub& hub);
    ~ClusterNode() override;
    ClusterNode(const ClusterNode&) = delete;
    ClusterNode& operator=(const ClusterNode&) = delete;

    // Connects, beats once and subscribes before it returns, so that nobody is
    // served before this instance is known; false with `error` when Redis cannot
    // be reached or the settings are wrong.
    bool Start(MatchMail mail, std::string& error);
    // No beat and no bus message after it returns; the players here are let go.
    void Stop();
    // Run on the beat's thread after each presence beat. Before Start.
    void OnBeat(std::function<void()> listener) { beatListeners_.push_back(std::move(listener)); }

    const std::string& instance() const { return instance_; }
    cluster::SharedQueue& queue() { return *queue_; }
    cluster::MatchOwnership& ownership() { return *ownership_; }
    cluster::Presence& presence() { return *presence_; }

    // The player's request to the instance refereeing their match; false when it
    // did not get there (that instance is gone).
    bool SendRequest(std::string_view owner, std::int64_t player, std::string_view code,
                     const engine::Json& data);
    // Tells the instance holding the player (when it is another) that their
    // match is refereed here.
    void TellMoved(std::int64_t player, std::string_view match);

    // Whether that instance listens on its channel now (one that was killed
    // does not, even while its leases last).
    bool Listening(std::string_view instance);
    // Whether the player's session can be reached now: here, or on another
    // instance that listens.
    bool Reachable(std::int64_t player);

    // The match the player is in or was in last, kept as long as a match's state.
    void SetPlayerMatch(std::int64_t player, std::string_view match);
    std::optional<std::string> PlayerMatch(std::int64_t player);

    // PlayersElsewhere
    void Claimed(std::int64_t player) override;
    void Released(std::int64_t player) override;
    bool Deliver(std::int64_t player, const engine::Json& envelope) override;

  private:
    void Arrived(std::int64_t player, const std::string& text);
    void Beat();
    void BeatLoop();
    std::chrono::milliseconds BeatInterval() const;
    // The link this thread sends its bus messages on.
    cluster::RedisLink& SendLink();

    const ServerSettings& settings_;
    SessionHub& hub_;
    const std::string instance_;
    std::optional<cluster::ClusterKeys> keys_;
    cluster::RedisLink link_;
    // The bus's messages go over several connections, one chosen by the sending
    // thread: one connection would make every instance's thread wait for every
    // other's round trip. A match sends under its lock and each send waits for
    // Redis's answer, so one match's messages keep their order.
    std::vector<std::unique_ptr<cluster::RedisLink>> sendLinks_;
    std::optional<cluster::Presence> presence_;
    std::optional<cluster::SharedQueue> queue_;
    std::optional<cluster::MatchOwnership> ownership_;
    std::optional<cluster::InstanceBus> bus_;
    MatchMail mail_;
    std::vector<std::function<void()>> beatListeners_;

    std::mutex beatMutex_;
    std::condition_variable beatWake_;
    bool stopping_ = false;
    std::thread beat_;
};

}  // namespace server
