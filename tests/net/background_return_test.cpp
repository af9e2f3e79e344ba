// The app's trips to the background and back, as the window and the
// automation report them (engine::ApplicationFocus): a return during an
// online match waits in "Wait" and closes the socket so that a new sign-in
// follows; during an offline match it opens the pause screen; elsewhere, with
// nobody signed in or during the social sign-in it does nothing.
#include <gtest/gtest.h>

#include "engine/ApplicationFocus.h"
#include "net/LoginFixture.h"

namespace {

using nettest::LoginFixture;

class BackgroundReturn : public LoginFixture {
  protected:
    void SetUp() override {
        LoginFixture::SetUp();
        StoreSession();
        StartSession();
    }
    void TearDown() override {
        engine::ApplicationFocus::Reset();
        LoginFixture::TearDown();
    }
};

enum class Then { Nothing, WaitAndReconnect, Pause };

struct Case {
    const char* name;
    const char* ssn;
    const char* scene;
    GameMode mode;
    bool socialSignIn;
    int trips;  // to the background and back, after the start-up's report
    Then then;
    int counted;  // trips the handler counted
};

TEST_F(BackgroundReturn, EachReturnDoesWhatTheSceneAndTheMatchAsk) {
    const Case cases[] = {
        {"OnlineMatch", "GUEST", "TableTennis", GameMode::Online, false, 1, Then::WaitAndReconnect,
         1},
        {"OfflineMatch", "FB", "TableTennis", GameMode::Offline, false, 1, Then::Pause, 1},
        {"Lobby", "GUEST", "Menu", GameMode::Online, false, 2, Then::Nothing, 2},
        {"StartUpReportOnly", "GUEST", "TableTennis", GameMode::Online, false, 0, Then::Nothing, 0},
        {"NobodySignedIn", "", "TableTennis", GameMode::Online, false, 1, Then::Nothing, 0},
        {"SocialSignInShown", "GUEST", "TableTennis", GameMode::Online, true, 1, Then::Nothing, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh start: the platform's first report is a return to the foreground.
        engine::ApplicationFocus::Reset();
        receiver = std::make_unique<SocketEventReceiver>();
        engine::ApplicationFocus::Report(false);
        int pauses = 0;
        engine::Object hud;
        receiver->SetPauseScreenOpener(hud, [&] { ++pauses; });
        prefs::SetString(prefs::SSN, c.ssn);
        InScene(c.scene);
        gs->NextScene = c.scene;
        gs->gameMode = c.mode;
        gs->isFBLoginFlow = c.socialSignIn;
        if (!handler->IsConnected()) fake->Fire("open");
        const int closes = fake->closes;
        for (int i = 0; i < c.trips; ++i) {
            engine::ApplicationFocus::Report(true);
            engine::ApplicationFocus::Report(false);
        }
        EXPECT_EQ(receiver->pc, c.counted);
        EXPECT_EQ(gs->NextScene, c.then == Then::WaitAndReconnect ? "Wait" : c.scene);
        EXPECT_EQ(fake->closes - closes, c.then == Then::WaitAndReconnect ? 1 : 0);
        EXPECT_EQ(pauses, c.then == Then::Pause ? 1 : 0);
        gs->isFBLoginFlow = false;
    }
}

}  // namespace
