// The lobby's start-up decisions: each hand-over flag the previous scene left
// in GS opens the screen it stands for, and is cleared so that it acts once.

#include <functional>

#include "lobby/NotEnought.h"
#include "lobby_fixture.h"

namespace {

using lobby_test::TextOf;

// One row of the table below. The flags are set on GS before the lobby exists, and the screen and
// the cleared flags are looked at once the start-up has had time to act.
struct StartCase {
    const char* name;
    bool online;
    std::function<void(GS&)> flags;
    const char* opens;                       // the screen the start-up opens ("" none)
    std::function<bool(const GS&)> cleared;  // the flags it consumed
};

// A row's position becomes its test name, so a row added in the middle renumbers the ones after
// it. New rows are best put at the end.
const StartCase kCases[] = {
    {"offline, nothing pending", false, [](GS&) {}, "DashBoard", [](const GS&) { return true; }},
    {"offline replay", false,
     [](GS& g) {
         g.isCanRePlay = true;
         g.Gameset = 3;
     },
     "TossSelection", [](const GS& g) { return !g.isCanRePlay; }},
    {"online, nothing pending: the rematch check opens the dashboard", true, [](GS&) {},
     "DashBoard", [](const GS&) { return true; }},
    {"new match after a result", true,
     [](GS& g) {
         g.isCanStartNewMatch = true;
         // This row pins a value besides the flag: a targetSets of 2 has to come out as a Gameset
         // of 3 once the lobby has started.
         g.curInningInfo.targetSets = 2;
     },
     "SelectCoin", [](const GS& g) { return !g.isCanStartNewMatch && g.Gameset == 3; }},
    {"resumed toss", true, [](GS& g) { g.isTossSelPending = true; }, "TossSelection",
     [](const GS& g) { return !g.isTossSelPending; }},
    {"rematch agreed", true,
     [](GS& g) {
         // Both flags are raised together, yet only isgotRematch is checked afterwards. The row
         // says nothing about what becomes of isTossSelPending here.
         g.isTossSelPending = true;
         g.curInningInfo.isgotRematch = true;
     },
     "TossSelection", [](const GS& g) { return !g.curInningInfo.isgotRematch; }},
    {"replay from an online lobby", true,
     [](GS& g) {
         g.isCanRePlay = true;
         g.Gameset = 5;
     },
     "TossSelection", [](const GS& g) { return !g.isCanRePlay; }},
    {"not enough coins", true, [](GS& g) { g.isReceivedNotEnoughCoin = true; }, "NotEnough",
     [](const GS& g) { return !g.isReceivedNotEnoughCoin; }},
    {"bet screen", true, [](GS& g) { g.isCoinavailable = true; }, "SelectCoin",
     [](const GS& g) { return !g.isCoinavailable; }},
    {"challenge accepted during the match", true,
     [](GS& g) {
         g.isAcceptReqFromPlaying = true;
         g.HthChallangePlaying = {"Kim", "c-9", "5", "300"};
     },
     "TossSelection", [](const GS& g) { return !g.isAcceptReqFromPlaying; }},
    {"network problem", true,
     [](GS& g) {
         g.isReceivedNwError = true;
         // The details go in together with the flag. This row checks only the screen and the flag;
         // the dialog made from the details is checked in ANetworkProblemIsReportedOnce.
         g.NwErrorInfo = engine::Json::parse(R"({"ID":"me","flag":"0"})");
     },
     "DashBoard", [](const GS& g) { return !g.isReceivedNwError; }},
    {"another login", true, [](GS& g) { g.isAnotherFBLogin = true; }, "DashBoard",
     [](const GS& g) { return !g.isAnotherFBLogin; }},
    {"another tournament", true, [](GS& g) { g.is_replaytournament = true; }, "DashBoard",
     [](const GS& g) { return !g.is_replaytournament; }},
};

class LobbyStartUp : public lobby_test::LobbyFixture,
                     public ::testing::WithParamInterface<StartCase> {};

TEST_P(LobbyStartUp, OpensTheScreenItsFlagsNameAndClearsThem) {
    const StartCase& c = GetParam();
    gs_->gameMode = c.online ? GameMode::Online : GameMode::Offline;
    // Flags go in before MakeLobby because the start-up reads them while the lobby comes up;
    // raised later, they would miss the decision under test.
    c.flags(*gs_);
    MakeLobby({"SelectCoin"});
    // The screen is looked for only after 0.6 seconds of lobby time, so one that opens with a
    // delay still counts.
    Seconds(0.6f);
    EXPECT_TRUE(Opened(c.opens)) << c.name << ": opened " << testing::PrintToString(opened_);
    EXPECT_TRUE(c.cleared(*gs_)) << c.name;
}

// GoogleTest accepts only letters, digits and underscores in these names, and the row names hold
// spaces and commas, so the index is used. The fourth row runs as case3; its readable name appears
// in the failure message instead.
INSTANTIATE_TEST_SUITE_P(Flags, LobbyStartUp, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

using LobbyStart = lobby_test::LobbyFixture;

TEST_F(LobbyStart, OfflineShowsTheDashboardAndTheNoNetworkPanel) {
    gs_->gameMode = GameMode::Offline;
    MakeLobby();
    EXPECT_TRUE(dash().isShown());
    EXPECT_TRUE(dash().isCanClick);
    EXPECT_TRUE(gs_->isCanTouchUI);
    EXPECT_TRUE(Shown(dash().NwtScreen));
    EXPECT_TRUE(Hidden(dash().ColletCoinScreen));
    EXPECT_EQ(header().highlighted(), 0);
    EXPECT_TRUE(sent().empty());
    // The avatar number is picked from 13 to 20, both ends included, so the test checks the range
    // and then builds the sprite path from whichever number came up.
    EXPECT_GE(dash().no, 13);
    EXPECT_LE(dash().no, 20);
    clock_.Frame();
    EXPECT_EQ(dash().mainavatar.image->sprite, "Useravtar/" + std::to_string(dash().no));
}

TEST_F(LobbyStart, AnOfflineReplayPressesTheSameQuickPlayAgain) {
    gs_->gameMode = GameMode::Offline;
    gs_->isCanRePlay = true;
    gs_->Gameset = 3;
    // Starting from 4 makes the replay visible as a count of 5: a replay counts as one more match
    // played.
    prefs::SetInt(prefs::TotMatch, 4);
    MakeLobby();
    EXPECT_EQ(TextOf(dash().TossSelectionDetailTxt), "Quick Play Match THREE SET");
    EXPECT_FALSE(gs_->isCanTouchUI);
    EXPECT_EQ(prefs::GetInt(prefs::TotMatch), 5);
    EXPECT_EQ(gs_->gameInfo.Gameset, 3);
    // Touch is locked as soon as the replay is pressed and has to be back by 5.1 seconds. The
    // exact moment is not pinned.
    Seconds(5.1f);
    EXPECT_TRUE(gs_->isCanTouchUI);
}

TEST_F(LobbyStart, OnlineMaintenanceEndsTheStartUp) {
    gs_->gameMode = GameMode::Online;
    // The timer runs before the lobby is made, since the start-up decides by it. With this one
    // running the start-up stops early: no REFBAT goes out and the dashboard stays unclickable.
    timers_->StartMMRTimer(60);
    MakeLobby();
    EXPECT_TRUE(Opened("Maintenance"));
    EXPECT_FALSE(Sent("REFBAT"));
    EXPECT_FALSE(dash().isCanClick);
}

TEST_F(LobbyStart, OnlineAnnouncedMaintenanceShowsItsCountDown) {
    gs_->gameMode = GameMode::Online;
    // Unlike the maintenance case above, this timer does not stop the start-up, so REFBAT is still
    // sent. The text is read after one frame, when 120 seconds show as 02:00.
    timers_->StartMMNTimer(120);
    MakeLobby();
    EXPECT_TRUE(Shown(dash().MMNTimerBox));
    Frames(1);
    EXPECT_EQ(TextOf(dash().MMNTimerTxt), "02:00");
    EXPECT_TRUE(Sent("REFBAT"));
}

TEST_F(LobbyStart, OnlyTheFirstOnlineStartAsksForTheFreeCoinState) {
    gs_->gameMode = GameMode::Online;
    // A HELP of 1 is the mark a first online start leaves behind. With it already set, the request
    // is skipped and isRunning keeps the true given below.
    prefs::SetInt(prefs::HELP, 1);
    timers_->isRunning = true;
    MakeLobby();
    EXPECT_TRUE(timers_->isRunning);
    EXPECT_TRUE(Hidden(dash().MMNTimerBox));
}

TEST_F(LobbyStart, OnlineAsksForReferralCoinsAndMarksTheInstall) {
    gs_->gameMode = GameMode::Online;
    int rejoinChecks = 0;
    timers_->isRunning = true;  // asking for the free-coin state forgets the applied one
    // Subscribed before the lobby is made, because the check is raised during the start-up itself
    // and has to be counted exactly once.
    TennisEventManager::OnCheckRejoin.Subscribe(owner_, [&] { ++rejoinChecks; });
    MakeLobby();
    EXPECT_TRUE(Sent("REFBAT"));
    EXPECT_EQ(prefs::GetString(prefs::first_install), "disable");
    EXPECT_EQ(prefs::GetInt(prefs::HELP), 1);
    EXPECT_FALSE(timers_->isRunning);
    EXPECT_EQ(rejoinChecks, 1);
    EXPECT_TRUE(dash().isCanClick);
    EXPECT_TRUE(Shown(dash().ColletCoinScreen));
    EXPECT_TRUE(Hidden(dash().NwtScreen));
    EXPECT_EQ(TextOf(dash().Reference_Txt), "Then bring more friends in the game.");
}

TEST_F(LobbyStart, TheDailyRacketIsOfferedOnce) {
    gs_->gameMode = GameMode::Online;
    gs_->userInfo.dailyMagic = true;
    // The hook supplies the number that ends up inside the dialog's text, so the 2 here is the 2
    // expected below.
    MainDashboard::hooks.dailyBonusRackets = [] { return 2; };
    MakeLobby();
    EXPECT_FALSE(gs_->userInfo.dailyMagic);
    EXPECT_TRUE(Shown(dash().MagicScreen));
    EXPECT_EQ(TextOf(dash().MagicRacketTxt),
              "Hey, You have got <color=yellow>2</color> FREE\nbat today!");
}

TEST_F(LobbyStart, ANetworkProblemIsReportedOnce) {
    gs_->gameMode = GameMode::Online;
    gs_->isReceivedNwError = true;
    gs_->NwErrorInfo = engine::Json::parse(R"({"ID":"me","flag":"0"})");
    MakeLobby();
    // Asserted rather than expected, because the lines below index the first box and must not run
    // on an empty list.
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0]->title(), "Network Problem");
    EXPECT_EQ(Boxes()[0]->message(),
              "Your network connection is slow. Please check your internet connection.");
}

TEST_F(LobbyStart, TheNotEnoughDialogIsSetToCoins) {
    gs_->gameMode = GameMode::Online;
    gs_->isReceivedNotEnoughCoin = true;
    MakeLobby();
    EXPECT_EQ(TextOf(NotEnought::Inst->Titlelbl), "Don't Have Enough Coin!!");
    EXPECT_TRUE(NotEnought::Inst->isShown());
}

TEST_F(LobbyStart, AnInterruptedPracticeShowsItsPanel) {
    gs_->gameMode = GameMode::Online;
    prefs::SetInt(prefs::practice, 1);
    MakeLobby();
    Seconds(0.4f);
    EXPECT_TRUE(Shown(dash().Offlinealert));
    // The click goes through the handler's registered name, so renaming that handler breaks this
    // test at run time, not at compile time.
    engine::ui::Handlers::Call("MainDashboard.OnOfflineAlertClick", "ok");
    Seconds(0.4f);
    EXPECT_TRUE(Hidden(dash().Offlinealert));
    EXPECT_FALSE(prefs::Has(prefs::practice));
}

TEST_F(LobbyStart, TheTournamentAndTheChallengeAcceptance) {
    gs_->gameMode = GameMode::Online;
    gs_->isTournament = true;
    int rounds = 0;
    MainDashboard::hooks.startTournamentWithPrRound = [&] { ++rounds; };
    MakeLobby();
    EXPECT_EQ(rounds, 1);
    EXPECT_TRUE(Opened("TournamentScreen"));

    // The first lobby is destroyed before the second is made, so the two never overlap. The
    // tournament flag is lowered by hand to leave the challenge as the only thing pending.
    lobby_.reset();
    gs_->isTournament = false;
    gs_->isAcceptReqFromPlaying = true;
    gs_->HthChallangePlaying = {"Kim", "c-9", "5", "300"};
    MakeLobby();
    // The acceptance must be the last message sent. The challenge's second, third and fourth
    // fields become rUserId, type and coins, and the text "5" also becomes the number 5 in
    // targetSets.
    EXPECT_EQ(sent().back(),
              Msg(R"({"en":"AFPR","data":{"rUserId":"c-9","speed":1,"type":"5","coins":"300"}})"));
    EXPECT_EQ(gs_->curInningInfo.targetSets, 5);
    EXPECT_EQ(TextOf(dash().TossSelectionDetailTxt), "Play Live Match FIVE SET");
}

}  // namespace
