#pragma once
// The requests of a random online match, each for the session's own player:
//   "PR" {"speed", "type" (games "1"/"3"/"5"), "coins" (stake)}
//                -> "PRR", then the player waits for the same choice; a stake that
//                   is not offered (bet_list) or above the balance is "OFR"
//                   {"coins": 0, "table": false}. Alone for robot_wait_seconds, the
//                   player gets the computer player. A match of theirs that has not
//                   ended is lost first.
//   "TSP", "FINALTABLE", "CLR", "FT", "SLR", "LET"
//                -> the player's match (OnlineMatch); nothing when there is none
//   "PRC"        -> out of the queue or the match (a running match is lost); "PRCR" always
//   "HOME"       -> "PRCR" at most once, when leaving a match's result screen
//   "REMATCH"    -> "REMATCHR" to the last match's other player; once both asked, a
//                   new match of the same two, games and stake, whose toss waits for
//                   both lobbies; "REMATCHC" when the other will not play it (or is
//                   the computer player)
//   "REFBAT"     (answered by the bank) the lobby is up: a waiting toss goes on
//   "BCTP"       (answered by the lobby) the app went to the background: away
// A player whose connection is gone leaves the queue at once and a match after
// the rejoin window; a sign-in in time takes them back in (Rejoin).
//
// With instances joined by Redis (UseCluster) the queue is the cluster's, and a
// match is refereed by one instance, the one that made it (or took it over once
// its maker stopped): the requests of a player held by another instance come
// over the bus to it, and what it sends its players goes back the same way
// (the hub's players elsewhere). Each instance keeps, for its players whose
// match is refereed elsewhere, which match and where (told by the referee).
//
// Thread-safe: handlers run on many sessions' strands and the timers' thread.
// The registry (the queue and each player's match) has its own lock. A match may
// be locked under it (a rematch agreed and made at once), never the other way
// round: a match never calls back into the registry.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "engine/Json.h"
#include "server/AccountServices.h"
#include "server/AccountStore.h"
#include "server/Bank.h"
#include "server/MatchTimers.h"
#include "server/Matchmaking.h"
#include "server/OnlineMatch.h"
#include "server/RequestRouter.h"
#include "server/ServerSettings.h"
#include "server/SessionHub.h"
#include "server/Storage.h"

namespace server {

class ClusterNode;

class MatchServices {
  public:
    using WallClock = std::function<std::int64_t()>;  // unix seconds

    MatchServices(const ServerSettings& settings, SessionHub& hub, Storage& storage, Bank& bank,
                  WallClock wallClock);
    // The clock the matches wait on (tests drive one by hand); without one,
    // EnsureTimers makes a real-time one.
    void UseTimers(std::shared_ptr<MatchTimers> timers) { timers_ = std::move(timers); }
    void EnsureTimers();
    // The handlers, and the hub's word when a player's connection is gone.
    void Register(RequestRouter& router);
    // Instances joined by Redis: before Register and before the node starts; the
    // node's mail for the matches goes to Arrived and Moved.
    void UseCluster(ClusterNode* node);
    // A player's request carried here from another instance, for their match.
    void Arrived(std::int64_t player, const std::string& code, const engine::Json& data);
    // The player's match is refereed by `owner`.
    void Moved(std::int64_t player, const std::string& match, const std::string& owner);

    // The server stops: every running match ends undecided, its stakes given
    // back; nobody is queued any more. Before the storage closes.
    void AbandonAll();

    // The player's current or last match (null: none).
    std::shared_ptr<OnlineMatch> MatchOf(std::int64_t player) const;
    // The player signed in: back in their unfinished match (none: nothing to
    // rejoin).
    RejoinRoute Rejoin(std::int64_t player);
    size_t Waiting() const;

  private:
    struct Elsewhere {
        std::string match;
        std::string owner;  // the instance refereeing it
    };

    // A player's request for their match: applied when the match is refereed
    // here, otherwise carried to its referee.
    void Route(std::int64_t player, const std::string& code, const engine::Json& data);
    // The request, for the player's match here (null: none here).
    void Apply(std::int64_t player, const std::string& code, const engine::Json& data,
               const std::shared_ptr<OnlineMatch>& match);
    // Carried to the instance refereeing the player's match; false when there is
    // none, or it cannot be reached.
    bool Forward(std::int64_t player, const std::string& code,
                 const engine::Json& data = engine::Json::object());
    // Where the player's match is refereed, when elsewhere; `fresh` reads Redis
    // even when this instance was told.
    std::optional<Elsewhere> ElsewhereOf(std::int64_t player, bool fresh);
    // Each beat: the leases of the matches refereed here renewed, and the
    // matches a stopped instance left taken over.
    void Beat();
    // A match left by a stopped instance, claimed and carried on here (null:
    // another instance was first, or its state cannot be read).
    std::shared_ptr<OnlineMatch> TakeOver(const std::string& id);
    // Each player's instance is told the match is refereed here.
    void Announce(const OnlineMatch& match);
    MatchPorts Ports();

    void Play(RequestContext& context, const engine::Json& envelope);
    void Leave(RequestContext& context);
    void Rematch(std::int64_t player);
    void RobotComes(std::int64_t player, std::uint64_t ticket);
    void PlayerLeft(std::int64_t player);
    // A seat for an account (nullopt: no such account).
    std::optional<MatchSeat> SeatOf(std::int64_t player);
    MatchSeat RobotSeat();
    // A match between the two seats, registered for its players; the registry is locked.
    std::shared_ptr<OnlineMatch> MakeMatch(MatchSeat first, MatchSeat second, MatchChoice choice,
                                           bool tossWhenReady = false);
    void SendTo(RequestContext& context, engine::Json envelope);
    // The shared queue when instances are joined, this instance's otherwise.
    std::optional<Matchmaking::Pairing> Enqueue(std::int64_t player, MatchChoice choice,
                                                std::uint64_t& ticket, bool& answered);
    bool Dequeue(std::int64_t player);
    std::optional<MatchChoice> TakeIfWaiting(std::int64_t player, std::uint64_t ticket);

    const ServerSettings& settings_;
    SessionHub& hub_;
    Storage& storage_;
    Bank& bank_;
    AccountStore accounts_;
    WallClock wallClock_;

    mutable std::mutex mutex_;  // the registry
    Matchmaking queue_;
    std::map<std::int64_t, std::shared_ptr<OnlineMatch>> matches_;
    ClusterNode* cluster_ = nullptr;
    std::map<std::int64_t, Elsewhere> elsewhere_;  // players here, matches refereed elsewhere
    std::map<std::string, std::weak_ptr<OnlineMatch>> owned_;  // refereed here (cluster), by id
    std::uint64_t robots_ = 0;
    // Last: its thread ends before anything its tasks use goes away.
    std::shared_ptr<MatchTimers> timers_;
};

}  // namespace server
