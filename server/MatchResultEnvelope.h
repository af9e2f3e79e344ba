#pragma once
// "HTHR": the end of a match as one player's result screen shows it, written
// from the referee's outcome. Each player gets their own: "type" and the order
// of "userInfo" (the receiver) and "compInfo" (the opponent) are the
// receiver's side. The screen reads the fields in this order and stops at the
// first one missing:
//
//   "tournament" bool   false: a tournament's rounds write their own
//   "type" text         "win" or "lose"
//   "dpf" bool          true: the result is shown
//   "status" text       a tournament's stage; "0"
//   "reason" text       "1" timed out (three missed serves), "2" left, "3" played to the end
//   "isBuddy" bool      the screen offers a buddy request to the opponent
//   "userInfo", "compInfo": {"un" name, "pp" picture address, "tp" points won in the
//                        match, "winset" games won, "cc" flag address}

#include <optional>
#include <string>
#include <string_view>

#include "engine/Json.h"
#include "server/MatchReferee.h"

namespace server {

// How a player is shown: the profile's name and picture, and a flag.
struct ResultCard {
    std::string name;
    std::string picture;
    std::string flag;
};

enum class MatchEndReason { TimedOut = 1, Left = 2, Played = 3 };

// nullopt when `receiver` did not play the match.
std::optional<engine::Json> MatchResultEnvelope(const MatchOutcome& outcome,
                                                std::string_view receiver,
                                                const ResultCard& receiverCard,
                                                const ResultCard& opponentCard,
                                                bool offerBuddyRequest,
                                                MatchEndReason reason = MatchEndReason::Played);

}  // namespace server
