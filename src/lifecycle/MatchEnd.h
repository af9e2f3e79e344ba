#pragma once
// The end of an online or tournament match as the server announces it: the
// handling of one "HTHR" message envelope ({"en": "HTHR", "data": {...}}),
// for the message dispatcher to call. In order:
//   1. the stored tournament state ("ground", "SAVEDATA") is forgotten and
//      Constant::re_Join cleared;
//   2. in the match scene the score board hides;
//   3. "tournament", "type", "dpf" and (tournament only) "status" are read;
//   4. with "dpf" true and the player still in the match (not left through the
//      exit box): the tournament winner screen (a won final, "status" "3") or
//      the result screen shows it; outside the match scene the result is kept
//      in GS and the match scene is loaded again to show it;
//   5. otherwise nothing is shown and the tournament and leave flags reset.
// A missing field stops the handling there (logged); nothing is thrown.

#include "engine/Json.h"

void ReceiveMatchEnd(const engine::Json& message);
