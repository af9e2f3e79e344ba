// The stored session from the socket's first "open" to the logout: what is
// sent, when the login screen is offered, and what a refusal forgets.
#include <gtest/gtest.h>

#include "core/GS.h"
#include "net/LoginFixture.h"
#include "net/NetworkCheck.h"

namespace {

using engine::Json;

class LoginSession : public nettest::LoginFixture {
  protected:
    // The socket closes and the reconnect loop opens it again.
    void Reconnect() {
        int before = fake->connects;
        handler->Close();
        fake->Fire("close");
        ASSERT_TRUE(RunUntil([&] { return fake->connects > before; }, 5));
        fake->Fire("open");
    }

    static Json Error(const char* code, const char* message) {
        return Json{{"en", "ERROR"}, {"data", {{"code", code}, {"message", message}}}};
    }

    bool SessionGone() const {
        return !LoginProcess::HasStoredSession() && LoginProcess::StoredUserId().empty() &&
               LoginProcess::StoredSecret().empty() && prefs::GetString(prefs::SSN).empty() &&
               gs->userInfo.ID.empty();
    }
};

TEST_F(LoginSession, TheFirstOpenSignsTheStoredSessionIn) {
    StoreSession();
    InScene("Loading");
    StartSession();
    auto sent = Sent();
    ASSERT_EQ(SentCodes(), std::vector<std::string>{"RLR"});
    EXPECT_EQ(sent[0]["data"]["UserId"], "42");
    EXPECT_EQ(sent[0]["data"]["secret"], "issued-secret-42");
    EXPECT_EQ(gs->NextScene, "Menu");  // start-up goes on to the lobby
}

TEST_F(LoginSession, WithNoSessionTheFirstOpenOffersTheLoginScreen) {
    struct Case {
        const char* scene;
        const char* next;  // GS.NextScene afterwards
        const char* loaded;
    };
    // Start-up still on its way turns towards "Login"; the lobby loads it.
    for (Case c : {Case{"Splash", "Login", "Splash"}, Case{"Loading", "Login", "Loading"},
                   Case{"Wait", "Login", "Wait"}, Case{"Menu", "Login", "Wait"},
                   Case{"Login", "Menu", "Login"}}) {
        SCOPED_TRACE(c.scene);
        TearDown();
        SetUp();
        InScene(c.scene);
        StartSession();
        runtime.Frame(kFrame);
        EXPECT_TRUE(Sent().empty());
        EXPECT_EQ(gs->NextScene, c.next);
        EXPECT_EQ(gs->GetCurrentScene(), c.loaded);
    }
}

TEST_F(LoginSession, HalfASessionIsNoSession) {
    // "SSN" without the secret (an older build's, or a damaged store).
    prefs::SetString(prefs::SSN, "GUEST");
    InScene("Loading");
    StartSession();
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(gs->NextScene, "Login");
}

TEST_F(LoginSession, TwoReconnectionsAfterTheSocialReconnectSendFrlrOnceThenRlr) {
    StoreSession("FB");
    InScene("Menu");
    StartSession();
    handler->FBReconnecting();
    fake->Fire("close");
    ASSERT_TRUE(RunUntil([&] { return fake->connects == 2; }, 5));
    fake->Fire("open");
    Reconnect();
    EXPECT_EQ(SentCodes(), (std::vector<std::string>{"RLR", "FRLR", "RLR"}));
    auto sent = Sent();
    EXPECT_TRUE(sent[1]["data"]["fdata"].is_object());
    EXPECT_EQ(sent[1]["data"]["secret"], "issued-secret-42");
    EXPECT_FALSE(login->LastCallFB);
}

TEST_F(LoginSession, OfflineNoLoginIsSent) {
    StoreSession();
    InScene("Menu");
    StartSession();                    // Connect sets the online mode...
    gs->gameMode = GameMode::Offline;  // ...and the player chose to play offline
    login->OnGetCallFromSocketOpen("RLR");
    login->LoginGuest();  // the guest button is the player's own request
    EXPECT_EQ(SentCodes(), (std::vector<std::string>{"RLR", "GuestSignup"}));
}

TEST_F(LoginSession, UnknownKindsSendNothing) {
    InScene("Menu");
    StartSession();
    for (const char* kind : {"", "rlr", "LOGIN", "GCALLX"}) login->OnGetCallFromSocketOpen(kind);
    EXPECT_TRUE(Sent().empty());
    login->OnGetCallFromSocketOpen("GCALL");
    login->OnGetCallFromSocketOpen("FBCALL");
    EXPECT_EQ(SentCodes(), (std::vector<std::string>{"GuestSignup", "FBSignup"}));
}

TEST_F(LoginSession, TheServerForgettingTheSessionSendsThePlayerToLogin) {
    StoreSession();
    InScene("Menu");
    StartSession();
    gs->userInfo.ID = "42";
    Receive(Error("RLR", "not signed in"));
    EXPECT_TRUE(SessionGone());
    EXPECT_EQ(login->Session, "");
    EXPECT_EQ(gs->NextScene, "Login");
    runtime.Frame(kFrame);
    EXPECT_EQ(gs->GetCurrentScene(), "Wait");
    // Nothing is left to sign in with: the next reconnection sends no "RLR".
    Reconnect();
    EXPECT_EQ(SentCodes(), std::vector<std::string>{"RLR"});
}

TEST_F(LoginSession, OtherRefusalsKeepTheSession) {
    StoreSession();
    InScene("Menu");
    StartSession();
    for (Json e : {Error("RLR", "busy"), Error("BETLIST", "not signed in"),
                   Json{{"en", "ERROR"}, {"data", "garbled"}}, Json{{"en", "ERROR"}}})
        Receive(e);
    EXPECT_TRUE(LoginProcess::HasStoredSession());
    EXPECT_EQ(gs->GetCurrentScene(), "Menu");
    EXPECT_FALSE(SessionConstants::f_loginerror);
}

TEST_F(LoginSession, ARefusedSignUpIsTheLoginScreensError) {
    InScene("Login");
    StartSession();
    gs->isFBLoginFlow = true;
    Receive(Error("FBSignup", "social sign-in refused"));
    EXPECT_TRUE(SessionConstants::f_loginerror);
    EXPECT_EQ(login->l_error, "social sign-in refused");
    EXPECT_FALSE(gs->isFBLoginFlow);
    EXPECT_EQ(gs->GetCurrentScene(), "Login");
}

TEST_F(LoginSession, LogoutTellsTheServerAndLeavesNothingToSignInWith) {
    StoreSession();
    InScene("Menu");
    StartSession();
    gs->userInfo.ID = "42";
    login->LastCallFB = true;
    login->Logout();
    EXPECT_EQ(SentCodes(), (std::vector<std::string>{"RLR", "LOGOUT"}));
    EXPECT_TRUE(SessionGone());
    EXPECT_FALSE(login->LastCallFB);
    EXPECT_EQ(gs->NextScene, "Login");
    runtime.Frame(kFrame);
    // A dropped connection afterwards signs nobody back in.
    Reconnect();
    EXPECT_EQ(SentCodes(), (std::vector<std::string>{"RLR", "LOGOUT"}));
}

TEST_F(LoginSession, AfterAMaintenanceTheSamePlayerSignsInAgainOnTheSameConnection) {
    StoreSession();
    InScene("Menu");
    StartSession();
    login->SignInAgain();  // no maintenance signed the player out: nothing
    EXPECT_EQ(SentCodes(), std::vector<std::string>{"RLR"});
    login->SignedOutForMaintenance();
    EXPECT_TRUE(LoginProcess::HasStoredSession());
    login->SignInAgain();
    login->SignInAgain();  // once only
    EXPECT_EQ(SentCodes(), (std::vector<std::string>{"RLR", "RLR"}));
    EXPECT_EQ(Sent()[1]["data"]["secret"], "issued-secret-42");
}

TEST_F(LoginSession, LogoutWhileDisconnectedStillForgets) {
    StoreSession();
    InScene("Menu");
    login->Logout();
    EXPECT_TRUE(Sent().empty());
    EXPECT_TRUE(SessionGone());
}

TEST_F(LoginSession, ThePingRoundTripRatesTheConnection) {
    StoreSession();
    InScene("Menu");
    StartSession();
    // The keep-alive's first ping comes 5 s after Init; its pong 0.6 s later.
    ASSERT_TRUE(RunUntil([&] { return fake->Count("ping") == 1; }, 7));
    Run(0.6f);
    fake->Fire("pong");
    EXPECT_NEAR(NetworkCheck::RespTime, 0.6f, 0.03f);
    EXPECT_EQ(NetworkCheck::_Speed, 2);
    // A pong nobody asked for measures nothing.
    Run(0.1f);
    fake->Fire("pong");
    EXPECT_NEAR(NetworkCheck::RespTime, 0.6f, 0.03f);
}

TEST_F(LoginSession, TheLoginsAnswerTimeRatesTheConnection) {
    StoreSession();
    InScene("Wait");
    StartSession();  // "RLR" sent
    Run(0.1f);
    Receive(Json::parse(R"({"en":"user_data","data":{"ult":"guest"}})"));
    EXPECT_NEAR(NetworkCheck::RespTime, 0.1f, 0.03f);
    EXPECT_EQ(NetworkCheck::_Speed, 3);
}

TEST_F(LoginSession, AfterSigningInTheFirstRealReturnDuringAnOnlineMatchReconnects) {
    // The start-up's report of the app in the foreground, while signed out.
    receiver->OnApplicationPause(false);
    InScene("Login");
    StartSession();
    StoreSession();  // the guest button's "user_data" has been kept
    InScene("TableTennis");
    gs->gameMode = GameMode::Online;
    int closes = fake->closes;
    receiver->OnApplicationPause(true);
    receiver->OnApplicationPause(false);
    EXPECT_EQ(gs->NextScene, "Wait");
    EXPECT_EQ(fake->closes, closes + 1);
}

TEST_F(LoginSession, APromisedRejoinStateThatNeverComesEndsTheWaitInTheLobby) {
    struct Case {
        const char* scene;  // where the profile arrives
        bool stateCame;     // the rejoin state arrived and led somewhere
        const char* next;   // GS::NextScene once the wait is over
    };
    // Back from the background, at start-up, after a cut in the match, in the lobby.
    const Case cases[] = {{"Wait", false, "Menu"},        {"Loading", false, "Menu"},
                          {"TableTennis", false, "Menu"}, {"Menu", false, "Menu"},
                          {"Wait", true, "Wait"},         {"TableTennis", true, "TableTennis"}};
    StoreSession();
    StartSession();
    const Json profile = Json::parse(R"({"en":"user_data","data":{
        "ult":"guest","id":"42","un":"G","pp":"","friend":"0","noticount":"0","inboxcount":"0",
        "coins":10,"rackets":0,"dailybonus":false,"rateus":0,"admincount":0,"feedback":false,
        "rejoin":true,"rfl":"","pac":[1,1,"#d00a0c"],"pushflag":true}})");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + (c.stateCame ? " with the state" : ""));
        InScene(c.scene);
        gs->NextScene = c.scene;
        Receive(profile);
        if (c.stateCame) login->OnRejoinState();
        Run(LoginProcess::kRejoinWaitSeconds - 0.5f);
        EXPECT_EQ(gs->NextScene, c.scene);  // still waiting for the match
        Run(1.0f);
        EXPECT_EQ(gs->NextScene, c.next);
        EXPECT_EQ(gs->isCanRejoin, c.stateCame);
    }
}

}  // namespace
