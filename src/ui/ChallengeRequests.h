#pragma once
// The requests of matchmaking and challenges, built in one place because the
// toss screen, the buddies list, the challenge banner, the in-match alert and
// the dashboard all send them. Each returns the whole message envelope.
// `sets` is written as a decimal integer text, a stake by
// ServerRequests::StakeText, "speed" as a JSON number; everything else is text.

#include <string_view>

#include "core/HTHRequestInfo.h"
#include "engine/Json.h"

namespace requests {

// A random opponent: "speed", "type", "coins".
engine::Json PR(int sets, float bet);
// The list of online friends: no fields.
engine::Json HSFC();
// Challenging an online friend: "rUserId", "speed", "type", "coins".
engine::Json FR(std::string_view friendId, int sets, float bet);
// The challenge proper after "FRR": "rUserId", "type", "coins", "speed".
engine::Json FPR(std::string_view opponentId, int sets, float bet);
// Accepting a challenge: its id, set count and stake as they were received.
engine::Json AFPR(const HTHRequestInfo& challenge);
// Declining a challenge on the lobby banner ("rUserId", "type") ...
engine::Json CFPR(std::string_view challengerId, std::string_view sets);
// ... and during an online match ("rUserId" only).
engine::Json CFPR(std::string_view challengerId);
// Opening a chat with a player, and blocking one.
engine::Json MESSAGE(std::string_view userId);
engine::Json BRB(std::string_view userId);

}  // namespace requests
