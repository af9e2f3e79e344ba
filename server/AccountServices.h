#pragma once
// Signing players in and out:
//   "GuestSignup" {"sno", ...}   -> a new guest on that device, with a fresh secret and
//                                   the starting coins: "user_data" with "secret"
//   "FBSignup" {"id", "un", "email", "at", "sno", ...}
//                                -> the social token "at" is checked (DevSocialProvider);
//                                   the account of that social id, made on its first
//                                   sign-in, with a fresh secret: "user_data" with "secret"
//   "RLR" {"UserId", ..., "secret"}
//                                -> the account "UserId" when "secret" is its secret:
//                                   "user_data" without one. Its social form carries
//                                   "fdata" (an "FBSignup" envelope): the secret is tried
//                                   first, then the social token as "FBSignup" does.
//   "LOGOUT"                     -> the session is signed out; nothing is answered
//   "TRACKREPO"                  accepted, nothing to answer
//
// A sign-in binds the session to the player (the older session of the same
// player, if any, is told "AnotherLogin" and signed out) and runs the router's
// login handlers. A player with an unfinished match gets it back: "user_data"
// says "rejoin" true, and the match's state "RLRR" follows the login pushes. A refused "RLR"
// answers "ERROR" "not signed in", also on a session that was signed out by a logout or by a newer
// sign-in; the client then starts again from its login screen. A refused "FBSignup" answers "ERROR"
// "social sign-in refused". Ids in the bodies are only claims: the secret or the social token
// decides.

#include <cstdint>
#include <functional>
#include <optional>

#include "engine/Json.h"
#include "server/AccountStore.h"
#include "server/DevSocialProvider.h"
#include "server/RequestRouter.h"
#include "server/ServerSettings.h"
#include "server/SessionHub.h"

namespace server {

// How a player who signs in goes back into an unfinished match: its state
// ("RLRR") at once when the match is refereed here, or by asking the instance
// that referees it, which sends the state itself once the player is bound here.
struct RejoinRoute {
    std::optional<engine::Json> state;
    std::function<void()> ask;
    bool any() const { return state.has_value() || static_cast<bool>(ask); }
};

class AccountServices {
  public:
    using WallClock = std::function<std::int64_t()>;  // unix seconds

    AccountServices(const ServerSettings& settings, Storage& storage, SessionHub& hub,
                    WallClock wallClock);
    // The provider whose tokens "FBSignup" accepts (null: every one is
    // refused); set before the server accepts connections.
    void SetSocialProvider(const DevSocialProvider* provider) { provider_ = provider; }
    // Takes the signed-in player back into their unfinished match and gives its
    // state ("RLRR"), or nullopt when they have none. Set before the server
    // accepts connections; without it nobody rejoins.
    using Rejoin = std::function<RejoinRoute(std::int64_t player)>;
    void SetRejoin(Rejoin rejoin) { rejoin_ = std::move(rejoin); }
    void Register(RequestRouter& router);

    static constexpr std::string_view kNotSignedIn = "not signed in";
    static constexpr std::string_view kSocialRefused = "social sign-in refused";
    // A sign-in that failed on the server's side: the client keeps its session.
    static constexpr std::string_view kTryAgain = "storage error, try again";

  private:
    void GuestSignup(RequestContext& context, const engine::Json& data);
    void SocialSignup(RequestContext& context, const engine::Json& data);
    void Relogin(RequestContext& context, const engine::Json& data);
    void Logout(RequestContext& context);
    // The account a social sign-in names when its token checks out, with a
    // fresh secret; nullopt (with a log line) otherwise.
    std::optional<Account> SocialAccount(RequestContext& context, const engine::Json& data);
    // Answers the sign-in and binds the session. `issuedSecret` is sent along
    // when the sign-in issued one.
    void SignedIn(RequestContext& context, const Account& account, const std::string& issuedSecret);

    const ServerSettings& settings_;
    AccountStore accounts_;
    SessionHub& hub_;
    WallClock wallClock_;
    const DevSocialProvider* provider_ = nullptr;
    Rejoin rejoin_;
};

}  // namespace server
