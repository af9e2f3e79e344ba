// A maintenance switched by the administrator while a signed-in player plays,
// with the real game and the real development server: the lobby and the match
// show the notice's count-down, the start of the maintenance takes the player
// to the maintenance screen with its own count-down, and when the maintenance
// is over the game signs the same player in again by itself.

#include "net/OnlinePlay.h"
#include "server/WireClient.h"

namespace {

constexpr const char* kToken = "e2e-admin-token-0123456789";

class MaintenanceEndToEnd : public nettest::OnlinePlay {
  protected:
    void Admin(const std::string& query) {
        testing_support::HttpAnswer answer =
            testing_support::HttpSend(port, "POST", "/admin/maintenance?" + query, "", caFile,
                                      "localhost", std::string("Bearer ") + kToken);
        ASSERT_EQ(answer.status, 200) << query << ": " << answer.body << answer.error;
    }

    // Signs a new guest in and quits; the data folder keeps the session.
    void SignUpGuest(const std::string& name) {
        nettest::ChildProcess& game = StartGame(name, std::string(kGuestSignIn) + "quit 0\n");
        ASSERT_EQ(game.Wait(std::chrono::seconds(90)), 0) << game.output();
    }
};

TEST_F(MaintenanceEndToEnd, NoticeInLobbyAndMatchThenTheScreenThenSignedInAgain) {
    StartServer({std::string("--admin_token=") + kToken});
    SignUpGuest("player");

    // Announced: the lobby shows the count-down to the maintenance.
    Admin("action=announce&start_after=600");
    nettest::ChildProcess& lobby = StartGame("player", R"(until-scene Menu 60
until-visible MMNTimerBox 20
quit 0
)");
    ASSERT_EQ(lobby.Wait(std::chrono::seconds(90)), 0) << lobby.output();
    EXPECT_NE(lobby.output().find(R"("en":"Mmn")"), std::string::npos);

    // In a match the HUD shows it too; then the maintenance starts and the
    // player is taken to the maintenance screen; it ends, and the game signs the
    // player in again and returns to the lobby.
    nettest::ChildProcess& match = StartGame("player", R"(until-scene TableTennis 60
until-visible MMNTimerBox 20
until-scene Login 60
until-visible MaintenancePanel 10
until-scene Menu 90
quit 0
)",
                                             engine::Json::object(), {"--quick-match", "1"});
    ExpectLines(match, {R"("en":"Mmn")", R"(Scene "TableTennis" loaded)"});
    Admin("action=start&remove_after=5");
    ExpectLines(match, {R"("en":"Mmr")", R"(Scene "Login" loaded)"});
    Admin("action=end");
    ExpectLines(match, {R"("en":"RLR")", R"("en":"user_data")", R"(Scene "Menu" loaded)"});
    EXPECT_EQ(match.Wait(std::chrono::seconds(90)), 0) << match.output();
    // The same player as before the maintenance.
    EXPECT_NE(match.output().find(R"("UserId":"1")"), std::string::npos) << match.output();
}

}  // namespace
