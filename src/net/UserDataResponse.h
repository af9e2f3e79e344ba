#pragma once
// The login's answer "user_data": the player's profile and settings, then the
// scene the player goes to. Routed to LoginProcess in any scene.
//
// Apply, in this order:
//   1. LoginProcess.LastCallFB = false.
//   2. The fields of "data", each applied as it is read, in the order of
//      Fields(): "ult" (preference "SSN" = "GUEST" for "guest", else "FB"), "id",
//      "un", "pp", "friend", "noticount", "inboxcount", "coins", "rackets",
//      "dailybonus", "rateus", "admincount", "feedback", "rejoin", "rfl", "pac"
//      ([table, bat, "#rrggbb"], each checked against the available choices,
//      then saved), "pushflag" (preference "NOTI"). A missing or unreadable field
//      stops here: the fields before it stay applied, nothing below runs.
//   3. Online mode; GS.CoinCount = "coins" as an integer. Coins that are not an
//      integer stop here (the profile stays applied).
//   4. An unfinished match ("rejoin" true): stop, the rejoin state follows.
//   5. In the match scene: back to the lobby.
//   6. In the lobby: the header refreshes; with no match pending the loading
//      indicator hides (and an open tournament screen reloads the lobby), with
//      one pending the lobby reloads; then a replay that was asked for starts.
//   7. Anywhere else (waiting, loading, login): the lobby.
// A "secret" beside the fields (the answer to "GuestSignup" and "FBSignup") is
// kept with "id" as the stored session, even when a field above stopped the
// rest: the account the server made is never lost.
//
// Nothing here writes the offline profile (the preferences "name", "frds",
// "coin", "racket"): the online profile lives in GS.userInfo only.

#include <functional>
#include <span>
#include <string_view>

#include "engine/Json.h"

class UserDataResponse {
  public:
    // How far Apply went.
    enum class Outcome {
        Stopped,   // a field was missing or unreadable
        BadCoins,  // "coins" is not an integer
        Rejoin,    // waiting for the rejoin state
        Match,     // from the match to the lobby
        Lobby,     // in the lobby
        Elsewhere  // from the waiting, loading or login scene to the lobby
    };

    // The lobby's part of step 6; the lobby scene sets these while it is open.
    struct LobbyLinks {
        std::function<void()> SetData;         // the header shows the new profile
        std::function<bool()> tournamentOpen;  // the tournament screen is shown (scale x 1)
        std::function<void()> onDelayReplay;   // the dashboard's delayed replay
    };
    static inline LobbyLinks lobby;

    // The fields of "data", in the order they are read.
    static std::span<const std::string_view> Fields();

    static Outcome Apply(const engine::Json& envelope);
    // Steps 4 to 7 alone, on the profile already applied: what a rejoin state
    // that leads nowhere ("rejoin" false) falls back to, so the player is not
    // left waiting where the profile stopped.
    static Outcome ChooseScene();
};
