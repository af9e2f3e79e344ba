// The score board and the tournament win panel.

#include "engine/services/Share.h"
#include "hud_fixture.h"
#include "services/Avatars.h"
#include "services/Flags.h"

namespace {

using hud_test::TextOf;

// Checks what the score board and the tournament win panel show for a given global state. Each
// test fills gs_ or a JSON message, calls the board directly or through the overlay's hooks, and
// reads the texts, sprites, scales and active flags back from the layout's nodes. The fixture
// starts offline, so tests of online behaviour switch gameMode themselves.
class HudBoard : public hud_test::HudFixture {};

TEST_F(HudBoard, StartsWithTheBoardShownAndTheMarkersAndPanelsHidden) {
    Make();
    EXPECT_EQ(score_->_score_board.localScale.x, 1);
    EXPECT_FALSE(score_->Userserve.active);
    EXPECT_FALSE(score_->Oppserve.active);
    // Panels are hidden by a scale of 0, while the serve markers and the particles use the active
    // flag, so each needs its own kind of check.
    EXPECT_EQ(score_->T_tournament_obj.localScale.x, 0);
    EXPECT_EQ(score_->TournamentScrn.localScale.x, 0);
    EXPECT_FALSE(score_->Tournament_win_particle.active);
}

TEST_F(HudBoard, ScoresAndGamesComeFromTheMatchSummary) {
    Make();
    struct Case {
        int us, them, gamesUs, gamesThem;
    } cases[] = {{0, 0, 0, 0}, {7, 5, 1, 0}, {11, 13, 2, 2}};
    // The cases share one board, so each must overwrite the texts of the one before; the first
    // also proves that a zero is written as "0".
    for (const Case& c : cases) {
        gs_->gameInfo.UserScore = c.us;
        gs_->gameInfo.OppScore = c.them;
        gs_->gameInfo.UserFinalPoint = c.gamesUs;
        gs_->gameInfo.OppFinalPoint = c.gamesThem;
        hud_->UpdateScore();  // through the match's hook
        EXPECT_EQ(TextOf(score_->player_score), std::to_string(c.us));
        EXPECT_EQ(TextOf(score_->opp_score), std::to_string(c.them));
        EXPECT_EQ(TextOf(score_->player_set), std::to_string(c.gamesUs));
        EXPECT_EQ(TextOf(score_->opp_set), std::to_string(c.gamesThem));
    }
}

TEST_F(HudBoard, OfflineRobotWithoutANameBecomesTe7878) {
    Make();
    score_->UserOppNameDetail();
    EXPECT_EQ(TextOf(score_->player_name), "You");
    EXPECT_EQ(TextOf(score_->Opp_name), "Te-7878");
    // The made-up name is stored in the global state too, not just drawn on the board.
    EXPECT_EQ(gs_->OppInfo.Name, "Te-7878");
}

TEST_F(HudBoard, NamedOpponentKeepsItsNameWithMarkupEscaped) {
    gs_->gameMode = GameMode::Online;
    gs_->OppInfo.Name = "<b>Rita</b>";
    Make();
    score_->UserOppNameDetail();
    // Asks only that the raw markup is changed and the name survives, without fixing the form of
    // the escape.
    EXPECT_NE(TextOf(score_->Opp_name), "<b>Rita</b>");
    EXPECT_NE(TextOf(score_->Opp_name).find("Rita"), std::string::npos);
}

TEST_F(HudBoard, PicturesFollowTheModeAndTheRobotsAvatar) {
    Make();
    gs_->OppInfo.PicUrl = "images/user_avatar/12.png";
    // The two pictures have different numbers, so the sprite tells which source was used: 7 for
    // the robot's default picture offline, 12 for the opponent's own address online.
    Constant::DefaultImage = Picture{"images/user_avatar/7.png"};
    score_->UpdateOppProfileImage();
    EXPECT_EQ(score_->OppProfileImage->icon()->image->sprite,
              "Useravtar/7");  // offline: the robot's
    gs_->gameMode = GameMode::Online;
    score_->UpdateOppProfileImage();
    EXPECT_EQ(score_->OppProfileImage->icon()->image->sprite, "Useravtar/12");
    score_->UpdatePlayerProfileImage();
    EXPECT_EQ(score_->UserProfileImage->icon()->image->sprite,
              avatars::SpriteFor(avatars::Player()));  // the player's avatar everywhere
}

TEST_F(HudBoard, PictureLoaderGetsTheOfflineFlag) {
    struct Load {
        std::string url;
        bool offline;
    };
    std::vector<Load> loads;
    // Stands in for the picture loader and keeps the address and flag of each call; it is set
    // before Make so that it is in place for the board's whole life.
    HUDLinks::LoadPicture = [&](engine::ui::Node&, const std::string& url, bool offline) {
        loads.push_back({url, offline});
    };
    gs_->userInfo.PicUrl = "https://pics/me.png";
    Make();
    struct Case {
        GameMode mode;
        bool internet;
        bool offlineForm;
    } cases[] = {{GameMode::Online, true, true},
                 {GameMode::Online, false, false},
                 {GameMode::Offline, false, true}};
    for (const Case& c : cases) {
        // Drops loads from Make or the previous case, so loads[0] belongs to the update under
        // test.
        loads.clear();
        gs_->gameMode = c.mode;
        // The flag is false only for the online match without internet; an offline match gets true
        // even though the connection is down.
        internet = c.internet;
        score_->UpdatePlayerProfileImage();
        ASSERT_FALSE(loads.empty());
        EXPECT_EQ(loads[0].url, "https://pics/me.png");
        EXPECT_EQ(loads[0].offline, c.offlineForm);
    }
}

// A complete win message. The two players have different names and avatars, so a mix-up of the
// sides would show.
engine::Json WinData() {
    return engine::Json::parse(R"({
        "userInfo": {"un": "Me", "pp": "images/user_avatar/3.png", "cc": "flags/in.png"},
        "compInfo": {"un": "Robo", "pp": "images/user_avatar/9.png", "cc": "flags/us.png"},
        "coins": "5000"})");
}

TEST_F(HudBoard, TournamentWinPanelShowsBothPlayersAndThePrize) {
    gs_->isTournament = true;
    Make();
    // Removes the music start recorded during Make, so the later comparison sees just the sounds
    // of the panel, in order.
    sounds.clear();
    score_->SetTournamentData(WinData());
    EXPECT_EQ(score_->TournamentScrn.localScale.x, 1);
    EXPECT_EQ(TextOf(score_->T_UserName), "Me");
    EXPECT_EQ(TextOf(score_->T_OppName), "Robo");
    EXPECT_EQ(score_->T_userProfile->icon()->image->sprite, "Useravtar/3");
    EXPECT_EQ(score_->T_oppProfile->icon()->image->sprite, "Useravtar/9");
    EXPECT_EQ(TextOf(score_->T_coins_add), "5000");
    EXPECT_FALSE(gs_->isTournament);
    EXPECT_TRUE(score_->Tournament_win_particle.active);
    EXPECT_EQ(adverts, 1);
    EXPECT_EQ(sounds, (std::vector<std::string>{"stopbg", "stopsfx"}));
}

TEST_F(HudBoard, TournamentWinPanelStopsAtAMissingField) {
    gs_->isTournament = true;
    Make();
    engine::Json data = WinData();
    // The panel is filled in order, so a gap at the opponent's name leaves the player's name set
    // and everything after it undone: no prize, no advert, and the tournament flag still on.
    data["compInfo"].erase("un");
    score_->SetTournamentData(data);
    EXPECT_EQ(TextOf(score_->T_UserName), "Me");
    EXPECT_EQ(TextOf(score_->T_OppName), "");
    EXPECT_EQ(TextOf(score_->T_coins_add), "");
    EXPECT_TRUE(gs_->isTournament);
    EXPECT_EQ(adverts, 0);
    // The panel's buttons still lead home.
    score_->OnTournamentBtnClicks("home");
    EXPECT_FALSE(gs_->isTournament);
    EXPECT_EQ(gs_->NextScene, "Menu");
}

TEST_F(HudBoard, TournamentPanelButtons) {
    engine::RecordingShareSheet sheet;
    engine::Share::SetSheet(&sheet);
    gs_->ShareURL = "https://play/ref";
    Make();
    prefs_->SetInt("round1", 1);
    prefs_->SetInt("round2", 1);
    // A value other than "Menu" makes any scene change visible; the unknown button name below must
    // leave it alone.
    gs_->NextScene = "TableTennis";
    score_->OnTournamentBtnClicks("elsewhere");
    EXPECT_EQ(gs_->NextScene, "TableTennis");
    score_->OnTournamentBtnClicks("share");
    ASSERT_EQ(sheet.shared.size(), 1u);
    EXPECT_EQ(sheet.shared[0].text, std::string(ScoreDetail::kShareText) + "\nhttps://play/ref");
    // Starting over removes the stored marks of both rounds and raises the replay flag before
    // leading to the lobby.
    score_->OnTournamentBtnClicks("tournament");
    EXPECT_FALSE(prefs_->HasKey("round1"));
    EXPECT_FALSE(prefs_->HasKey("round2"));
    EXPECT_TRUE(gs_->is_replaytournament);
    EXPECT_EQ(gs_->NextScene, "Menu");
    // The sheet is a local variable, so the global pointer to it must be cleared before the test
    // returns.
    engine::Share::SetSheet(nullptr);
}

TEST_F(HudBoard, WinParticlesPlayAgainTwoSecondsLater) {
    Make();
    score_->SetTournamentData(WinData());
    // Switched off by hand, because the panel has already started the particles once and the
    // second start would otherwise not show. It falls between the checks at 1.9 s and 2.1 s.
    score_->Tournament_win_particle.SetActive(false);
    Run(1.9f);
    EXPECT_FALSE(score_->Tournament_win_particle.active);
    Run(0.2f);
    EXPECT_TRUE(score_->Tournament_win_particle.active);
}

TEST_F(HudBoard, FlagsShowThePlayersCountryAndTheRobotsOwn) {
    gs_->userInfo.Country_flag = "images/flags/IN.png";
    Constant::DefaultImage = Picture{"Useravtar/4"};
    Make();
    hud_->Updateflag();
    // The folder and extension are dropped and the code is put in lower case:
    // "images/flags/IN.png" gives "flag/in". The bare code "us" used further down works as well.
    EXPECT_EQ(score_->UserCountryflag->icon()->image->sprite, "flag/in");
    const std::string robot = score_->OppCountryflag->icon()->image->sprite;
    EXPECT_EQ(robot, flags::RobotSprite(Constant::DefaultImage));
    // Rules out the neutral flag, which would otherwise satisfy the comparison above if the
    // robot's picture were not recognised.
    EXPECT_NE(robot, std::string(flags::kNeutral));
    gs_->gameMode = GameMode::Online;
    gs_->OppInfo.Country_flag = "us";
    hud_->Updateflag();
    EXPECT_EQ(score_->OppCountryflag->icon()->image->sprite, "flag/us");
}

}  // namespace
