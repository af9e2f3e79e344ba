#pragma once
// The game's count-downs that outlive a single screen (TimerController::Inst,
// on the persistent game-data object for the whole process):
//   free coins          how long until the next batch can be collected, kept in
//                       step with the server by "BCT" / "BCTR";
//   maintenance notice  time until a planned maintenance starts ("Mmn", or the
//                       "config" message through OnReceiveConfig);
//   maintenance removal time until a running maintenance ends ("Mmr", or the
//                       start-up maintenance through StartMMRTimer);
//   tournament          the round timer and the waiting timer between rounds;
//   tutorial            releases the tutorial hints on its seventh tick.
// It lives in net, not core, because it sends requests ("BCT", "BCTP", "PRC",
// "LOGOUT") and core may not include net.
//
// Screens only read its texts and flags (each frame), and take the moments
// they act on from its events or from their own dispatcher registrations.
//
// Clocks: UpdateTimer, UpdateMMNTimer, UpdateMMRTimer, UpdateTournamentWaitTimer
// and UpdateTutorialTimer run once per second of game time, the first one second
// after they start, until cancelled (stopped while the time scale is 0). The
// tournament round routine waits one second of real time per step.
//
// Background: going away records when (GoToMinimize), holds the maintenance
// ticks and sends "BCTP"; coming back (GoToMaximize) takes the time spent away
// off the maintenance timers that were held and lets them tick again. The
// free-coin, tournament and tutorial timers go on and are not corrected (the
// next "BCT" exchange corrects the free coins). Main thread only.

#include <chrono>
#include <string>

#include "core/ScreenEvent.h"
#include "engine/Json.h"
#include "engine/Object.h"
#include "engine/Routine.h"

class TimerController : public engine::Object, public engine::Singleton<TimerController> {
  public:
    using Span = std::chrono::seconds;

    // Registers "BCTR", "Mmn", "Mmr" and "ROUND_TIME_START" with the dispatcher
    // (when there is one) and follows the app's trips to the background.
    TimerController();
    ~TimerController() override;
    TimerController(const TimerController&) = delete;
    TimerController& operator=(const TimerController&) = delete;

    // ---- free coins ----------------------------------------------------------
    int GainedCoins = 0;  // coins ready or accumulated, as last known
    std::string timer;    // the count-down, MM:SS
    bool isRunning =
        false;              // the server's state is applied; a further "BCTR" only sets GainedCoins
    Span CoinsTimeSpan{0};  // remaining time

    // ---- maintenance notice and removal -------------------------------------
    std::string MMNTimer;
    Span MMNTimeSpan{0};
    bool isRunningMMN = false;  // stays set at 00:00 until "Mmr" or another "Mmn"
    std::string MMRTimer;
    Span MMRTimeSpan{0};
    bool isRunningMMR = false;

    // ---- tournament ----------------------------------------------------------
    engine::RoutineHandle tournamentTimer;  // the running round count-down, if any
    int Timer = 0;                          // seconds left in the round
    std::string TournamentTimer;            // the round count-down, MM:SS
    Span TournamentWaitSpan{0};
    std::string TournamentWaitTimer;

    // ---- tutorial --------------------------------------------------------------
    Span TutorialTimeSpan{0};  // time since the tutorial timer started

    // ---- background ------------------------------------------------------------
    int counterValue = 0;  // whole seconds spent away at the last return
    int focusCounter = 0;  // returns to the foreground (one comes at start-up)
    int pauseCounter = 0;  // trips to the background
    // When the app last went away while a maintenance timer ran, in real seconds
    // since start-up: the frame loop keeps running in the background (a window
    // minimised), so the real clock counts the time away.
    double lastMinimize = 0;
    double minimizedSeconds = 0;  // seconds spent away at the last return

    // ---- free coins ----------------------------------------------------------
    // Forgets the applied state and sends "BCT" {"UserId"}.
    void GetCollectableCoinsFromServer();
    // "BCTR", whole envelope: "coinsCount" and "timer" sit beside "en".
    void OnReceiveCollectableCoinsFromServer(const engine::Json& envelope);
    void StartTimer(int sec);
    void StopCoinTimer();
    void UpdateTimer();

    // ---- maintenance -----------------------------------------------------------
    // The "config" message's data while the notice timer is not running:
    // "MAINTAINANCE_DATA"."StartAfter" seconds, started when positive.
    void OnReceiveConfig(const engine::Json& data);
    // "Mmn" data: "StartAfter" seconds.
    void OnReceiveMMN(const engine::Json& data);
    void StartMMNTimer(int sec);
    void UpdateMMNTimer();
    void StopMNAlertTimer();
    // "Mmr" data: "RemoveAfter" seconds. Leaves a running online match ("PRC"),
    // signs out ("SSN" cleared, "LOGOUT") and loads "Login".
    void OnReceiveMMR(const engine::Json& data);
    void StartMMRTimer(int sec);
    void UpdateMMRTimer();
    void StopMModeTimer();

    // ---- tournament ----------------------------------------------------------
    void StartTournamentTimer(int sec);
    void StopTournamentTimer();
    void StartTournamentWaitTimer(int sec);
    void UpdateTournamentWaitTimer();
    bool IsInvoking_UpdateTournamentWaitTimer() const;
    void CancelInvoke_UpdateTournamentWaitTimer();

    // ---- tutorial --------------------------------------------------------------
    void Invoke_UpdateTutorialTimer();
    void UpdateTutorialTimer();

    // ---- background ------------------------------------------------------------
    void GoToMinimize();
    void GoToMaximize();
    // The platform's report: true when the app goes to the background, false
    // when it has the focus again.
    void OnApplicationPause(bool paused);

    // ---- moments the screens act on ------------------------------------------------
    // Each tick of the round timer, after TournamentTimer is set (the match's
    // score board shows its tournament box with the text).
    static inline ScreenEvent<> OnTournamentTimerTick;
    // Each tick of the waiting timer, after TournamentWaitTimer is set.
    static inline ScreenEvent<> OnTournamentWaitTimerTick;
    // The tutorial timer's seventh tick: the match lets its hints start.
    static inline ScreenEvent<> OnTutorialRelease;

    // ---- texts -------------------------------------------------------------------
    // Whole minutes (truncated) : seconds, two digits at least ("125:07"); a
    // span below zero reads 00:00.
    static std::string MinutesSeconds(Span span);
    // The tournament round: Timer / 60 and Timer mod 60, two digits at least.
    static std::string RoundText(int seconds);
    // The waiting timer: the minutes part (hours dropped) and the seconds part.
    static std::string WaitText(Span span);
    // The tournament screen's waiting notice around TournamentWaitTimer.
    static std::string WaitingNotice(const std::string& waitTimer);

  private:
    engine::Routine TournamentRoutine();

    // The maintenance ticks held while the app is away (GoToMinimize).
    bool noticeHeld_ = false;
    bool removalHeld_ = false;
};
