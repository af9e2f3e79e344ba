#pragma once
// The overlay of the match scene: it opens the pause screen, owns the exit
// confirmation box and the way out of the match, fades the overlay in,
// shows the in-match alerts (maintenance count-down, slow connection, login
// on another device, a busy friend's answer) and counts down a rejoined
// match. Reached as HUDManager::Inst while the match scene lives; it is the
// match's IMatchHud (the score board calls go to ScoreDetail).
//
// Hooks: made with the scene's UI, after ScoreDetail (H1 texts and flags);
// Start() once the scene's objects exist (a stored result, the online
// preparation); every frame the maintenance text (TimerController's notice)
// and the slow-connection notice follow their sources; "Mmn" shows the
// maintenance box, and each tick of the tournament round shows the score
// board's tournament box with the time left. Destroying it cancels its tweens, waits and
// the count-down, and clears the match's pause flag.
//
// Nodes, found by name below the root given to the constructor: "HUD"
// (`_trans`), "HUDContent" (`_contenetGroup`, with a group), "AnotherLogin",
// "PauseScreen", "PauseBtn", "MMNTimerBox", "MMNTimer", "NwConnectionAlert",
// "AlertBoxObj" with "AlertTitle", "ExitAlertMsg", "Ok", "Cancel", "Play",
// and "LoadingInstruction"; the templates "BusyFrndAlert" and "AlertBox".
// Handlers: "HUDManager.OnOpenPauseScreen", "HUDManager.OnClickAlertBtn"
// ("OK", "Play", anything else), "HUDManager.ShowAlertBox" ("true"/"false"),
// "HUDManager.BackToLogin".

#include <string>

#include "engine/Json.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/Tween.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Node.h"
#include "match/MatchHooks.h"
#include "ui/PopupList.h"

class AlertBox;
class BusyAlertBox;

class HUDManager : public engine::Object, public engine::Singleton<HUDManager>, public IMatchHud {
  public:
    static constexpr float kFadeSeconds = 0.5f;
    static constexpr float kAlertBoxSeconds = 0.5f;
    static constexpr float kDebounceSeconds = 0.5f;
    static constexpr float kNewMatchWait = 2.f;
    static constexpr float kRejoinFadeWait = 1.f;
    static constexpr float kSlowResponse = 3.f;
    static constexpr float kHomeAfterPrc = 0.5f;
    static constexpr const char* kBusyFriendTemplate = "BusyFrndAlert";
    static constexpr const char* kChallengeTemplate = "AlertBox";

    // `layout` holds the alert templates; it must outlive the overlay.
    HUDManager(engine::ui::Node& root, const engine::ui::Layout& layout);
    ~HUDManager() override;

    // ---- members --------------------------------------------------------------
    const engine::ui::Layout& layout;
    engine::ui::Node& _trans;
    engine::ui::Node& _contenetGroup;
    engine::ui::Node& AnotherLogin;
    engine::ui::Node &PauseScreenRect, &PauseBtnRect;
    engine::ui::Node &MMNTimerBox, &MMNTimer;
    engine::ui::Node& NwConnectionAlert;
    engine::ui::Node &AlertBoxObj, &AlertTitle, &ExitAlertMsg;
    engine::ui::Node &Ok, &Cancel, &Play;
    engine::ui::Node& LoadingInstruction;
    bool _isable = false;
    // The pause screen is open (shared with the swipe input through MatchHooks).
    static bool Pause_flag() { return MatchHooks::Pause_flag; }

    // ---- start ------------------------------------------------------------------
    void Start();

    // ---- IMatchHud (score board) -----------------------------------------------
    void UpdateScore() override;
    void UserOppNameDetail() override;
    void UpdatePlayerProfileImage() override;
    void UpdateOppProfileImage() override;
    void Updateflag() override;

    // ---- pause and exit -----------------------------------------------------------
    void OnOpenPauseScreen() override;
    // Closes the pause screen's hold on the court (the pause screen's "Resume").
    void ClearPause();
    void ShowAlertBox(bool show);
    void OnClickAlertBtn(const std::string& arg);
    // "PRC" then "HOME"; "HOME" again at once in a tournament, else after 0.5 s.
    void TournamentExit();
    void CallHOMEAfterPRC();

    // ---- overlay ---------------------------------------------------------------------
    void SetHUD();
    // The content's opacity animates from 0 to `value` (1 for SetHUD).
    void FadeInUI(float value);

    // ---- alerts (called by the message handlers and the timers) -----------------
    void ShowMaintanenceAlert();
    // A busy-friend notice ("BFRR" data, "un": the friend), a confirmation
    // box with the template's texts under the overlay.
    BusyAlertBox& ShowBusyFrndAlert(const engine::Json& data);
    // A buddy's challenge ("FPRR" data during a match), an in-match challenge
    // alert under the overlay (one that lacks a field closes at once).
    AlertBox& ShowChallengeAlert(const engine::Json& data);
    void ShowAnotherLoginAlert();
    void BackToLogin();

    // The application goes to the background (true) or comes back (false):
    // an unfinished tutorial match is saved and marked "practice".
    void OnApplicationPause(bool paused);

    // ---- state for tests and the automation -------------------------------------------
    int rejoinSecondsLeft() const { return rejoinSeconds_; }
    bool rejoinCountdownRunning() const { return rejoinCountdown_.running(); }
    PopupList& alerts() { return alerts_; }

  private:
    void SetExitTexts();
    void OnFrame();
    engine::Routine PrepareOnlineMatch(bool rejoined, int seconds);
    bool SaveHelpSummary();

    engine::Tween fade_;
    engine::Tween alertScale_;
    engine::RoutineHandle rejoinCountdown_;
    int rejoinSeconds_ = 0;
    PopupList alerts_;
};
