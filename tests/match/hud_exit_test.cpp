// The overlay's exit box: its texts per kind of match, its buttons, the
// debounce and where each answer leads.

#include "core/PreferenceKeys.h"
#include "hud_fixture.h"

namespace {

using hud_test::HudFixture;
using hud_test::TextOf;

// Checks the exit box from its wording to the result of each answer. A table of cases covers the
// title, message and visible buttons per kind of match, and the other tests press buttons and
// watch the scene name, the flags, the recorded messages and the clock. An offline answer leads to
// the lobby at once, whereas an online one sends messages and leaves the scene change to the
// server. The state is set before Make, because the texts are read straight after the overlay is
// built.
struct ExitCase {
    const char* name;
    GameMode mode;
    float stake;
    bool help;
    const char* title;
    const char* message;
    bool okShown;
};

// One class serves both kinds of test, but GetParam works only in the TEST_P body; the TEST_F
// tests run once and have no case.
class HudExitTexts : public HudFixture, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(HudExitTexts, NameWhatThePlayerLoses) {
    const ExitCase& c = GetParam();
    gs_->gameMode = c.mode;
    gs_->curInningInfo.bet_coin = c.stake;
    gs_->_isHelp = c.help;
    Make();
    EXPECT_EQ(TextOf(hud_->AlertTitle), c.title) << c.name;
    EXPECT_EQ(TextOf(hud_->ExitAlertMsg), c.message) << c.name;
    EXPECT_EQ(hud_->Ok.active, c.okShown) << c.name;
    EXPECT_EQ(hud_->Cancel.active, c.okShown) << c.name;
    // Play takes the place of the OK and Cancel pair, so one flag in the table decides all three
    // buttons.
    EXPECT_EQ(hud_->Play.active, !c.okShown) << c.name;
}

// The stake is printed without needless decimals: 250 stays "250" and 12.5 stays "12.5". An online
// stake of 0 selects the tournament wording, and the tutorial row ignores its stake of 100.
INSTANTIATE_TEST_SUITE_P(
    Table, HudExitTexts,
    ::testing::Values(
        ExitCase{"online with a stake", GameMode::Online, 250, false, "Exit Game",
                 "Are you sure? \n You will lose 250 coins if you exit this match.", true},
        ExitCase{"online with a broken stake", GameMode::Online, 12.5f, false, "Exit Game",
                 "Are you sure? \n You will lose 12.5 coins if you exit this match.", true},
        ExitCase{"online without a stake", GameMode::Online, 0, false, "Exit Game",
                 "Are you sure? You will lose this tournament.", true},
        ExitCase{"offline", GameMode::Offline, 0, false, "Exit Game",
                 "Are you sure? \n You will lose this match.", true},
        ExitCase{"tutorial", GameMode::Help, 100, true, "Tutorial Complete",
                 "Great! You're now ready to play Live or Quick play!. Good Luck!", false}));

TEST_F(HudExitTexts, CreationShowsThePauseButtonHidesThePauseScreenAndStartsTheMusic) {
    Make();
    EXPECT_TRUE(hud_->PauseBtnRect.active);
    EXPECT_FALSE(hud_->PauseScreenRect.active);
    EXPECT_EQ(hud_->AlertBoxObj.localScale.x, 0);
    EXPECT_TRUE(gs_->isCanTouchUI);
    EXPECT_EQ(sounds, (std::vector<std::string>{"bg0"}));
    EXPECT_EQ(MatchHooks::hud, hud_.get());
}

TEST_F(HudExitTexts, RejoinedMatchKeepsTheMusicOff) {
    gs_->isCanRejoin = true;
    Make();
    EXPECT_TRUE(sounds.empty());
}

TEST_F(HudExitTexts, BoxScalesInAndOutOnRealTime) {
    Make();
    // A paused offline match has a time scale of 0, so a box animated on scaled time would never
    // open over it.
    engine::Time::setTimeScale(0);
    hud_->ShowAlertBox(true);
    Run(0.25f);
    EXPECT_GT(hud_->AlertBoxObj.localScale.x, 0.5f);
    Run(0.35f);
    EXPECT_EQ(hud_->AlertBoxObj.localScale.x, 1);
    hud_->ShowAlertBox(false);
    Run(0.6f);
    EXPECT_EQ(hud_->AlertBoxObj.localScale.x, 0);
}

TEST_F(HudExitTexts, OfflineOkLeavesForTheLobbyAtFullSpeed) {
    gs_->isCanRejoin = true;
    gs_->isTournament = true;
    // This and the two flags above start at the opposite of the expected result, so that each
    // reset is really seen.
    Constant::win_loss = true;
    Make();
    engine::Time::setTimeScale(0);
    sounds.clear();
    hud_->OnClickAlertBtn("OK");
    EXPECT_EQ(gs_->NextScene, "Menu");
    EXPECT_FALSE(gs_->isCanRejoin);
    EXPECT_FALSE(gs_->isTournament);
    EXPECT_FALSE(Constant::win_loss);  // the rally state was reset
    // Without this reset the lobby would inherit the frozen time of the paused match.
    EXPECT_EQ(engine::Time::timeScale(), 1);
    EXPECT_EQ(preloads, 1);
    EXPECT_EQ(sounds, (std::vector<std::string>{"stopbg"}));
    EXPECT_TRUE(sent.empty());
}

TEST_F(HudExitTexts, OnlineOkSendsTheLeaveMessagesAndWaitsForTheServer) {
    gs_->gameMode = GameMode::Online;
    // Stored beforehand so that the removal of the saved data on leaving can be checked.
    prefs::SetString(prefs::SAVEDATA, "{}");
    Make();
    hud_->OnClickAlertBtn("OK");
    EXPECT_TRUE(gs_->isBacktoLobby);
    EXPECT_EQ(pause.moves, (std::vector<bool>{false}));
    EXPECT_EQ(SentCodes(), (std::vector<std::string>{"PRC", "HOME"}));
    EXPECT_EQ(sent[0]["data"]["ID"], "me");
    EXPECT_TRUE(sent[1]["data"].empty());
    EXPECT_FALSE(prefs::Has(prefs::SAVEDATA));
    EXPECT_EQ(gs_->NextScene, "Menu");  // unchanged: the server's answer brings the lobby
    // HOME is repeated about half a second after the first one: still two messages at 0.45 s,
    // three at 0.55 s.
    Run(0.45f);
    EXPECT_EQ(sent.size(), 2u);
    Run(0.1f);
    EXPECT_EQ(SentCodes(), (std::vector<std::string>{"PRC", "HOME", "HOME"}));
}

TEST_F(HudExitTexts, TournamentLeaveWaitsARandomHalfToOneAndAHalfSeconds) {
    gs_->gameMode = GameMode::Online;
    gs_->isTournament = true;
    Make();
    hud_->OnClickAlertBtn("OK");
    EXPECT_FALSE(gs_->isTournament);
    EXPECT_TRUE(sent.empty());
    Run(0.45f);
    EXPECT_TRUE(sent.empty());
    Run(1.1f);
    // At 1.55 s even the longest delay of 1.5 s is over, but whether the repeated HOME has gone
    // out depends on the random delay, so two or three messages are both right.
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(SentCodes()[0], "PRC");
    // Reaches 2.15 s, past the latest possible repeat at 1.5 + 0.5 = 2.0 s, so the full list can
    // be compared.
    Run(0.6f);
    EXPECT_EQ(SentCodes(), (std::vector<std::string>{"PRC", "HOME", "HOME"}));
}

TEST_F(HudExitTexts, SecondTapWithinHalfASecondIsIgnored) {
    Make();
    hud_->OnClickAlertBtn("Cancel");
    // Ignored although it is a different button: the debounce is shared by the answers, not kept
    // per button.
    hud_->OnClickAlertBtn("OK");
    EXPECT_EQ(gs_->NextScene, "Menu");  // GS starts with "Menu": check nothing else moved
    EXPECT_EQ(preloads, 0);
    Run(0.55f);
    hud_->OnClickAlertBtn("OK");
    EXPECT_EQ(preloads, 1);
}

TEST_F(HudExitTexts, CancelOnlyClosesTheBox) {
    gs_->NextScene = "TableTennis";
    Make();
    hud_->ShowAlertBox(true);
    Run(0.6f);
    hud_->OnClickAlertBtn("Cancel");
    Run(0.6f);
    EXPECT_EQ(hud_->AlertBoxObj.localScale.x, 0);
    EXPECT_EQ(gs_->NextScene, "TableTennis");
    EXPECT_TRUE(sent.empty());
}

TEST_F(HudExitTexts, PlayEndsTheTutorialMatch) {
    gs_->gameMode = GameMode::Help;
    gs_->_isHelp = true;
    gs_->isCanRejoin = true;
    gs_->NextScene = "TableTennis";
    Make();
    // The tutorial's way out must also restore the normal speed, as leaving by OK does.
    engine::Time::setTimeScale(0);
    hud_->OnClickAlertBtn("Play");
    EXPECT_EQ(gs_->NextScene, "Menu");
    EXPECT_FALSE(gs_->isCanRejoin);
    EXPECT_EQ(engine::Time::timeScale(), 1);
}

TEST_F(HudExitTexts, LayoutButtonsReachTheHandlers) {
    gs_->NextScene = "TableTennis";
    Make();
    EXPECT_TRUE(engine::ui::Handlers::Call("HUDManager.ShowAlertBox", "true"));
    Run(0.6f);
    EXPECT_EQ(hud_->AlertBoxObj.localScale.x, 1);
    EXPECT_TRUE(engine::ui::Handlers::Call("HUDManager.OnClickAlertBtn", "OK"));
    EXPECT_EQ(gs_->NextScene, "Menu");
    // Follows the OK with no time in between, so this handler must not be held back by the exit
    // box's debounce.
    EXPECT_TRUE(engine::ui::Handlers::Call("HUDManager.BackToLogin", ""));
    EXPECT_EQ(gs_->NextScene, "Login");
}

}  // namespace
