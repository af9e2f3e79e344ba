// The result of an offline match: winner, points, games and the offline
// totals in the preference store.

#include "core/PreferenceKeys.h"
#include "result_fixture.h"
#include "services/Avatars.h"

namespace {

using result_test::TextOf;

class OfflineResult : public result_test::ScreensFixture {};

TEST_F(OfflineResult, StartsHiddenWithOnlyTheOfflineButtons) {
    Make();
    EXPECT_FALSE(result().shown());
    EXPECT_FALSE(result().buddiesBtn.active);
    EXPECT_FALSE(result().BtnNewMatch.active);
    EXPECT_FALSE(result().BtnUserRematch.active);
    EXPECT_TRUE(result().BtnRePlay.active);
    EXPECT_TRUE(result().BtnHome.active);
    // The screen registers itself as the result hook, which is how the rally logic reaches it
    // without knowing the class.
    EXPECT_EQ(MatchHooks::result, &result());
}

// lastUs and lastThem are the points of the last game, gamesUs and gamesThem the games won. The
// two moves are expected increases of the stored totals, not their final values.
struct OfflineCase {
    const char* name;
    bool won;
    int gamesUs, gamesThem, lastUs, lastThem;
    const char* title;
    int totWinMove, setWinMove;
};

class OfflineResults : public OfflineResult, public ::testing::WithParamInterface<OfflineCase> {};

TEST_P(OfflineResults, ShowTheMatchAndMoveTheTotals) {
    const OfflineCase& c = GetParam();
    // Starting above zero shows that the totals are added to and not overwritten: a 2-1 win takes
    // 4 to 5 and 10 to 12.
    prefs::SetInt(prefs::TotWin, 4);
    prefs::SetInt(prefs::SetWin, 10);
    Make();
    // Stands in for the rally logic, which leaves the outcome and scores in Constant and GS; the
    // offline call takes no message and reads them from there.
    Constant::win_loss = c.won;
    Constant::Game_start = true;
    Constant::u_score = c.lastUs;
    Constant::o_score = c.lastThem;
    gs_->gameInfo.UserFinalPoint = c.gamesUs;
    gs_->gameInfo.OppFinalPoint = c.gamesThem;
    MatchHooks::result->OnCheckFinalStatus();  // as the rally logic calls it

    EXPECT_FALSE(Constant::Game_start);
    EXPECT_TRUE(Constant::game_stop);
    EXPECT_TRUE(result().shown());
    EXPECT_EQ(TextOf(result().WinTitle), c.title) << c.name;
    EXPECT_EQ(TextOf(result().setPoint),
              std::to_string(c.gamesUs) + "-" + std::to_string(c.gamesThem));
    EXPECT_EQ(TextOf(result().UserUI.Winner), std::to_string(c.gamesUs));
    EXPECT_EQ(TextOf(result().OPPUI.Winner), std::to_string(c.gamesThem));
    // The two sides mirror each other: the label precedes the player's number and follows the
    // opponent's, as in "TOTAL POINTS  11" and "7  TOTAL POINTS".
    EXPECT_EQ(TextOf(result().UserUI.Totalpoint), "TOTAL POINTS  " + std::to_string(c.lastUs));
    EXPECT_EQ(TextOf(result().OPPUI.Totalpoint), std::to_string(c.lastThem) + "  TOTAL POINTS");
    EXPECT_EQ(TextOf(result().UserUI.Name), "Player");
    EXPECT_EQ(TextOf(result().OPPUI.Name), "Te-7878");
    EXPECT_EQ(prefs::GetInt(prefs::TotWin), 4 + c.totWinMove) << c.name;
    EXPECT_EQ(prefs::GetInt(prefs::SetWin), 10 + c.setWinMove) << c.name;
    EXPECT_EQ(preloads, 1);
    EXPECT_TRUE(result().BtnRePlay.active);
    EXPECT_FALSE(result().BtnUserRematch.active);
    EXPECT_FALSE(result().BtnNewMatch.active);
}

// SetWin grows by the games the player won even when the match is lost, so losing 1-3 adds 1 there
// and 0 to TotWin. A lost 0-1 moves neither.
INSTANTIATE_TEST_SUITE_P(
    Table, OfflineResults,
    ::testing::Values(OfflineCase{"won 2-1", true, 2, 1, 11, 7, "YOU WON", 1, 2},
                      OfflineCase{"won 1-0", true, 1, 0, 12, 10, "YOU WON", 1, 1},
                      OfflineCase{"lost 1-3", false, 1, 3, 5, 11, "Te-7878 WON", 0, 1},
                      OfflineCase{"lost 0-1", false, 0, 1, 9, 11, "Te-7878 WON", 0, 0}));

// The counterpart of the single preload expected above: with the connection reported down, the
// result must not ask for an advert.
TEST_F(OfflineResult, NoNetworkNoAdvert) {
    internet = false;
    Make();
    Constant::win_loss = true;
    result().OnCheckFinalStatus();
    EXPECT_EQ(preloads, 0);
}

// Picture paths are turned into sprite names, so "images/user_avatar/6.png" is expected as
// "Useravtar/6". That spelling is the key in use and has to match exactly.
TEST_F(OfflineResult, RobotPictureAndThePlayersOwn) {
    Constant::DefaultImage = Picture{"images/user_avatar/6.png"};
    Make();
    result().OnCheckFinalStatus();
    EXPECT_EQ(result().OPPUI.picture.image->sprite, "Useravtar/6");
    // The player's side shows the avatar every screen shows for the player.
    const std::string mine = avatars::SpriteFor(avatars::Player());
    EXPECT_EQ(result().UserUI.picture.image->sprite, mine);
    EXPECT_EQ(result().WinImg.image->sprite, mine);
}

TEST_F(OfflineResult, HomeGoesToTheLobbyOnceAndSendsNothing) {
    Make();
    result().OnCheckFinalStatus();
    // The first tap goes through the handler table by name, as a layout button does, which also
    // checks that the name is registered.
    EXPECT_TRUE(engine::ui::Handlers::Call("GameResult.OnHomeBtnClick", "home"));
    EXPECT_EQ(gs_->NextScene, "Menu");
    EXPECT_FALSE(result().BtnHome.button->interactable);
    // Put back by hand so that a second tap taking effect would show as another change to "Menu".
    gs_->NextScene = "TableTennis";
    result().OnHomeBtnClick("home");  // the button is off now
    EXPECT_EQ(gs_->NextScene, "TableTennis");
    EXPECT_TRUE(sent.empty());
}

// Replay travels through the lobby: it sets both replay flags and asks for "Menu" instead of
// reloading the match directly. Home is switched off so that it cannot compete with the scene
// change already under way.
TEST_F(OfflineResult, ReplayGoesBackForTheSameRobot) {
    Make();
    result().OnCheckFinalStatus();
    EXPECT_TRUE(engine::ui::Handlers::Call("ReMatch.OnReplay", "replay"));
    EXPECT_TRUE(gs_->isCanRePlay);
    EXPECT_TRUE(gs_->isReplay);
    EXPECT_EQ(gs_->NextScene, "Menu");
    EXPECT_FALSE(result().BtnHome.button->interactable);
    EXPECT_TRUE(sent.empty());
}

}  // namespace
