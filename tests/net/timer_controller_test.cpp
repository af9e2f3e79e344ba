// The game's count-downs on the manual clock: free coins, the maintenance
// notice and removal, the tournament timers, the tutorial release and the
// correction for the time spent in the background. Messages come in through
// the dispatcher; requests are read back from the fake socket.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/PreferenceKeys.h"
#include "core/TennisEventManager.h"
#include "engine/ApplicationFocus.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/services/Preferences.h"
#include "net/SessionFixture.h"
#include "net/SocketEventReceiver.h"
#include "net/TennisConfig.h"
#include "net/TimerController.h"

namespace {

using Span = TimerController::Span;

// A message goes in through Receive, the receiver passes it on, and the timers change their public
// texts and flags. What they send goes through the real handler to the fake socket, where Sent
// decrypts it. Time passes only when a test runs frames.
class Timers : public nettest::SessionFixture {
  protected:
    void SetUp() override {
        SessionFixture::SetUp();
        engine::log::SetConsole(false);
        // Stored values go to memory, so the tests neither read nor change those of a real
        // installation.
        engine::Preferences::SetCurrent(prefs_.get());
        engine::ApplicationFocus::Reset();
        for (const char* name : {"Wait", "Login", "Menu", "TableTennis"})
            engine::SceneManager::Inst->Register(name,
                                                 [] { return std::make_unique<engine::Scene>(); });
        gs->userInfo.ID = "me";
        receiver = std::make_unique<SocketEventReceiver>();
        config = std::make_unique<TennisConfig>();
        // These three values fix the arithmetic of the coin tests: at most 5 batches of 10 coins,
        // so a cap of 50, and 3 minutes from one batch to the next.
        config->MaxCoinsToGain = 5;
        config->TimeIntervalCoin = 10;
        config->CoinTimerInterval = 3;
        timers = std::make_unique<TimerController>();
        // The platform reports the app in the foreground once it starts.
        engine::ApplicationFocus::Report(false);
        TennisEventManager::OnOpenUIScreen.Subscribe(
            listener, [this](const std::string& name) { opened.push_back(name); });
    }

    void TearDown() override {
        // Everything is taken down in the reverse of the order it was built in, so the timers stop
        // before the configuration and the receiver go.
        timers.reset();
        config.reset();
        receiver.reset();
        TennisEventManager::ClearAll();
        engine::ApplicationFocus::Reset();
        SessionFixture::TearDown();
        // Done before the fixture's members are destroyed, so the global pointer never refers to
        // preferences that no longer exist.
        engine::Preferences::SetCurrent(nullptr);
        engine::log::SetConsole(true);
    }

    // The frame lets the requested load take effect before the scene is read. A failed ASSERT in
    // here leaves only this helper, and the calling test goes on.
    void InScene(const char* name) {
        engine::SceneManager::Inst->LoadScene(name);
        runtime.Frame(kFrame);
        ASSERT_EQ(gs->GetCurrentScene(), name);
    }

    void Receive(const char* text) { receiver->ReceiveData(engine::Json::parse(text)); }

    // Every envelope sent so far, decrypted, oldest first.
    std::vector<engine::Json> Sent() const {
        std::vector<engine::Json> envelopes;
        for (const auto& e : fake->emitted) {
            // Other events on the socket are not envelopes and have no encrypted "data" to read.
            if (e.event != "req") continue;
            // Reading the text back with the test key and vector also checks that the sender
            // encrypted with the same pair.
            auto plain = SocketHandler::AESDecrypt(e.argument["data"].get<std::string>(),
                                                   nettest::kTestKey, nettest::kTestIv);
            EXPECT_TRUE(plain.ok());
            envelopes.push_back(engine::Json::parse(plain.text));
        }
        return envelopes;
    }
    // The codes alone, in sending order, for tests in which it matters which requests were made
    // and in what order.
    std::vector<std::string> SentCodes() const {
        std::vector<std::string> codes;
        for (const auto& e : Sent()) codes.push_back(e["en"].get<std::string>());
        return codes;
    }
    int CountSent(std::string_view code) const {
        auto codes = SentCodes();
        return static_cast<int>(std::count(codes.begin(), codes.end(), code));
    }

    // A long stretch in coarse frames (the away time of the background tests).
    void RunCoarse(float seconds) {
        // A quarter second is exact in binary, so the sum does not drift: 600 seconds are exactly
        // 2400 frames.
        for (float t = 0; t < seconds; t += 0.25f) runtime.Frame(0.25f);
    }

    std::unique_ptr<engine::Preferences> prefs_ = engine::MakeMemoryPreferences();
    std::unique_ptr<SocketEventReceiver> receiver;
    std::unique_ptr<TennisConfig> config;
    std::unique_ptr<TimerController> timers;
    std::vector<std::string> opened;
};

// ---- texts -------------------------------------------------------------------------

TEST(TimerTexts, Formats) {
    struct Case {
        long long seconds;
        const char* minutesSeconds;
        const char* wait;  // hours dropped
    };
    // 7507 seconds are 125 minutes and 7 seconds. The first text lets the minutes grow past 59,
    // while the second drops the two full hours and keeps 05:07. Negative times read as zero.
    const Case cases[] = {
        {0, "00:00", "00:00"},     {59, "00:59", "00:59"},   {90, "01:30", "01:30"},
        {7507, "125:07", "05:07"}, {3725, "62:05", "02:05"}, {-5, "00:00", "00:00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TimerController::MinutesSeconds(Span{c.seconds}), c.minutesSeconds) << c.seconds;
        EXPECT_EQ(TimerController::WaitText(Span{c.seconds}), c.wait) << c.seconds;
    }
    // The round text takes a plain number but follows the first rule: minutes are not cut at an
    // hour.
    EXPECT_EQ(TimerController::RoundText(75), "01:15");
    EXPECT_EQ(TimerController::RoundText(7507), "125:07");
    EXPECT_EQ(TimerController::RoundText(-3), "00:00");
    EXPECT_EQ(TimerController::WaitingNotice("01:05"),
              "Hang on, We are waiting for other players to finish their round in approximately "
              "<b><color=yellow>01:05</color></b>");
}

// ---- free coins ------------------------------------------------------------------------

TEST_F(Timers, FreeCoinStateFromTheServer) {
    struct Case {
        const char* envelope;
        const char* shown;      // right after the answer
        const char* oneSecond;  // a second later
        bool applied;           // isRunning
    };
    // The count may arrive as text or as a number. `applied` and a running count-down are
    // different things: an answer without time left is applied but starts nothing.
    const Case cases[] = {
        // below the cap of 5 x 10: the count-down runs
        {R"({"en":"BCTR","coinsCount":40,"timer":90})", "01:30", "01:29", true},
        // the cap is reached: 00:00 and no count-down
        {R"({"en":"BCTR","coinsCount":50,"timer":90})", "00:00", "00:00", true},
        // no time left, or none given: nothing starts, yet the state counts as applied
        {R"({"en":"BCTR","coinsCount":"40","timer":0})", "", "", true},
        {R"({"en":"BCTR","coinsCount":40})", "", "", true},
        // no coins: dropped
        {R"({"en":"BCTR","timer":90})", "", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.envelope);
        // Asking again clears isRunning. Without that, the previous row's answer would still count
        // as applied and this row's time would be ignored.
        timers->GetCollectableCoinsFromServer();
        timers->StopCoinTimer();
        // Cleared so that the expected empty text proves this row wrote nothing; otherwise the
        // last row's text would still stand.
        timers->timer.clear();
        Receive(c.envelope);
        EXPECT_EQ(timers->timer, c.shown);
        EXPECT_EQ(timers->isRunning, c.applied);
        Run(1.0f);
        EXPECT_EQ(timers->timer, c.oneSecond);
    }
}

TEST_F(Timers, ASecondAnswerOnlyChangesTheCoinsWaiting) {
    Receive(R"({"en":"BCTR","coinsCount":40,"timer":90})");
    Run(2.0f);
    EXPECT_EQ(timers->timer, "01:28");
    // An answer has already been applied, so the 5 seconds are ignored and only the coins change.
    // The text stays at 90 - 2 = 88 seconds.
    Receive(R"({"en":"BCTR","coinsCount":20,"timer":5})");
    EXPECT_EQ(timers->GainedCoins, 20);
    EXPECT_EQ(timers->timer, "01:28");
    Run(1.0f);
    EXPECT_EQ(timers->timer, "01:27");
}

TEST_F(Timers, TheEndOfTheCountDownMakesOneBatchReady) {
    Receive(R"({"en":"BCTR","coinsCount":0,"timer":2})");
    Run(1.0f);
    EXPECT_EQ(timers->timer, "00:01");
    EXPECT_TRUE(timers->isRunning);
    Run(1.0f);
    EXPECT_EQ(timers->timer, "00:00");
    EXPECT_FALSE(timers->isRunning);
    // One batch is added to the coins waiting: 0 + 10. The span then goes back to the full 3
    // minutes, and isRunning is cleared so that the next answer can be applied.
    EXPECT_EQ(timers->GainedCoins, 10);
    EXPECT_EQ(timers->CoinsTimeSpan, std::chrono::minutes(3));
    Run(3.0f);  // stopped: the next count-down waits for the next "BCT" exchange
    EXPECT_EQ(timers->CoinsTimeSpan, std::chrono::minutes(3));
}

TEST_F(Timers, AskingForTheFreeCoinStateSendsBCT) {
    Receive(R"({"en":"BCTR","coinsCount":40,"timer":90})");
    // Sends the request and opens the way for its answer in one step. Had isRunning stayed set,
    // the answer below would change only the coins and the text would not become 00:10.
    timers->GetCollectableCoinsFromServer();
    EXPECT_FALSE(timers->isRunning);
    auto sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], (engine::Json{{"en", "BCT"}, {"data", {{"UserId", "me"}}}}));
    // The next answer is applied again.
    Receive(R"({"en":"BCTR","coinsCount":30,"timer":10})");
    EXPECT_EQ(timers->timer, "00:10");
}

TEST_F(Timers, TicksFollowTheTimeScale) {
    timers->StartTimer(10);
    // The coin count-down follows game time, so a paused game holds it, unlike the tournament
    // round further down.
    engine::Time::setTimeScale(0);
    Run(3.0f);
    EXPECT_EQ(timers->timer, "00:10");
    engine::Time::setTimeScale(2);
    // At double speed one real second brings two ticks, so 10 becomes 8.
    Run(1.0f);
    EXPECT_EQ(timers->timer, "00:08");
    // Put back because the time scale is global and would reach the following tests.
    engine::Time::setTimeScale(1);
}

// ---- maintenance notice --------------------------------------------------------------------

TEST_F(Timers, NoticeCountsDownAndKeepsShowingZero) {
    Receive(R"({"en":"Mmn","data":{"StartAfter":2}})");
    EXPECT_TRUE(timers->isRunningMMN);
    EXPECT_EQ(timers->MMNTimer, "00:02");
    // One second more than the notice has, to show that it stops at zero and does not go below.
    Run(3.0f);
    EXPECT_EQ(timers->MMNTimer, "00:00");
    // isRunningMMN says that the notice is to be shown, not that it is still ticking, so it stays
    // set at 00:00 until something stops it.
    EXPECT_TRUE(timers->isRunningMMN);
    // Another notice without a time stops it.
    Receive(R"({"en":"Mmn","data":{"StartAfter":0}})");
    EXPECT_FALSE(timers->isRunningMMN);
}

TEST_F(Timers, NoticeFromTheConfiguration) {
    struct Case {
        const char* data;
        bool running;
        const char* shown;
    };
    const Case cases[] = {
        {R"({"MAINTAINANCE_DATA":{"StartAfter":900}})", true, "15:00"},
        {R"({"MAINTAINANCE_DATA":{"StartAfter":"60"}})", true, "01:00"},
        {R"({"MAINTAINANCE_DATA":{"StartAfter":0}})", false, ""},
        {R"({"MAINTAINANCE_DATA":{}})", false, ""},
        {R"({})", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        // Stops the last row's notice and clears its text, so a row without a time has to leave
        // both untouched to pass.
        timers->StopMNAlertTimer();
        timers->MMNTimer.clear();
        timers->OnReceiveConfig(engine::Json::parse(c.data));
        EXPECT_EQ(timers->isRunningMMN, c.running);
        EXPECT_EQ(timers->MMNTimer, c.shown);
    }
}

// ---- maintenance removal -------------------------------------------------------------------

TEST_F(Timers, RemovalDuringAnOnlineMatchLeavesItAndKeepsTheSession) {
    InScene("TableTennis");
    gs->gameMode = GameMode::Online;
    prefs::SetString(prefs::SAVEDATA, "{}");
    prefs::SetString(prefs::SSN, "GUEST");
    // A notice is running when the removal arrives, so the checks can show that the removal takes
    // its place.
    timers->StartMMNTimer(300);
    Receive(R"({"en":"Mmr","data":{"RemoveAfter":120}})");

    // The server signed everyone out itself: no "LOGOUT", and the stored
    // session stays for the sign-in after the maintenance.
    auto sent = Sent();
    // Comparing the whole list proves that leaving the match is the only request and that no
    // sign-out follows.
    ASSERT_EQ(SentCodes(), (std::vector<std::string>{"PRC"}));
    EXPECT_EQ(sent[0]["data"], (engine::Json{{"ID", "me"}}));
    // The saved match is dropped because it has just been left, while the kind of session is kept.
    // Clearing both would make the player sign in from nothing.
    EXPECT_FALSE(prefs::Has(prefs::SAVEDATA));
    EXPECT_EQ(prefs::GetString(prefs::SSN), "GUEST");
    EXPECT_EQ(gs->NextScene, "Login");
    EXPECT_FALSE(timers->isRunningMMN);
    EXPECT_TRUE(timers->isRunningMMR);
    EXPECT_EQ(timers->MMRTimer, "02:00");
    Run(1.0f);
    EXPECT_EQ(timers->MMRTimer, "01:59");
    Run(1.0f);
    EXPECT_EQ(timers->MMRTimer, "01:58");
}

TEST_F(Timers, RemovalLeavesNoMatchOutsideAnOnlineOne) {
    struct Case {
        const char* scene;
        GameMode mode;
    };
    // Each row meets just one of the two conditions: an online game outside the match scene, and
    // the match scene in an offline game. Both are needed for a match to be left.
    const Case cases[] = {{"Menu", GameMode::Online}, {"TableTennis", GameMode::Offline}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        fake->emitted.clear();
        InScene(c.scene);
        gs->gameMode = c.mode;
        prefs::SetString(prefs::SAVEDATA, "{}");
        Receive(R"({"en":"Mmr","data":{"RemoveAfter":60}})");
        EXPECT_TRUE(SentCodes().empty());
        EXPECT_TRUE(prefs::Has(prefs::SAVEDATA));
        // The count-down starts in either case; only the leaving of the match depends on the
        // conditions.
        EXPECT_EQ(timers->MMRTimer, "01:00");
    }
}

TEST_F(Timers, RemovalWithoutItsTimeIsDropped) {
    prefs::SetString(prefs::SSN, "GUEST");
    timers->StartMMNTimer(300);
    // Without "RemoveAfter" the whole message has no effect: nothing is sent, the notice goes on
    // and no removal starts.
    Receive(R"({"en":"Mmr","data":{}})");
    EXPECT_TRUE(fake->emitted.empty());
    EXPECT_EQ(prefs::GetString(prefs::SSN), "GUEST");
    EXPECT_TRUE(timers->isRunningMMN);
    EXPECT_FALSE(timers->isRunningMMR);
}

TEST_F(Timers, TheEndOfTheRemovalClosesTheMaintenanceScreen) {
    timers->StartMMRTimer(2);
    Run(1.0f);
    EXPECT_TRUE(timers->isRunningMMR);
    EXPECT_TRUE(opened.empty());
    Run(1.0f);
    EXPECT_FALSE(timers->isRunningMMR);
    EXPECT_EQ(timers->MMRTimer, "00:00");
    // The end of the removal asks for the screen "None", which is how the maintenance screen gets
    // closed. The further two seconds check that it asks only once.
    EXPECT_EQ(opened, (std::vector<std::string>{"None"}));
    Run(2.0f);
    EXPECT_EQ(opened.size(), 1u);
}

// ---- background --------------------------------------------------------------------------

TEST_F(Timers, TenMinutesAwayDuringAFifteenMinuteNotice) {
    timers->StartMMNTimer(15 * 60);
    engine::ApplicationFocus::Report(true);
    RunCoarse(10 * 60);
    engine::ApplicationFocus::Report(false);
    EXPECT_EQ(timers->counterValue, 600);
    // 900 - 600 = 300 seconds. The time away must come off exactly once; taken twice it would
    // leave nothing.
    EXPECT_EQ(timers->MMNTimer, "05:00");
    Run(1.0f);
    EXPECT_EQ(timers->MMNTimer, "04:59");
    EXPECT_EQ(timers->pauseCounter, 1);
    // One report from SetUp and one from the return above.
    EXPECT_EQ(timers->focusCounter, 2);
}

TEST_F(Timers, AwayLongerThanTheTimersLeft) {
    timers->StartMMNTimer(30);
    timers->StartMMRTimer(20);
    engine::ApplicationFocus::Report(true);
    RunCoarse(60);
    engine::ApplicationFocus::Report(false);
    // 30 - 60 would be negative, so the time left is held at zero.
    EXPECT_EQ(timers->MMNTimer, "00:00");
    // Running out while away does not by itself open a screen. The removal's end is left to the
    // first tick after the return.
    EXPECT_TRUE(opened.empty());
    Run(1.0f);
    // The removal ends at its next tick; the notice stops and keeps showing 00:00.
    EXPECT_FALSE(timers->isRunningMMR);
    EXPECT_EQ(opened, (std::vector<std::string>{"None"}));
    EXPECT_TRUE(timers->isRunningMMN);
    EXPECT_EQ(timers->MMNTimer, "00:00");
}

TEST_F(Timers, ANoticeThatStartedWhileAwayIsNotCorrected) {
    engine::ApplicationFocus::Report(true);
    RunCoarse(30);
    Receive(R"({"en":"Mmn","data":{"StartAfter":60}})");
    RunCoarse(10);
    engine::ApplicationFocus::Report(false);
    // 60 - 10 = 50: only the time since the notice began counts. Taking off the whole 40 seconds
    // away would show 00:20 or less, for time that passed before the notice existed.
    EXPECT_EQ(timers->MMNTimer, "00:50");
}

TEST_F(Timers, GoingAwayTellsTheServerWhenConnected) {
    struct Case {
        bool connected;
        bool socialLogin;
        int bctp;
    };
    // "BCTP" needs an open socket, and it is held back during a social login, when the app goes to
    // the background as a part of signing in.
    const Case cases[] = {{true, false, 1}, {true, true, 0}, {false, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.connected << c.socialLogin);
        handler->socketState = c.connected ? SocketState::Open : SocketState::None;
        gs->isFBLoginFlow = c.socialLogin;
        fake->emitted.clear();
        engine::ApplicationFocus::Report(true);
        // Comes back each time, so that the next row can go away again.
        engine::ApplicationFocus::Report(false);
        EXPECT_EQ(CountSent("BCTP"), c.bctp);
    }
}

// ---- tournament ------------------------------------------------------------------------------

TEST_F(Timers, RoundTimerCountsOnRealTime) {
    gs->isTournament = true;
    int ticks = 0;
    // The handler holds a reference to the local `ticks`, and the event is static. It must be
    // cleared before the test returns.
    TimerController::OnTournamentTimerTick.Subscribe(listener, [&] { ++ticks; });
    timers->StartTournamentTimer(75);
    EXPECT_EQ(timers->TournamentTimer, "01:15");
    engine::Time::setTimeScale(0);  // a paused game does not stop the round
    Run(3.0f);
    engine::Time::setTimeScale(1);
    EXPECT_EQ(timers->TournamentTimer, "01:12");
    // 75 - 3 = 72. The number, the text and the count of ticks must agree, as listeners may use
    // any of them.
    EXPECT_EQ(timers->Timer, 72);
    EXPECT_EQ(ticks, 3);
    timers->StopTournamentTimer();
    // Stopping also sets the time left to zero, so no later reader takes an old value for a
    // running round.
    EXPECT_EQ(timers->Timer, 0);
    EXPECT_FALSE(timers->tournamentTimer.running());
    TimerController::OnTournamentTimerTick.Clear();
}

TEST_F(Timers, RoundTimeFromTheServer) {
    struct Case {
        const char* envelope;
        const char* shown;
        bool running;
    };
    const Case cases[] = {
        {R"({"en":"ROUND_TIME_START","st":75})", "01:15", true},
        {R"({"en":"ROUND_TIME_START","st":"30"})", "00:30", true},
        {R"({"en":"ROUND_TIME_START","st":0})", "00:00", false},
        {R"({"en":"ROUND_TIME_START","st":-20})", "00:00", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.envelope);
        Receive(c.envelope);
        EXPECT_EQ(timers->TournamentTimer, c.shown);
        EXPECT_EQ(timers->tournamentTimer.running(), c.running);
        // Lets a running round move on before the next message, which then has to replace it and
        // not merely start a first one.
        Run(1.0f);
    }
    // Without "st" the running round is left alone.
    Receive(R"({"en":"ROUND_TIME_START","st":10})");
    // A missing "st" is not the same as 0: zero stops the round, while a missing value changes
    // nothing and leaves the 10 seconds in place.
    Receive(R"({"en":"ROUND_TIME_START"})");
    EXPECT_EQ(timers->Timer, 10);
    EXPECT_TRUE(timers->tournamentTimer.running());
}

TEST_F(Timers, WaitingTimer) {
    gs->isTournament = true;
    int ticks = 0;
    TimerController::OnTournamentWaitTimerTick.Subscribe(listener, [&] { ++ticks; });
    timers->StartTournamentWaitTimer(2);
    EXPECT_EQ(timers->TournamentWaitTimer, "00:02");
    EXPECT_TRUE(timers->IsInvoking_UpdateTournamentWaitTimer());
    Run(3.0f);
    EXPECT_EQ(timers->TournamentWaitTimer, "00:00");
    EXPECT_FALSE(timers->IsInvoking_UpdateTournamentWaitTimer());
    // Two seconds give three ticks: 00:01, 00:00, and one more that finds no time left and ends
    // the repetition.
    EXPECT_EQ(ticks, 3);
    timers->StartTournamentWaitTimer(60);
    timers->CancelInvoke_UpdateTournamentWaitTimer();
    Run(2.0f);
    // Cancelling stops the ticks but keeps the text as it was.
    EXPECT_EQ(timers->TournamentWaitTimer, "01:00");
    TimerController::OnTournamentWaitTimerTick.Clear();
}

// ---- tutorial ----------------------------------------------------------------------------------

TEST_F(Timers, TutorialReleaseOnTheSeventhTick) {
    int releases = 0;
    TimerController::OnTutorialRelease.Subscribe(listener, [&] { ++releases; });
    timers->Invoke_UpdateTutorialTimer();
    Run(6.0f);
    EXPECT_EQ(releases, 0);
    // Six seconds have been counted and nothing has been released yet; the release belongs to the
    // tick after that.
    EXPECT_EQ(timers->TutorialTimeSpan, Span{6});
    Run(1.0f);
    EXPECT_EQ(releases, 1);
    Run(3.0f);
    // The release comes once for each start. Three more seconds bring no second one.
    EXPECT_EQ(releases, 1);
    // Started again, it counts from zero.
    timers->Invoke_UpdateTutorialTimer();
    Run(3.0f);
    // Restarted after three ticks. If the old count went on, the release would come four seconds
    // later, inside the six seconds that follow.
    timers->Invoke_UpdateTutorialTimer();
    Run(6.0f);
    EXPECT_EQ(releases, 1);
    Run(1.0f);
    EXPECT_EQ(releases, 2);
    // The event is static and its handler refers to the local `releases`, so it is cleared before
    // that variable goes.
    TimerController::OnTutorialRelease.Clear();
}

}  // namespace
