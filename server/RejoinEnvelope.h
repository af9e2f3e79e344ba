#pragma once
// "RLRR": an unfinished match as the player who signs in again takes it up.
// It follows the "user_data" that said "rejoin" true. The client reads:
//
//   "tournament" text   "false": a tournament's rounds write their own
//   "type" text         games to play ("1", "3", "5")
//   "coins" text        the stake, an integer
//   "userInfo", "compInfo": {"id", "un", "pp", "cc", "wp", "winset" games won (int),
//                        "score" points in the game in play (int)}: the player, the opponent
//   "tsp" bool          the match is still at its toss (the lobby resumes it)
//   "rmf" bool          a rematch is pending: never, a rematch starts at its toss
//   "is_robot" bool     the opponent is the computer player
//   "rejoin" bool       true when the match is being played, false at the toss
//   "service" text      who serves the next rally ("" at the toss)
//   "nst" int           seconds of the serve count-down; only when "rejoin" is true

#include <cstdint>
#include <string>

#include "engine/Json.h"

namespace server {

// One player as the rejoin state shows them.
struct RejoinCard {
    std::string id;
    std::string name;
    std::string picture;
    int games = 0;   // games won
    int points = 0;  // points in the game in play
};

struct RejoinState {
    int gamesToPlay = 1;
    std::int64_t stake = 0;
    RejoinCard player;    // the one who signs in again
    RejoinCard opponent;  // the computer player's seat when `computerPlayer`
    bool atToss = false;
    bool computerPlayer = false;
    std::string nextServer;  // "" at the toss
};

// Seconds the rejoined phone counts down before the next serve.
inline constexpr int kRejoinServeCountdown = 3;

engine::Json RejoinEnvelope(const RejoinState& state);

}  // namespace server
