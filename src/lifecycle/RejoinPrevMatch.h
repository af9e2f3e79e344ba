#pragma once
// The server's rejoin state "RLRR", which follows a sign-in whose profile said
// "rejoin" true: the unfinished match the server kept for the player, taken up
// again. Routed from the dispatcher in any scene (the waiting, login, lobby or
// match scene). Fields of "data" are read in this order, each applied as it is
// read (text values with their quotes stripped):
//   1. "tournament": "true" sets GS.isTournament; a tournament state without
//      "userInfo" loads the lobby and ends here; otherwise the tournament round
//      timer starts again with "gt" seconds.
//   2. Online mode; the rally state's globals reset (Constant::ResetGlobalVariable).
//   3. "userInfo" ("id", "un", "pp", "cc", "wp") to GS.userInfo, "compInfo" to
//      GS.OppInfo.
//   4. "tsp" (GS.isTossSelPending), "is_robot", then a new online match of
//      "type" games for "coins" (GS.StartNewMatch, which marks it unfinished;
//      the length also to GS.Gameset, which the match scene shows), against
//      the opponent.
//   5. "rmf" and "tsp": the rematch is agreed and the lobby takes over; "tsp"
//      alone: the lobby resumes the toss (loaded unless it is open).
//   6. "rejoin" (GS.isCanRejoin). False: the unfinished-match marker is
//      cleared and the scene the profile held back is chosen after all
//      (UserDataResponse::ChooseScene), so nobody is left waiting.
//   7. "nst", when present: the serve count-down's seconds
//      (GS.nextserviceTimer), and the match waits for the server's shot clock;
//      without it the rackets move at once and the match goes on at once.
//   8. The scores: "winset" and "score" of "userInfo" and "compInfo" (games
//      and points of each side).
//   9. "service" (who serves the next rally); the match is marked rejoined and
//      the match scene loads, where it resumes.
// A missing or unreadable field stops the handling there (logged; the fields
// before it stay applied): the login's own wait for the rejoin state then
// takes the player to the lobby. Every other outcome ends that wait.

#include "engine/Json.h"

enum class RejoinOutcome {
    Stopped,      // a field was missing or unreadable
    Lobby,        // a tournament state without the player: the lobby
    Rematch,      // an agreed rematch: the lobby sets up its toss
    Toss,         // the match is still at the toss: the lobby resumes it
    NotRejoined,  // the match cannot be rejoined
    Match         // the match scene resumes the match
};

// Applies the rejoin state ("data" of "RLRR").
RejoinOutcome OnRejoinPrevMatch(const engine::Json& data);

// The dispatcher's entry: one whole "RLRR" envelope.
void ReceiveRejoinState(const engine::Json& envelope);
