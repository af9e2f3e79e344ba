// The end of an online match: "HTHR" messages built as the server sends
// them, through the dispatcher's entry and the result screen.

#include "core/PreferenceKeys.h"
#include "lifecycle/MatchEnd.h"
#include "result_fixture.h"
#include "services/Avatars.h"

namespace {

using result_test::Envelope;
using result_test::HthrData;
using result_test::TextOf;

class OnlineResult : public result_test::ScreensFixture {
  protected:
    void SetUp() override {
        // The base sets Offline, so the mode has to be changed after this call, and before Make(),
        // which picks the buttons by it.
        ScreensFixture::SetUp();
        gs_->gameMode = GameMode::Online;
    }
};

TEST_F(OnlineResult, StartsWithTheRematchButtonInsteadOfReplay) {
    Make();
    EXPECT_TRUE(result().BtnUserRematch.active);
    EXPECT_FALSE(result().BtnRePlay.active);
}

// Reason "3" is the match played to its end: it sets isNaturalWin, keeps the rematch button and
// puts Home on the left to leave room for it.
TEST_F(OnlineResult, NaturalWinDrawsBothSidesAndFliesNineCoinsToThePlayer) {
    Make();
    result().OnCheckFinalStatus(HthrData("win", "3"));
    EXPECT_TRUE(result().shown());
    EXPECT_EQ(result().Result, "win");
    EXPECT_TRUE(result().isNaturalWin);
    EXPECT_EQ(TextOf(result().WinTitle), "YOU WON");
    EXPECT_EQ(TextOf(result().Windetail), "Congratulation! You won this match !");
    // Online texts differ from the offline ones: the score has spaces around the dash, and the
    // games carry a "WINNERS" label.
    EXPECT_EQ(TextOf(result().setPoint), "2  -  1");
    EXPECT_EQ(TextOf(result().UserUI.Totalpoint), "TOTAL POINTS  31");
    EXPECT_EQ(TextOf(result().UserUI.Winner), "WINNERS  2");
    EXPECT_EQ(TextOf(result().OPPUI.Totalpoint), "24  TOTAL POINTS");
    EXPECT_EQ(TextOf(result().OPPUI.Winner), "1  WINNERS");
    EXPECT_EQ(TextOf(result().UserUI.Name), "Player");
    EXPECT_EQ(TextOf(result().OPPUI.Name), "Rival");
    EXPECT_EQ(result().LiveGameStatus.oppIning.Totalpoint, "24");
    // The player's side is the player's avatar of every screen, the server's
    // picture address for the opponent.
    EXPECT_EQ(result().UserUI.picture.image->sprite, avatars::SpriteFor(avatars::Player()));
    EXPECT_EQ(result().OPPUI.picture.image->sprite, "Useravtar/5");
    EXPECT_EQ(result().BtnHome.anchoredPosition, GameResult::kHomeLeft);
    // Compared as a whole list, so the order counts too: music stops, effects stop, then the audio
    // is muted.
    EXPECT_EQ((std::vector<std::string>{"stopbg", "stopsfx", "mute"}), sounds);
    // 21 frames carry the clock just past one second, by when all nine coins have started and the
    // advert has been shown once.
    Run(1.05f);
    EXPECT_EQ(result().coinsFlown(), 9);
    EXPECT_EQ(adverts, 1);
    Run(0.5f);
    EXPECT_EQ(result().coinsInFlight(), 0);  // each coin goes when it lands
}

// The ten seconds start about one second after the result. At 1.05 + 9.9 = 10.95 s the rematch
// button is still there; at 11.15 s it has been replaced.
TEST_F(OnlineResult, RematchButtonGivesWayToNewMatchAfterTenSeconds) {
    Make();
    result().OnCheckFinalStatus(HthrData("lose", "3"));
    EXPECT_EQ(TextOf(result().WinTitle), "Rival WON");
    EXPECT_EQ(TextOf(result().Windetail), "Oops! You need to practice more");
    Run(1.05f);
    EXPECT_TRUE(result().BtnUserRematch.active);
    EXPECT_FALSE(result().BtnNewMatch.active);
    Run(9.9f);
    EXPECT_TRUE(result().BtnUserRematch.active);
    Run(0.2f);
    EXPECT_FALSE(result().BtnUserRematch.active);
    EXPECT_TRUE(result().BtnNewMatch.active);
}

// A tie has its own title but shares the detail text of a defeat, and like a defeat it pays no
// coins.
TEST_F(OnlineResult, TieFliesNoCoins) {
    Make();
    result().OnCheckFinalStatus(HthrData("tie", "3"));
    EXPECT_EQ(TextOf(result().WinTitle), "IT'S TIE");
    EXPECT_EQ(TextOf(result().Windetail), "Oops! You need to practice more");
    Run(2.f);
    EXPECT_EQ(result().coinsFlown(), 0);
}

// One way of ending a match early. The type tells who went: "win" puts the label on the opponent's
// side, "lose" shows the player's own.
struct LeftCase {
    const char* reason;
    const char* type;
    const char* detail;
    const char* oppLabel;  // "" when the opponent's label stays hidden
    bool userLabel;
};

class OnlineLeft : public OnlineResult, public ::testing::WithParamInterface<LeftCase> {};

TEST_P(OnlineLeft, LabelsComeTwoSecondsLater) {
    const LeftCase& c = GetParam();
    // Both are set beforehand so that the checks at the end prove they were cleared and had not
    // merely been empty.
    gs_->SetPrevMatch(1);
    gs_->isCanRejoin = true;
    Make();
    result().OnCheckFinalStatus(HthrData(c.type, c.reason));
    EXPECT_FALSE(result().isNaturalWin);
    EXPECT_FALSE(result().BtnUserRematch.active);
    // With no rematch button beside it, Home moves to the centre.
    EXPECT_EQ(result().BtnHome.anchoredPosition, GameResult::kHomeCentre);
    EXPECT_FALSE(result().OppLeftLBLObj.active);
    EXPECT_FALSE(result().UserTimeoutObj.active);
    EXPECT_EQ(TextOf(result().Windetail), c.detail);
    // Brackets the two-second delay: nothing at 1.9 s, labels at 2.1 s.
    Run(1.9f);
    EXPECT_FALSE(result().OppLeftLBLObj.active);
    Run(0.2f);
    EXPECT_EQ(result().OppLeftLBLObj.active, *c.oppLabel != 0);
    if (*c.oppLabel) {
        EXPECT_EQ(TextOf(result().OppLeftLBL), c.oppLabel);
    }
    EXPECT_EQ(result().UserTimeoutObj.active, c.userLabel);
    // Brings the total to 13.1 s, past the 11 s at which a natural end swaps its buttons, so a
    // timer started by mistake would have fired.
    Run(11.f);
    EXPECT_FALSE(result().BtnUserRematch.active);  // no rematch after a walk-out
    EXPECT_FALSE(gs_->isCanRejoin);
    EXPECT_EQ(gs_->PrevMatch, 0);  // the abandoned match is settled
}

// Reason "2" is a player leaving and "1" a timeout. The detail text names the cause just for the
// player who went; the winner reads the usual congratulation in both cases.
INSTANTIATE_TEST_SUITE_P(
    Table, OnlineLeft,
    ::testing::Values(LeftCase{"2", "win", "Congratulation! You won this match !", "LEFT", false},
                      LeftCase{"1", "win", "Congratulation! You won this match !", "TIME OUT",
                               false},
                      LeftCase{"2", "lose", "Oops! You left", "", true},
                      LeftCase{"1", "lose", "Oops! You missed 3 chances to serve", "", true}));

// Reason "4" counts as a natural win like "3", but brings up the replay button that online matches
// otherwise keep hidden.
TEST_F(OnlineResult, ReasonFourOffersReplayAndHidesRematch) {
    Make();
    result().OnCheckFinalStatus(HthrData("win", "4"));
    EXPECT_TRUE(result().BtnRePlay.active);
    EXPECT_FALSE(result().BtnNewMatch.active);
    EXPECT_TRUE(result().isNaturalWin);
    EXPECT_TRUE(result().shown());
}

// Result stays empty as well, so an unlisted reason is rejected before the message changes that
// state.
TEST_F(OnlineResult, UnknownReasonShowsNothing) {
    Make();
    result().OnCheckFinalStatus(HthrData("win", "9"));
    EXPECT_FALSE(result().shown());
    EXPECT_EQ(result().Result, "");
}

TEST_F(OnlineResult, BuddyButtonFollowsIsBuddy) {
    Make();
    engine::Json data = HthrData("win", "3");
    // A JSON boolean here, where the builder sends the text "false"; the reader has to accept both
    // forms.
    data["isBuddy"] = true;
    result().OnCheckFinalStatus(data);
    EXPECT_TRUE(result().buddiesBtn.active);
    // Set after the result is drawn, since the opponent's id is read when the button is tapped and
    // goes out as "rUserId".
    gs_->curInningInfo.OppID = "rival-id";
    result().OnAddFrndBtnClick("");
    EXPECT_FALSE(result().buddiesBtn.active);
    ASSERT_EQ(SentCodes(), (std::vector<std::string>{"BR"}));
    EXPECT_EQ(sent[0]["data"], (engine::Json{{"rUserId", "rival-id"}}));
    // The hidden button is the guard: a direct call while it is inactive must not send a second
    // request.
    result().OnAddFrndBtnClick("");  // hidden: nothing more
    EXPECT_EQ(sent.size(), 1u);
}

// ---- the dispatcher's entry ----------------------------------------------------------

TEST_F(OnlineResult, DpfFalseShowsNothingAndEndsTheTournament) {
    Make();
    gs_->isTournament = true;
    // The saved data, the tournament flag and re_Join are all put in place first, so their absence
    // afterwards shows that the handler cleared them.
    prefs::SetString(prefs::SAVEDATA, "{}");
    engine::Json data = HthrData("win", "3", true);
    data["dpf"] = "false";
    Constant::re_Join = true;
    ReceiveMatchEnd(Envelope(data));
    EXPECT_FALSE(result().shown());
    EXPECT_FALSE(gs_->isTournament);
    EXPECT_FALSE(Constant::re_Join);
    EXPECT_FALSE(prefs::Has(prefs::SAVEDATA));
    // The score board is hidden by scaling it to zero, so its active flag would not tell.
    EXPECT_EQ(ScoreDetail::Inst->_score_board.localScale.x, 0);
}

TEST_F(OnlineResult, PlayerWhoLeftThroughTheExitBoxSeesNothing) {
    Make();
    gs_->isBacktoLobby = true;
    ReceiveMatchEnd(Envelope(HthrData("lose", "2")));
    EXPECT_FALSE(result().shown());
    // The flag is used up by the one result it suppresses; left on, it would swallow the result of
    // the next match too.
    EXPECT_FALSE(gs_->isBacktoLobby);
}

TEST_F(OnlineResult, InTheMatchSceneTheResultIsDrawnAtOnce) {
    Make();
    gs_->NextScene = "Unchanged";
    ReceiveMatchEnd(Envelope(HthrData("win", "3")));
    EXPECT_TRUE(result().shown());
    EXPECT_TRUE(Constant::win_loss);
    // Drawn at once means nothing is kept for later; a flag left on would make the next match
    // scene show this result again.
    EXPECT_FALSE(gs_->isResultDeclare);
}

TEST_F(OnlineResult, TournamentRoundWonGoesStraightToTheLobby) {
    Make();
    engine::Json data = HthrData("win", "3", true);
    // For a win, the status picks the path: "1" skips the result screen and heads for the lobby,
    // while "3" opens the winner panel.
    data["status"] = "1";
    gs_->NextScene = "TableTennis";
    ReceiveMatchEnd(Envelope(data));
    EXPECT_EQ(gs_->NextScene, "Menu");
    EXPECT_TRUE(gs_->isTournament);  // on to the next round
    EXPECT_FALSE(result().BtnHome.active);
    EXPECT_FALSE(result().shown());
}

// The panel belongs to ScoreDetail, not to the result screen, which stays hidden. It is shown by
// scale, and the prize is the server's text unchanged.
TEST_F(OnlineResult, TournamentFinalWonOpensTheWinnerPanel) {
    Make();
    engine::Json data = HthrData("win", "3", true);
    data["status"] = "3";
    data["coins"] = "5000";
    ReceiveMatchEnd(Envelope(data));
    EXPECT_FALSE(result().shown());
    EXPECT_EQ(ScoreDetail::Inst->TournamentScrn.localScale.x, 1);
    EXPECT_EQ(TextOf(ScoreDetail::Inst->T_coins_add), "5000");
}

TEST_F(OnlineResult, TournamentLostIsDrawnAndEndsTheTournament) {
    Make();
    // The status is still "1" from the builder, but a defeat ignores the round and is drawn like
    // an ordinary result, with Home centred because there is no rematch.
    ReceiveMatchEnd(Envelope(HthrData("lose", "3", true)));
    EXPECT_TRUE(result().shown());
    EXPECT_EQ(result().BtnHome.anchoredPosition, GameResult::kHomeCentre);
    // The tournament flag is checked after the one-second step, by when a paid win outside a
    // tournament would have sent its coins.
    Run(1.05f);
    EXPECT_FALSE(gs_->isTournament);
    EXPECT_EQ(result().coinsFlown(), 0);  // no coins in a tournament
}

TEST_F(OnlineResult, ResultArrivingOutsideTheMatchIsKeptAndTheMatchReopens) {
    // No match scene here: GS knows no scene manager scene by that name.
    engine::Json data = HthrData("win", "3");
    // Called before Make(), so there is no screen to draw on. The handler keeps the data object,
    // without its envelope, and asks for the match scene.
    ReceiveMatchEnd(Envelope(data));
    EXPECT_TRUE(gs_->isResultDeclare);
    EXPECT_EQ(gs_->ResData, data);
    EXPECT_EQ(gs_->NextScene, "TableTennis");
    EXPECT_TRUE(Constant::isMoreGameShow);
    // The reopened scene's overlay shows it and clears the flag.
    Make();
    EXPECT_TRUE(result().shown());
    EXPECT_FALSE(gs_->isResultDeclare);
}

// The path has one key for a field of the data object or two for a field inside one of its
// players, so {"compInfo", "tp"} removes just the opponent's points.
struct MissingCase {
    const char* name;
    std::vector<std::string> path;  // the field removed
    bool drawn;
};

class OnlineMissing : public OnlineResult, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(OnlineMissing, HandlingStopsAndTheScreenStaysUsable) {
    const MissingCase& c = GetParam();
    Make();
    engine::Json data = HthrData("win", "3");
    if (c.path.size() == 1)
        data.erase(c.path[0]);
    else
        data[c.path[0]].erase(c.path[1]);
    // Capturing starts after the screens are made, so the lines checked below come from handling
    // the message.
    engine::log::Capture log;
    ReceiveMatchEnd(Envelope(data));
    EXPECT_EQ(result().shown(), c.drawn) << c.name;
    EXPECT_FALSE(log.lines().empty()) << c.name;
    // Home still works.
    result().OnHomeBtnClick("home");
    EXPECT_EQ(SentCodes().back(), "HOME");
}

// Even the row that lacks a single nested number keeps the screen hidden, so a result is never
// left on view half filled.
INSTANTIATE_TEST_SUITE_P(Table, OnlineMissing,
                         ::testing::Values(MissingCase{"no dpf", {"dpf"}, false},
                                           MissingCase{"no reason", {"reason"}, false},
                                           MissingCase{"no isBuddy", {"isBuddy"}, false},
                                           MissingCase{"no player", {"userInfo"}, false},
                                           MissingCase{
                                               "no opponent's points", {"compInfo", "tp"}, false}));

// Covers a missing data field, data of the wrong type, and an envelope that is not an object. An
// exception escaping any of the three calls would fail the test.
TEST_F(OnlineResult, EnvelopeWithoutDataOrWithTextDataIsHarmless) {
    Make();
    ReceiveMatchEnd(engine::Json{{"en", "HTHR"}});
    ReceiveMatchEnd(engine::Json{{"en", "HTHR"}, {"data", "garbage"}});
    ReceiveMatchEnd(engine::Json::array());
    EXPECT_FALSE(result().shown());
}

}  // namespace
