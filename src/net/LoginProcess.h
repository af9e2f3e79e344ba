#pragma once
// Who the player is to the game server, and the login that says so
// (LoginProcess::Inst, on the persistent game-data object).
//
// The stored session: the preference "SSN" ("GUEST" or "FB") together with the
// player's id "UID" and the server-issued "SECRET" in the owner-only secret
// store. The server issues the secret when "GuestSignup" creates a guest and
// when "FBSignup" signs a social account in; "RLR" carries it back. Without a
// whole stored session there is nobody to sign in again: no "RLR" is sent and
// the player is shown the "Login" scene.
//
// When the socket opens:
//   - the first "open" of the process: "RLR" when a session is stored, else the
//     "Login" scene instead of an online lobby (OnFirstOpen);
//   - an "open" after a close or a reconnection attempt: OnSocketOpenCustomCall
//     with "RLR" or "FRLR" (OnGetCallFromSocketOpen).
// The server's refusal "ERROR" {"code": "RLR", "message": "not signed in"}
// forgets the stored session and opens "Login"; so does Logout, after telling
// the server. Neither leaves anything a reconnection could sign in with.
//
// Main thread only.

#include <string>
#include <string_view>

#include "engine/Json.h"
#include "engine/Object.h"

class LoginProcess : public engine::Object, public engine::Singleton<LoginProcess> {
  public:
    // Secret-store keys of the stored session.
    static constexpr std::string_view kUidKey = "UID";
    static constexpr std::string_view kSecretKey = "SECRET";
    // The server's refusal of an "RLR" that names nobody it can sign in.
    static constexpr std::string_view kNotSignedIn = "not signed in";
    // Real seconds a profile with "rejoin" true waits for the rejoin state it promised.
    static constexpr float kRejoinWaitSeconds = 10;

    // Reads AT, Permissions and Session from the store ("AT", "PER", "SSN"),
    // sets "FBL" to 0, subscribes to the socket session's login event and
    // registers for "user_data" and "ERROR" with the dispatcher (when there is one).
    LoginProcess();
    ~LoginProcess() override;
    LoginProcess(const LoginProcess&) = delete;
    LoginProcess& operator=(const LoginProcess&) = delete;

    std::string ID, Name, EmailID;  // the social account, sent by "FBSignup"
    std::string AT;                 // social access token (kept in the secret store)
    std::string Permissions;        // granted social permissions
    std::string Session;            // "GUEST", "FB" or ""
    bool LastCallFB = false;  // the next login after a reconnection is the social one ("FRLR")
    std::string l_error;      // text of the last social-login error

    // Sends the login `kind` names, only while the game is online: "RLR" and
    // "FRLR" (when a session is stored), "FBCALL" ("FBSignup"), "GCALL"
    // ("GuestSignup"). Any other kind sends nothing.
    void OnGetCallFromSocketOpen(const std::string& kind);
    // The first "open" of the process (the socket session calls it).
    void OnFirstOpen();
    // The login screen's guest button: "GuestSignup".
    void LoginGuest();
    // The social provider's answer: the account, its token (also kept as the
    // secret "AT"), then "FBSignup".
    void OnSocialSignIn(std::string id, std::string name, std::string email, std::string token);
    // Signs out: "LOGOUT" to the server, the stored session forgotten, "Login".
    void Logout();
    // The server signed every player out for a maintenance: the stored session
    // is kept, and SignInAgain uses it once the maintenance is over.
    void SignedOutForMaintenance();
    // The maintenance is over and the connection is still up: "RLR" with the
    // stored session (the "Login" scene without one). Does nothing unless a
    // maintenance signed the player out.
    void SignInAgain();

    // "SSN" is set and the secret store holds "UID" and "SECRET".
    static bool HasStoredSession();
    static std::string StoredUserId();
    static std::string StoredSecret();
    // Keeps the id and the secret the server issued.
    static void StoreSession(std::string_view userId, std::string_view secret);
    // Forgets "UID", "SECRET", userInfo.ID and Session; "SSN" becomes "" (saved).
    void ForgetSession();

    // The rejoin state the last profile promised has come and led somewhere
    // (the match, the toss, the lobby): the wait for it ends.
    void OnRejoinState();

    // The server's "ERROR" answers that concern the login: a refused
    // "GuestSignup" or "FBSignup" sets SessionConstants.f_loginerror with
    // l_error = its message (the login screen shows it); a refused "RLR"
    // forgets the session.
    void OnReceiveError(const engine::Json& envelope);

  private:
    // A profile that promised an unfinished match: when no rejoin state has
    // come kRejoinWaitSeconds later, the player is taken to the lobby (from
    // the waiting, loading or login scene, or from a match the server no
    // longer plays); one already in the lobby only stops waiting.
    void WatchRejoin();
    // Sends a login and starts timing its answer.
    void Send(const engine::Json& envelope);
    // Loads "Login" unless it is open already (or a match is being played).
    static void OpenLoginScene();

    double sentAt_ = 0;  // real time the last login went out
    bool answerPending_ = false;
    bool signedOutForMaintenance_ = false;
};
