/*
 * Signs the player in to the game server and keeps the session that makes a later sign-in
 * possible. Socket openings, login buttons and the end of a maintenance lead to Send, which starts
 * timing the answer. A "user_data" message ends the timing and may start a wait for a match to
 * rejoin, while an "ERROR" message either flags a failed sign-up for the login screen or drops the
 * stored session. The session is spread over a preference and the secret store, and counts only
 * when all its parts are there.
 */
#include "net/LoginProcess.h"

#include <utility>

#include "core/GS.h"
#include "core/Loading.h"
#include "core/PreferenceKeys.h"
#include "core/SceneNames.h"
#include "core/SessionConstants.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/services/SecretStore.h"
#include "net/NetworkCheck.h"
#include "net/SocketEventManager.h"
#include "net/SocketEventReceiver.h"
#include "net/SocketHandler.h"
#include "net/UserDataResponse.h"

namespace {

// A missing store and a missing key both read as "", which HasStoredSession takes as no session.
std::string Secret(std::string_view key) {
    engine::SecretStore* store = engine::SecretStore::Current();
    if (!store) return "";
    return store->Get(key).value_or("");
}

constexpr const char* kRejoinWatch = "WatchRejoin";

bool IsOnline() {
    return GS::Inst && GS::Inst->gameMode == GameMode::Online;
}

}  // namespace

LoginProcess::LoginProcess() {
    AT = prefs::GetString(prefs::AT);
    Permissions = prefs::GetString(prefs::PER);
    Session = prefs::GetString(prefs::SSN);
    if (GS::Inst) {
        GS::Inst->AT = AT;
        GS::Inst->PER = Permissions;
    }
    prefs::SetInt(prefs::FBL, 0);
    SocketHandler::OnSocketOpenCustomCall.Subscribe(
        *this, [this](const std::string& kind) { OnGetCallFromSocketOpen(kind); });
    // Only the first "user_data" after a login is timed: sent at 12.0 s and answered at 12.25 s,
    // it reports 0.25. Later profiles find answerPending_ false and are applied without a
    // measurement.
    SocketEventReceiver::On("user_data", *this, [this](const engine::Json& envelope) {
        if (answerPending_) {
            answerPending_ = false;
            NetworkCheck::Measured(
                static_cast<float>(engine::Time::realtimeSinceStartup() - sentAt_));
        }
        if (UserDataResponse::Apply(envelope) == UserDataResponse::Outcome::Rejoin) WatchRejoin();
    });
    SocketEventReceiver::On("ERROR", *this,
                            [this](const engine::Json& envelope) { OnReceiveError(envelope); });
}

LoginProcess::~LoginProcess() = default;

// ---- the stored session ---------------------------------------------------------

bool LoginProcess::HasStoredSession() {
    return !prefs::GetString(prefs::SSN).empty() && !StoredUserId().empty() &&
           !StoredSecret().empty();
}

std::string LoginProcess::StoredUserId() {
    return Secret(kUidKey);
}

std::string LoginProcess::StoredSecret() {
    return Secret(kSecretKey);
}

// "SSN" is not written here, and HasStoredSession stays false until it is set as well.
void LoginProcess::StoreSession(std::string_view userId, std::string_view secret) {
    engine::SecretStore* store = engine::SecretStore::Current();
    if (!store) {
        engine::log::Warning("login: no secret store; the session is not kept");
        return;
    }
    // If the id cannot be stored, the secret is not tried.
    if (!store->Set(kUidKey, userId) || !store->Set(kSecretKey, secret))
        engine::log::Error("login: the session could not be kept; the next start signs in again");
}

void LoginProcess::ForgetSession() {
    if (engine::SecretStore* store = engine::SecretStore::Current()) {
        store->Delete(kUidKey);
        store->Delete(kSecretKey);
    }
    // The copies in memory are cleared along with the stored ones, so both agree that nobody is
    // signed in.
    if (GS::Inst) GS::Inst->userInfo.ID.clear();
    Session.clear();
    LastCallFB = false;
    prefs::SetString(prefs::SSN, "");
    prefs::Save();
}

// ---- logins ---------------------------------------------------------------------

void LoginProcess::Send(const engine::Json& envelope) {
    if (!SocketHandler::Inst) {
        engine::log::Warning("login: no socket session; " +
                             engine::json::ReadText(envelope, "en").value_or("?") + " not sent");
        return;
    }
    // The time and the flag are set before sending, so the answer finds them ready.
    sentAt_ = engine::Time::realtimeSinceStartup();
    answerPending_ = true;
    SocketHandler::Inst->SendData(envelope);
}

void LoginProcess::OnGetCallFromSocketOpen(const std::string& kind) {
    // Outside online mode a socket opening must not sign anybody in.
    if (!IsOnline()) return;
    if (kind == "RLR" || kind == "FRLR") {
        // Nobody to sign in again: a reconnection after a logout (or before the
        // first sign-in) stays signed out.
        if (!HasStoredSession()) {
            engine::log::Info("login: no stored session, no " + kind);
            return;
        }
        // Both kinds resume the stored session; the kind only selects which envelope carries it.
        Send(kind == "RLR" ? SocketEventManager::RLR() : SocketEventManager::FBRLR());
    } else if (kind == "FBCALL") {
        Send(SocketEventManager::FBSignup());
    } else if (kind == "GCALL") {
        Send(SocketEventManager::GuestSignUp());
    } else {
        engine::log::Info("login: \"" + kind + "\" is no login; nothing sent");
    }
}

// Takes the "RLR" path when a session is stored, which still sends nothing unless the game is
// online. Without a session the login scene opens, except during a match, which it would replace.
void LoginProcess::OnFirstOpen() {
    if (HasStoredSession()) {
        OnGetCallFromSocketOpen("RLR");
        return;
    }
    if (GS::Inst && GS::Inst->GetCurrentScene() == scene::TableTennis) {
        // An offline match is being played: the lobby it returns to is offered
        // the login when the socket next opens.
        engine::log::Info("login: no stored session; signing in waits for the match's end");
        return;
    }
    engine::log::Info("login: no stored session; the login screen");
    OpenLoginScene();
}

// Sends directly, so it does not depend on the online mode as the social sign-in does.
void LoginProcess::LoginGuest() {
    Send(SocketEventManager::GuestSignUp());
}

void LoginProcess::OnSocialSignIn(std::string id, std::string name, std::string email,
                                  std::string token) {
    ID = std::move(id);
    Name = std::move(name);
    EmailID = std::move(email);
    AT = std::move(token);
    // The token goes to GS and the preferences before the login is requested, so both already hold
    // it when the envelope is built.
    if (GS::Inst) GS::Inst->AT = AT;
    prefs::SetString(prefs::AT, AT);
    OnGetCallFromSocketOpen("FBCALL");
}

void LoginProcess::Logout() {
    engine::log::Info("login: logout");
    if (SocketHandler::Inst && SocketHandler::Inst->IsConnected())
        SocketHandler::Inst->SendData(SocketEventManager::Logout());
    ForgetSession();
    // Cancels the timing, so a late "user_data" is not taken for the answer to a login.
    answerPending_ = false;
    if (GS::Inst) GS::Inst->LoadNextScene(scene::Login);
}

void LoginProcess::SignedOutForMaintenance() {
    signedOutForMaintenance_ = true;
    answerPending_ = false;
}

void LoginProcess::SignInAgain() {
    // The exchange clears the flag as it reads it, so one maintenance leads to one sign-in at
    // most, and a repeated call does nothing.
    if (!std::exchange(signedOutForMaintenance_, false)) return;
    if (!HasStoredSession()) {
        engine::log::Info("login: the maintenance is over; no stored session, the login screen");
        OpenLoginScene();
        return;
    }
    engine::log::Info("login: the maintenance is over; signing in again");
    Send(SocketEventManager::RLR());
}

void LoginProcess::WatchRejoin() {
    // A second profile that promises a rejoin restarts the wait instead of adding another.
    engine::CancelInvoke(*this, kRejoinWatch);
    // OnRejoinState cancels this call under the same name. It counts real time, so a paused or
    // slowed game does not stretch the 10 seconds.
    engine::Invoke(
        *this, kRejoinWatch, kRejoinWaitSeconds,
        [] {
            // Looked up when the wait ends, since GS may be gone by then.
            GS* gs = GS::Inst;
            if (!gs) return;
            gs->isCanRejoin = false;
            if (gs->GetCurrentScene() == scene::Menu) {
                // The lobby stays as it is; only the waiting ends.
                if (Loading::Inst) Loading::Inst->HideLodingIndicator();
                return;
            }
            engine::log::Info("login: no match to rejoin came; the lobby opens");
            gs->isTournament = false;
            gs->LoadNextScene(scene::Menu);
        },
        engine::TimeKind::Real);
}

void LoginProcess::OnRejoinState() {
    engine::CancelInvoke(*this, kRejoinWatch);
}

// ---- refusals ---------------------------------------------------------------------

void LoginProcess::OnReceiveError(const engine::Json& envelope) {
    const engine::Json& data = SocketEventReceiver::Data(envelope);
    std::string code = engine::json::ReadText(data, "code").value_or("");
    std::string message = engine::json::ReadText(data, "message").value_or("");
    if (code == "GuestSignup" || code == "FBSignup") {
        // The login screen shows it (SessionConstants.f_loginerror).
        answerPending_ = false;
        // A missing message was read as "", so the player still gets a readable text.
        l_error = message.empty() ? "The game server refused the sign-in." : message;
        SessionConstants::f_loginerror = true;
        if (GS::Inst) GS::Inst->isFBLoginFlow = false;
        return;
    }
    // An "RLR" error with any other message keeps the stored session; only the exact kNotSignedIn
    // text drops it.
    if (code != "RLR" || message != kNotSignedIn) return;
    // The server no longer knows this session (an unknown id, a wrong secret,
    // a displaced or logged-out connection): sign in afresh.
    engine::log::Info("login: the server refused the stored session; the login screen");
    answerPending_ = false;
    // The session goes before the scene changes, so a reconnection in between finds nothing to
    // sign in with.
    ForgetSession();
    OpenLoginScene();
}

void LoginProcess::OpenLoginScene() {
    GS* gs = GS::Inst;
    if (!gs) return;
    std::string scene = gs->GetCurrentScene();
    if (scene == scene::Login) return;
    // Loading a scene here would cut across start-up, so only its target is changed: a NextScene
    // of scene::Menu becomes scene::Login, and any other target stays.
    if (scene == scene::Splash || scene == scene::Loading || scene == scene::Wait ||
        scene.empty()) {
        // Start-up is still on its way to the next scene: let it go to "Login".
        if (gs->NextScene == scene::Menu) gs->NextScene = std::string(scene::Login);
        return;
    }
    gs->LoadNextScene(scene::Login);
}
