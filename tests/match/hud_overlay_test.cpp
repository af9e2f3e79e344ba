// The overlay's pause entry, its fade, the online preparation and the
// rejoin count-down, the stored result, the slow-connection and
// maintenance notices and the tournament round time.

#include <cstdio>
#include <fstream>
#include <iterator>

#include "core/PreferenceKeys.h"
#include "engine/ui/NodeTweens.h"
#include "hud_fixture.h"

namespace {

using hud_test::TextOf;

// Tests how the overlay reacts to pausing, to the flags found when the scene starts, to the timers
// and to the app going to the background. Flags in gs_ are set first, Make builds the screen, and
// Start is called by hand where the fade, the rejoin count-down or a stored result is wanted,
// because Make does not call it. Run then moves the clock in frames of 0.05 s. The time scale is
// global, so tests that freeze it set it back to 1 at their end.
class HudOverlay : public hud_test::HudFixture {};

TEST_F(HudOverlay, PausingAnOfflineMatchFreezesItOnce) {
    Make();
    sounds.clear();
    hud_->OnOpenPauseScreen();
    EXPECT_TRUE(HUDManager::Pause_flag());
    EXPECT_FALSE(gs_->isCanTouchUI);
    EXPECT_EQ(engine::Time::timeScale(), 0);
    EXPECT_TRUE(hud_->PauseScreenRect.active);
    EXPECT_EQ(pause.moves, (std::vector<bool>{true}));
    EXPECT_EQ(sounds, (std::vector<std::string>{"sfx0"}));
    hud_->OnOpenPauseScreen();  // already open
    // The second call must not move the pause screen again, so the recorder still holds a single
    // entry.
    EXPECT_EQ(pause.moves.size(), 1u);
    hud_->ClearPause();
    EXPECT_FALSE(HUDManager::Pause_flag());
    engine::Time::setTimeScale(1);
}

TEST_F(HudOverlay, PausingAnOnlineMatchKeepsItRunning) {
    gs_->gameMode = GameMode::Online;
    Make();
    hud_->OnOpenPauseScreen();
    EXPECT_TRUE(HUDManager::Pause_flag());
    // The pause flag is raised as it is offline, but time goes on; offline the same call sets the
    // scale to 0.
    EXPECT_EQ(engine::Time::timeScale(), 1);
}

TEST_F(HudOverlay, DestroyingTheOverlayClearsTheHooks) {
    Make();
    hud_->OnOpenPauseScreen();
    hud_.reset();
    // The flag is static and outlives the overlay; left set, it would make the next match look
    // paused from its start.
    EXPECT_FALSE(MatchHooks::Pause_flag);
    EXPECT_EQ(MatchHooks::hud, nullptr);
    engine::Time::setTimeScale(1);
}

TEST_F(HudOverlay, FadeInTakesHalfASecondWhateverTheTimeScale) {
    Make();
    engine::Time::setTimeScale(0);
    hud_->SetHUD();
    // SetHUD makes the content transparent at once, before any frame runs, and the tween then
    // brings it back.
    EXPECT_EQ(engine::ui::NodeAlpha(hud_->_contenetGroup), 0);
    Run(0.25f);
    float half = engine::ui::NodeAlpha(hud_->_contenetGroup);
    // Strict bounds at the half-way point prove a gradual fade without tying the test to an easing
    // curve.
    EXPECT_GT(half, 0);
    EXPECT_LT(half, 1);
    Run(0.35f);
    EXPECT_EQ(engine::ui::NodeAlpha(hud_->_contenetGroup), 1);
    engine::Time::setTimeScale(1);
}

TEST_F(HudOverlay, NewOnlineMatchFadesInAfterTwoSeconds) {
    gs_->gameMode = GameMode::Online;
    gs_->isTossSelPending = true;
    gs_->curInningInfo.isgotRematch = true;
    Make();
    // Start uses up the toss and rematch flags, so they cannot affect a later match.
    hud_->Start();
    EXPECT_FALSE(gs_->isTossSelPending);
    EXPECT_FALSE(gs_->curInningInfo.isgotRematch);
    Run(0.1f);
    EXPECT_EQ(engine::ui::NodeAlpha(hud_->_contenetGroup), 1);  // not started yet
    // At 2.1 s the content has dropped to transparent and is climbing again; at 2.7 s the
    // half-second fade that began at 2 s is over.
    Run(2.0f);
    EXPECT_LT(engine::ui::NodeAlpha(hud_->_contenetGroup), 1);  // fading in
    Run(0.6f);
    EXPECT_EQ(engine::ui::NodeAlpha(hud_->_contenetGroup), 1);
}

TEST_F(HudOverlay, RejoinCountdownOfFiveShowsFourToZeroThenReleasesTheRacket) {
    gs_->gameMode = GameMode::Online;
    gs_->curInningInfo.isRejoined = true;
    gs_->nextserviceTimer = 5;
    Make();
    hud_->Start();
    EXPECT_TRUE(Constant::reJoinBatMove);  // held from the first moment
    std::vector<std::string> shown;
    // The number is lowered before it is shown: a timer of 5 gives "4" after the first second and
    // "0" after the fifth. The racket is still held while "0" is on screen.
    for (int second = 1; second <= 5; ++second) {
        Run(1.0f);
        shown.push_back(TextOf(hud_->LoadingInstruction));
        EXPECT_TRUE(Constant::reJoinBatMove) << second;
    }
    for (int left = 4, i = 0; left >= 0; --left, ++i)
        EXPECT_EQ(shown[i], "Please Wait! Your game will resume in <size=20><color=#00FFD4FF>" +
                                std::to_string(left) +
                                "</color></size> seconds. You will get back in the game.");
    // The release takes one more second after "0", so a timer of 5 holds the racket for about 6 s.
    Run(1.0f);
    EXPECT_FALSE(Constant::reJoinBatMove);
    EXPECT_EQ(TextOf(hud_->LoadingInstruction), "");
    EXPECT_FALSE(hud_->rejoinCountdownRunning());
}

TEST_F(HudOverlay, RejoinCountdownRunsOnRealTime) {
    gs_->gameMode = GameMode::Online;
    gs_->curInningInfo.isRejoined = true;
    gs_->nextserviceTimer = 2;
    Make();
    engine::Time::setTimeScale(0);
    hud_->Start();
    // With a timer of 2 the texts come at 1 s and 2 s and the end at 3 s, so 3.1 s is just past
    // it. On scaled time nothing would have moved.
    Run(3.1f);
    EXPECT_FALSE(hud_->rejoinCountdownRunning());
    EXPECT_EQ(hud_->rejoinSecondsLeft(), 0);
    engine::Time::setTimeScale(1);
}

TEST_F(HudOverlay, StoredResultIsShownOnceWhenTheSceneStarts) {
    gs_->gameMode = GameMode::Online;
    gs_->isResultDeclare = true;
    gs_->ResData = engine::Json::object();
    gs_->ResData["reason"] = "3";
    Make();
    hud_->Start();
    ASSERT_EQ(result.shown.size(), 1u);
    EXPECT_EQ(result.shown[0]["reason"], "3");
    // Cleared once the result has been handed over, so that another start of the scene would not
    // show it again.
    EXPECT_FALSE(gs_->isResultDeclare);
}

TEST_F(HudOverlay, StoredTournamentWinOpensTheWinnerPanel) {
    gs_->gameMode = GameMode::Online;
    gs_->isResultDeclare = true;
    // This flag sends the stored result to the win panel instead of the result screen. No ResData
    // is given, so the test covers the opening of the panel and not its contents.
    gs_->isTournamentResult = true;
    Make();
    hud_->Start();
    EXPECT_TRUE(result.shown.empty());
    EXPECT_EQ(score_->TournamentScrn.localScale.x, 1);
    EXPECT_FALSE(gs_->isTournamentResult);
    EXPECT_FALSE(gs_->isResultDeclare);
}

TEST_F(HudOverlay, SlowConnectionNoticeFollowsTheResponseTimeOnline) {
    gs_->gameMode = GameMode::Online;
    Make();
    struct Step {
        float resp;
        float scale;
    } steps[] = {{0.5f, 0}, {3.5f, 1}, {3.0f, 0}, {9.f, 1}, {1.f, 0}};
    // The limit is exclusive: 3.0 hides the notice and 3.5 shows it. The steps go up and down, so
    // showing and hiding are both tested, each within one frame.
    for (const Step& s : steps) {
        respTime = s.resp;
        Run(0.05f);
        EXPECT_EQ(hud_->NwConnectionAlert.localScale.x, s.scale) << s.resp;
    }
}

TEST_F(HudOverlay, SlowConnectionNoticeNeverShowsOffline) {
    Make();
    respTime = 10;
    Run(0.1f);
    EXPECT_EQ(hud_->NwConnectionAlert.localScale.x, 0);
}

TEST_F(HudOverlay, MaintenanceCountdownShowsWhileItsTimerRuns) {
    // Started before Make, so the overlay must find the running timer while it is being built; the
    // box is checked before any frame has run.
    timers_->StartMMNTimer(59);
    Make();
    EXPECT_EQ(hud_->MMNTimerBox.localScale.x, 1);
    Run(0.05f);
    EXPECT_EQ(TextOf(hud_->MMNTimer), "00:59");
    Run(1.0f);
    EXPECT_EQ(TextOf(hud_->MMNTimer), "00:58");
}

TEST_F(HudOverlay, MaintenanceAlertEntryOnlyWhenTheTimerRuns) {
    Make();
    EXPECT_EQ(hud_->MMNTimerBox.localScale.x, 0);
    hud_->ShowMaintanenceAlert();
    // Without a running timer the call must do nothing, or the box would appear with no time to
    // count down.
    EXPECT_EQ(hud_->MMNTimerBox.localScale.x, 0);
    timers_->StartMMNTimer(30);
    hud_->ShowMaintanenceAlert();
    EXPECT_EQ(hud_->MMNTimerBox.localScale.x, 1);
}

TEST_F(HudOverlay, AnnouncedMaintenanceDuringTheMatch) {
    WithDispatcher();
    Make();
    // The message carries the delay as text in seconds: "125" is 2 minutes and 5 seconds, shown as
    // "02:05".
    receiver_->ReceiveData(engine::Json::parse(R"({"en":"Mmn","data":{"StartAfter":"125"}})"));
    EXPECT_EQ(hud_->MMNTimerBox.localScale.x, 1);
    Run(0.05f);
    EXPECT_EQ(TextOf(hud_->MMNTimer), "02:05");
}

TEST_F(HudOverlay, TournamentRoundTimeOnTheScoreBoard) {
    for (bool tournament : {true, false}) {
        SCOPED_TRACE(tournament);
        gs_->isTournament = tournament;
        Make();
        // Outside a tournament the board must ignore the timer, so the text is compared with what
        // the layout gave it.
        const std::string before = TextOf(score_->T_tournament_time);
        EXPECT_EQ(score_->T_tournament_obj.localScale.x, 0);
        timers_->StartTournamentTimer(75);
        // One second of the 75 has passed, leaving 74 s, which is shown as "01:14".
        Run(1.0f);
        EXPECT_EQ(score_->T_tournament_obj.localScale.x, tournament ? 1 : 0);
        EXPECT_EQ(TextOf(score_->T_tournament_time), tournament ? "01:14" : before);
        timers_->StopTournamentTimer();
        // Both go before the next round, since Make would otherwise build a new board while the
        // old overlay still exists. The overlay goes first, as in TearDown.
        hud_.reset();
        score_.reset();
    }
}

TEST_F(HudOverlay, AnotherLoginAlertAndItsWayBack) {
    Make();
    hud_->ShowAnotherLoginAlert();
    EXPECT_EQ(hud_->AnotherLogin.localScale.x, 1);
    hud_->BackToLogin();
    EXPECT_EQ(gs_->NextScene, "Login");
}

}  // namespace

namespace {

class HudBackground : public hud_test::HudFixture {};

TEST_F(HudBackground, TutorialSentToTheBackgroundIsSavedAndMarked) {
    const std::string file = std::string(TT_BINARY_DIR) + "/hud_help_summary.json";
    // Removes a file left by an earlier run, which could otherwise pass for the one saved here.
    std::remove(file.c_str());
    gs_->gameMode = GameMode::Help;
    gs_->_isHelp = true;
    gs_->offlineGameState = file;
    // The stake, the number of sets and the serve live outside gameInfo. Going to the background
    // must copy them in before saving: 100 becomes GameCoin, 2 becomes Gameset and First_Service
    // becomes isMyService.
    gs_->curInningInfo.bet_coin = 100;
    gs_->curInningInfo.targetSets = 2;
    gs_->gameInfo.UserScore = 4;
    Constant::First_Service = true;
    Make();
    hud_->OnApplicationPause(true);
    EXPECT_EQ(prefs::GetInt(prefs::practice), 1);
    EXPECT_EQ(gs_->gameInfo.GameCoin, 100);
    EXPECT_EQ(gs_->gameInfo.Gameset, 2);
    EXPECT_TRUE(gs_->gameInfo.isMyService);
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto saved = engine::json::Parse(text);
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ((*saved)["UserScore"], 4);
    // Coming back to the foreground removes the mark, so it stays only if the app never returns.
    hud_->OnApplicationPause(false);
    EXPECT_FALSE(prefs::Has(prefs::practice));
    std::remove(file.c_str());
}

TEST_F(HudBackground, OtherMatchesOnlyClearTheMark) {
    // An old mark is planted because the fixture's offline match must not set one, and must clear
    // one that it finds.
    prefs::SetInt(prefs::practice, 1);
    Make();
    hud_->OnApplicationPause(true);
    EXPECT_FALSE(prefs::Has(prefs::practice));
}

TEST_F(HudBackground, UnwritableSummaryIsLoggedNotThrown) {
    gs_->gameMode = GameMode::Help;
    gs_->_isHelp = true;
    // The folder does not exist, so the file cannot be opened for writing.
    gs_->offlineGameState = "/nonexistent-folder/summary.json";
    Make();
    engine::log::Capture log;
    hud_->OnApplicationPause(true);
    EXPECT_TRUE(log.Contains("could not be written"));
    // The mark is set even though the summary could not be saved, so it does not prove that a file
    // exists.
    EXPECT_EQ(prefs::GetInt(prefs::practice), 1);
}

}  // namespace
