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
// Thread-safe: handlers run on many sessions' strands and the timers' thread.
// The registry (the queue and each player's match) has its own lock, never held
// while a match is locked.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "engine/Json.h"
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

    // The server stops: every running match ends undecided, its stakes given
    // back; nobody is queued any more. Before the storage closes.
    void AbandonAll();

    // The player's current or last match (null: none).
    std::shared_ptr<OnlineMatch> MatchOf(std::int64_t player) const;
    // The player signed in: back in their unfinished match, whose state
    // ("RLRR") is returned; nullopt when there is none.
    std::optional<engine::Json> Rejoin(std::int64_t player);
    size_t Waiting() const;

  private:
    void Play(RequestContext& context, const engine::Json& envelope);
    void Leave(RequestContext& context);
    void Rematch(RequestContext& context);
    void RobotComes(std::int64_t player, std::uint64_t ticket);
    void PlayerLeft(std::int64_t player);
    // A seat for an account (nullopt: no such account).
    std::optional<MatchSeat> SeatOf(std::int64_t player);
    MatchSeat RobotSeat();
    // A match between the two seats, registered for its players; the registry is locked.
    std::shared_ptr<OnlineMatch> MakeMatch(MatchSeat first, MatchSeat second, MatchChoice choice,
                                           bool tossWhenReady = false);
    void SendTo(RequestContext& context, engine::Json envelope);

    const ServerSettings& settings_;
    SessionHub& hub_;
    Storage& storage_;
    Bank& bank_;
    AccountStore accounts_;
    WallClock wallClock_;

    mutable std::mutex mutex_;  // the registry
    Matchmaking queue_;
    std::map<std::int64_t, std::shared_ptr<OnlineMatch>> matches_;
    std::uint64_t robots_ = 0;
    // Last: its thread ends before anything its tasks use goes away.
    std::shared_ptr<MatchTimers> timers_;
};

}  // namespace server
