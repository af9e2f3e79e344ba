/*
 * Runs the game's one-second timers: free coins, maintenance notice and removal, tournament round
 * and wait, and the tutorial's release. Server messages or direct calls set a time span, a
 * repeating tick or a routine changes it, and each count-down also keeps a ready-made text for
 * display. The tournament and tutorial timers raise events as they go, while the end of the
 * removal reopens the login path and asks the web configuration again. When the app goes to the
 * background the two maintenance ticks are held, and the return subtracts the time away before
 * restarting them.
 */
#include "net/TimerController.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "core/GS.h"
#include "core/PreferenceKeys.h"
#include "core/SceneNames.h"
#include "core/ScreenNames.h"
#include "core/TennisEventManager.h"
#include "engine/ApplicationFocus.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "net/LoginProcess.h"
#include "net/SocketEventReceiver.h"
#include "net/SocketHandler.h"
#include "net/TennisConfig.h"
#include "protocol/Envelope.h"

namespace {

// These names are the keys under which ticks are started, looked up and cancelled. Each start
// cancels its own key first, so a restart replaces the old tick instead of counting twice per
// second.
constexpr const char* kCoinTicks = "UpdateTimer";
constexpr const char* kNoticeTicks = "UpdateMMNTimer";
constexpr const char* kRemovalTicks = "UpdateMMRTimer";
constexpr const char* kWaitTicks = "UpdateTournamentWaitTimer";
constexpr const char* kTutorialTicks = "UpdateTutorialTimer";
constexpr TimerController::Span kSecond{1};
constexpr TimerController::Span kTutorialRelease{6};  // released past it: the seventh tick

// Without a socket session the message is dropped silently; callers get no result to check.
void Send(std::string_view code, engine::Json data = engine::Json::object()) {
    if (SocketHandler::Inst) SocketHandler::Inst->SendData(protocol::MakeEnvelope(code, data));
}

std::string OwnId() {
    return GS::Inst ? GS::Inst->userInfo.ID : std::string();
}

// Pads to at least two digits but does not cut longer numbers: 5 and 7 give "05:07", 100 and 0
// give "100:00". The buffer holds two full 64-bit values with the colon and the terminator.
std::string TwoNumbers(long long a, long long b) {
    char text[48];
    std::snprintf(text, sizeof text, "%02lld:%02lld", a, b);
    return text;
}

// The free-coin rules of the "config" message, or their values before one came.
struct CoinRules {
    // While these two are zero the coin limit is zero as well, so a "BCTR" with no coins starts no
    // count-down.
    int maxCoinsToGain = 0;
    int timeIntervalCoin = 0;
    int coinTimerInterval = prefs::RTI.intDefault;
};

// Read anew at each use, so a later "config" message applies from the next "BCTR" or the next
// finished count-down; a running one keeps its time.
CoinRules Rules() {
    CoinRules rules;
    if (TennisConfig* config = TennisConfig::Inst) {
        rules.maxCoinsToGain = config->MaxCoinsToGain;
        rules.timeIntervalCoin = config->TimeIntervalCoin;
        rules.coinTimerInterval = config->CoinTimerInterval;
    } else {
        rules.coinTimerInterval = prefs::GetInt(prefs::RTI);
    }
    return rules;
}

}  // namespace

// The subscriptions name this object as their owner and their handlers capture it. "Mmn" and "Mmr"
// handlers get the envelope's data part, while "BCTR" and "ROUND_TIME_START" read their fields
// from the envelope itself.
TimerController::TimerController() {
    using Receiver = SocketEventReceiver;
    Receiver::On("BCTR", *this, [this](const engine::Json& envelope) {
        OnReceiveCollectableCoinsFromServer(envelope);
    });
    Receiver::On("Mmn", *this,
                 [this](const engine::Json& envelope) { OnReceiveMMN(Receiver::Data(envelope)); });
    Receiver::On("Mmr", *this,
                 [this](const engine::Json& envelope) { OnReceiveMMR(Receiver::Data(envelope)); });
    Receiver::On("ROUND_TIME_START", *this, [this](const engine::Json& envelope) {
        engine::json::FieldReader r(envelope, "ROUND_TIME_START");
        int st = 0;
        // A message without "st" leaves a running round timer untouched.
        if (!r.Get("st", st)) return;
        StopTournamentTimer();
        StartTournamentTimer(st);
    });
    engine::ApplicationFocus::Subscribe(*this, [this](bool paused) { OnApplicationPause(paused); });
}

TimerController::~TimerController() = default;

// ---- free coins ----------------------------------------------------------------------

void TimerController::GetCollectableCoinsFromServer() {
    // Clearing the flag lets the next "BCTR" set the count-down. While it is set, an answer
    // updates the coin number and nothing else.
    isRunning = false;
    Send("BCT", engine::Json{{"UserId", OwnId()}});
}

void TimerController::OnReceiveCollectableCoinsFromServer(const engine::Json& envelope) {
    engine::json::FieldReader r(envelope, "BCTR");
    int coins = 0;
    if (!r.Get("coinsCount", coins)) return;
    GainedCoins = coins;
    if (isRunning) return;
    isRunning = true;
    // GetCollectableCoinsFromServer clears only the flag, so an older count-down may still be
    // ticking here.
    StopCoinTimer();
    CoinRules rules = Rules();
    // The limit is the number of batches times the coins in one. With 5 batches of 100, 400 coins
    // start the count-down, while 500 show "00:00" and wait for nothing.
    if (GainedCoins < rules.maxCoinsToGain * rules.timeIntervalCoin) {
        // Without "timer" the count-down stays off, yet the state counts as
        // applied until the next GetCollectableCoinsFromServer.
        std::optional<int> sec = engine::json::ReadInt(envelope, "timer");
        if (sec && *sec > 0) StartTimer(*sec);
    } else {
        timer = MinutesSeconds(Span{0});
    }
}

void TimerController::StartTimer(int sec) {
    CoinsTimeSpan = Span{sec};
    timer = MinutesSeconds(CoinsTimeSpan);
    engine::CancelInvoke(*this, kCoinTicks);
    engine::InvokeRepeating(*this, kCoinTicks, 1, 1, [this] { UpdateTimer(); });
}

void TimerController::StopCoinTimer() {
    CoinsTimeSpan = Span{0};
    engine::CancelInvoke(*this, kCoinTicks);
}

// A start at 3 shows 2, 1 and 0, and the third tick falls through to the end of the period. The
// shown text then stays "00:00", although the span is already set to a whole new interval, 120
// seconds for 2 minutes.
void TimerController::UpdateTimer() {
    CoinsTimeSpan -= kSecond;
    timer = MinutesSeconds(CoinsTimeSpan);
    if (CoinsTimeSpan >= kSecond) return;
    // One batch is due; the next count-down comes with the next "BCT" exchange.
    CoinRules rules = Rules();
    CoinsTimeSpan = std::chrono::minutes(rules.coinTimerInterval);
    isRunning = false;
    // Replaces the number with one batch rather than adding to it; the next "BCTR" brings the
    // server's count.
    GainedCoins = rules.timeIntervalCoin;
    engine::CancelInvoke(*this, kCoinTicks);
}

// ---- maintenance notice ------------------------------------------------------------------

void TimerController::OnReceiveConfig(const engine::Json& data) {
    engine::json::FieldReader r(data, "config");
    engine::Json maintenance;
    int sec = 0;
    if (!r.GetJson("MAINTAINANCE_DATA", maintenance)) return;
    engine::json::FieldReader m(maintenance, "config MAINTAINANCE_DATA");
    if (!m.Get("StartAfter", sec)) return;
    // Zero or less starts nothing and, unlike "Mmn", leaves a notice that is already running
    // alone.
    if (sec > 0) StartMMNTimer(sec);
}

void TimerController::OnReceiveMMN(const engine::Json& data) {
    // Stopping comes before reading, so an "Mmn" without a positive "StartAfter" withdraws the
    // current notice.
    StopMNAlertTimer();
    engine::json::FieldReader r(data, "Mmn");
    int sec = 0;
    if (!r.Get("StartAfter", sec)) return;
    if (sec > 0) StartMMNTimer(sec);
}

void TimerController::StartMMNTimer(int sec) {
    isRunningMMN = true;
    // A notice started while the app is away must not count as held, or the return would subtract
    // time it has already counted.
    noticeHeld_ = false;
    MMNTimeSpan = Span{sec};
    MMNTimer = MinutesSeconds(MMNTimeSpan);
    engine::CancelInvoke(*this, kNoticeTicks);
    engine::InvokeRepeating(*this, kNoticeTicks, 1, 1, [this] { UpdateMMNTimer(); });
}

// The tick that finds zero cancels the repetition, so a start at 2 shows 1, then 0, and stops on
// the third tick. isRunningMMN stays set until StopMNAlertTimer.
void TimerController::UpdateMMNTimer() {
    engine::log::Info("U::" + std::to_string(MMNTimeSpan.count()));
    if (MMNTimeSpan > Span{0})
        MMNTimeSpan -= kSecond;
    else
        engine::CancelInvoke(*this, kNoticeTicks);
    MMNTimer = MinutesSeconds(MMNTimeSpan);
}

void TimerController::StopMNAlertTimer() {
    MMNTimeSpan = Span{0};
    isRunningMMN = false;
    noticeHeld_ = false;
    engine::CancelInvoke(*this, kNoticeTicks);
}

// ---- maintenance removal ----------------------------------------------------------------

void TimerController::OnReceiveMMR(const engine::Json& data) {
    // Read first: a message without its time is dropped whole, so a damaged
    // one never signs the player out.
    engine::json::FieldReader r(data, "Mmr");
    int sec = 0;
    if (!r.Get("RemoveAfter", sec)) return;
    StopMNAlertTimer();
    StopMModeTimer();
    GS* gs = GS::Inst;
    // The scene must be read before LoadNextScene below changes it. Only a server match sends
    // "PRC" and drops the saved match data; matches in other modes keep theirs.
    const bool inMatch = gs && gs->GetCurrentScene() == scene::TableTennis;
    const bool onServer =
        gs && (gs->gameMode == GameMode::Online || gs->gameMode == GameMode::Tournament);
    if (inMatch && onServer) {
        Send("PRC", engine::Json{{"ID", OwnId()}});
        prefs::CheckPrefebRemove(prefs::SAVEDATA);
    }
    StartMMRTimer(sec);
    // The server has signed everyone out itself. The stored session is kept
    // (no "LOGOUT", "SSN" stays), so the player is signed in again by the game
    // when the maintenance is over.
    if (LoginProcess::Inst) LoginProcess::Inst->SignedOutForMaintenance();
    if (gs) gs->LoadNextScene(scene::Login);
}

// Zero or a negative time still starts the tick, so the maintenance then ends one second later,
// through the same path as a full count-down.
void TimerController::StartMMRTimer(int sec) {
    MMRTimeSpan = Span{0};
    isRunningMMR = true;
    removalHeld_ = false;
    MMRTimeSpan = Span{sec};
    MMRTimer = MinutesSeconds(MMRTimeSpan);
    engine::CancelInvoke(*this, kRemovalTicks);
    engine::InvokeRepeating(*this, kRemovalTicks, 1, 1, [this] { UpdateMMRTimer(); });
}

void TimerController::UpdateMMRTimer() {
    MMRTimeSpan -= kSecond;
    MMRTimer = MinutesSeconds(MMRTimeSpan);
    if (MMRTimeSpan >= kSecond) return;
    // Stopped before the screen and the request, so the tick cannot run again and a later pause
    // finds no removal to hold.
    StopMModeTimer();
    // Closes the maintenance screen; the login screen shows again, and the web
    // configuration is asked whether the maintenance is over (then the player
    // is signed in again).
    TennisEventManager::OpenScreen(screen::None);
    if (TennisConfig::Inst) TennisConfig::Inst->AskAgain();
}

void TimerController::StopMModeTimer() {
    MMRTimeSpan = Span{0};
    isRunningMMR = false;
    removalHeld_ = false;
    engine::CancelInvoke(*this, kRemovalTicks);
}

// ---- tournament --------------------------------------------------------------------------

void TimerController::StartTournamentTimer(int sec) {
    StopTournamentTimer();
    // The routine's loop reads Timer, so it is set before the start. A negative time becomes 0,
    // which shows "00:00" and ends the routine without a tick event.
    Timer = std::max(sec, 0);
    TournamentTimer = RoundText(Timer);
    tournamentTimer = engine::StartRoutine(*this, TournamentRoutine());
}

// Leaves the last text in place; only the number goes back to 0.
void TimerController::StopTournamentTimer() {
    if (!tournamentTimer.running()) return;
    tournamentTimer.Stop();
    Timer = 0;
}

// Value and text change before the event, so listeners read the current second. A start at 3
// raises it at 2, 1 and 0; outside a tournament the count goes on without events.
engine::Routine TimerController::TournamentRoutine() {
    while (Timer > 0) {
        co_await engine::WaitRealSeconds(1);
        --Timer;
        TournamentTimer = RoundText(Timer);
        engine::log::Info("TournamentTimer>>" + TournamentTimer);
        if (GS::Inst && GS::Inst->isTournament) OnTournamentTimerTick.Raise();
    }
}

void TimerController::StartTournamentWaitTimer(int sec) {
    TournamentWaitSpan = Span{sec};
    TournamentWaitTimer = WaitText(TournamentWaitSpan);
    engine::CancelInvoke(*this, kWaitTicks);
    engine::InvokeRepeating(*this, kWaitTicks, 1, 1, [this] { UpdateTournamentWaitTimer(); });
}

// The tick that finds zero cancels the repetition yet still raises the event, so a start at 2
// gives three events: at 1, at 0 and at 0 again.
void TimerController::UpdateTournamentWaitTimer() {
    if (TournamentWaitSpan > Span{0})
        TournamentWaitSpan -= kSecond;
    else
        engine::CancelInvoke(*this, kWaitTicks);
    TournamentWaitTimer = WaitText(TournamentWaitSpan);
    if (GS::Inst && GS::Inst->isTournament) OnTournamentWaitTimerTick.Raise();
}

bool TimerController::IsInvoking_UpdateTournamentWaitTimer() const {
    return engine::IsInvoking(*this, kWaitTicks);
}

// Stops the ticks but keeps the remaining span and its text.
void TimerController::CancelInvoke_UpdateTournamentWaitTimer() {
    engine::CancelInvoke(*this, kWaitTicks);
}

// ---- tutorial ------------------------------------------------------------------------------

void TimerController::Invoke_UpdateTutorialTimer() {
    engine::CancelInvoke(*this, kTutorialTicks);
    TutorialTimeSpan = Span{0};
    engine::InvokeRepeating(*this, kTutorialTicks, 1, 1, [this] { UpdateTutorialTimer(); });
}

void TimerController::UpdateTutorialTimer() {
    TutorialTimeSpan += kSecond;
    if (TutorialTimeSpan <= kTutorialRelease) return;
    // Cancelled before the event, so a listener that restarts the tutorial timer keeps its new
    // tick.
    engine::CancelInvoke(*this, kTutorialTicks);
    OnTutorialRelease.Raise();
}

// ---- background ----------------------------------------------------------------------------

void TimerController::OnApplicationPause(bool paused) {
    if (!paused) {
        // Counted before GoToMaximize, which corrects the timers only from the second return on;
        // the first one just resumes held ticks.
        ++focusCounter;
        GoToMaximize();
        return;
    }
    engine::log::Info("pause at timer>>>>");
    counterValue = 0;
    ++pauseCounter;
    GoToMinimize();
    // No full-screen ads exist in this build, so only the social login and
    // the connection keep "BCTP" back.
    const bool socialLogin = GS::Inst && GS::Inst->isFBLoginFlow;
    const bool connected = SocketHandler::Inst && SocketHandler::Inst->IsConnected();
    if (!socialLogin && connected) Send("BCTP");
}

void TimerController::GoToMinimize() {
    if (!isRunningMMN && !isRunningMMR) return;
    lastMinimize = engine::Time::realtimeSinceStartup();
    // The frame loop goes on while the app is away, where a phone would stop
    // it: the maintenance ticks wait, and the return takes the whole time away
    // off at once, so that it is not counted twice.
    noticeHeld_ = engine::IsInvoking(*this, kNoticeTicks);
    removalHeld_ = engine::IsInvoking(*this, kRemovalTicks);
    engine::CancelInvoke(*this, kNoticeTicks);
    engine::CancelInvoke(*this, kRemovalTicks);
}

void TimerController::GoToMaximize() {
    // Taking and clearing the flags together keeps a second return without a pause from
    // subtracting again.
    const bool notice = std::exchange(noticeHeld_, false);
    const bool removal = std::exchange(removalHeld_, false);
    // Only a timer held when the app went away is corrected: one started while
    // it was away has been counting all along.
    if (focusCounter >= 2 && (notice || removal)) {
        minimizedSeconds = engine::Time::realtimeSinceStartup() - lastMinimize;
        // Part seconds are dropped: a notice at 30 after 12.6 seconds away loses 12 and resumes at
        // "00:18".
        counterValue = static_cast<int>(minimizedSeconds);
        engine::log::Info("total:" + std::to_string(counterValue));
        if (notice && MMNTimeSpan > Span{0}) MMNTimeSpan -= Span{counterValue};
        if (removal && MMRTimeSpan > Span{0}) MMRTimeSpan -= Span{counterValue};
    }
    // A notice taken below zero stops at its next tick; a removal taken below
    // one second ends the maintenance at its next tick.
    if (notice) {
        MMNTimer = MinutesSeconds(MMNTimeSpan);
        engine::InvokeRepeating(*this, kNoticeTicks, 1, 1, [this] { UpdateMMNTimer(); });
    }
    if (removal) {
        MMRTimer = MinutesSeconds(MMRTimeSpan);
        engine::InvokeRepeating(*this, kRemovalTicks, 1, 1, [this] { UpdateMMRTimer(); });
    }
}

// ---- texts ------------------------------------------------------------------------------------

std::string TimerController::MinutesSeconds(Span span) {
    if (span < Span{0}) span = Span{0};
    return TwoNumbers(span.count() / 60, span.count() % 60);
}

std::string TimerController::RoundText(int seconds) {
    if (seconds < 0) seconds = 0;
    return TwoNumbers(seconds / 60, seconds % 60);
}

// Minutes wrap at the hour and hours are not shown, so 3700 seconds give "01:40" here.
std::string TimerController::WaitText(Span span) {
    if (span < Span{0}) span = Span{0};
    return TwoNumbers((span.count() / 60) % 60, span.count() % 60);
}

std::string TimerController::WaitingNotice(const std::string& waitTimer) {
    return "Hang on, We are waiting for other players to finish their round in approximately "
           "<b><color=yellow>" +
           waitTimer + "</color></b>";
}
