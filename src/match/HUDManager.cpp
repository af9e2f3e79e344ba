/*
 * Runs the overlay drawn over a match: its fade-in, score board calls, pause and exit dialogs,
 * connection and maintenance notices, and the alerts raised by server events. The constructor
 * binds the layout nodes and registers handlers, then Start chooses between a stored result and
 * the preparation of an online match. Button clicks arrive by handler name, server events through
 * SocketEventReceiver, and OnFrame refreshes the notices. Timers and tweens run in real time,
 * because an offline pause sets the time scale to 0. Without an engine runtime the visual changes
 * are applied at once.
 */
#include "match/HUDManager.h"

#include <cmath>
#include <fstream>

#include "core/GS.h"
#include "core/Loading.h"
#include "core/PreferenceKeys.h"
#include "engine/ApplicationFocus.h"
#include "engine/Ease.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Runtime.h"
#include "engine/ui/Handlers.h"
#include "engine/ui/NodeTweens.h"
#include "match/Constant.h"
#include "match/HUDLinks.h"
#include "match/ScoreDetail.h"
#include "net/SocketEventReceiver.h"
#include "net/TimerController.h"
#include "ui/AlertBox.h"
#include "ui/BusyAlertBox.h"

namespace {

bool OnlineMatch() {
    return GS::Inst && GS::Inst->gameMode == GameMode::Online;
}

void SetText(engine::ui::Node& node, const std::string& value) {
    if (!node.text) node.text.emplace();
    node.text->value = value;
}

// Several boxes of the overlay are shown and hidden by scale, 1 or 0, while their nodes stay
// active.
void SetScale(engine::ui::Node& node, float s) {
    node.localScale = {s, s, s};
}

// A number as it prints by default: 250 -> "250", 12.5 -> "12.5".
std::string NumberText(float value) {
    if (!std::isfinite(value)) return "0";
    if (value == std::floor(value) && std::fabs(value) < 1e9f)
        return std::to_string(static_cast<long long>(value));
    std::string text = std::to_string(value);
    // to_string gives six decimals: 12.5 becomes "12.500000", then "12.5". For 2000000000 the
    // point stops the stripping, so the number's own zeros survive, and the next line removes the
    // point.
    text.erase(text.find_last_not_of('0') + 1);
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

void ShowLoading() {
    if (Loading::Inst) Loading::Inst->ShowLodingIndicator();
}

void HideLoading() {
    if (Loading::Inst) Loading::Inst->HideLodingIndicator();
}

// A maintenance is announced: its count-down shows until it starts.
bool NoticeRunning() {
    return TimerController::Inst && TimerController::Inst->isRunningMMN;
}

// Each tick of the tournament round: the score board's tournament box shows
// the time left.
void ShowTournamentTime() {
    ScoreDetail* board = ScoreDetail::Inst;
    if (!board || !TimerController::Inst) return;
    // Opens the box from scale 0 alone, so a different scale set elsewhere is left as it is on
    // later ticks.
    if (board->T_tournament_obj.localScale.x == 0) SetScale(board->T_tournament_obj, 1);
    SetText(board->T_tournament_time, TimerController::Inst->TournamentTimer);
}

}  // namespace

HUDManager::HUDManager(engine::ui::Node& root, const engine::ui::Layout& layoutFile)
    : layout(layoutFile),
      _trans(root.Require("HUD")),
      _contenetGroup(root.Require("HUDContent")),
      AnotherLogin(root.Require("AnotherLogin")),
      PauseScreenRect(root.Require("PauseScreen")),
      PauseBtnRect(root.Require("PauseBtn")),
      MMNTimerBox(root.Require("MMNTimerBox")),
      MMNTimer(root.Require("MMNTimer")),
      NwConnectionAlert(root.Require("NwConnectionAlert")),
      AlertBoxObj(root.Require("AlertBoxObj")),
      AlertTitle(root.Require("AlertTitle")),
      ExitAlertMsg(root.Require("ExitAlertMsg")),
      Ok(root.Require("Ok")),
      Cancel(root.Require("Cancel")),
      Play(root.Require("Play")),
      LoadingInstruction(root.Require("LoadingInstruction")) {
    if (!_contenetGroup.group) _contenetGroup.group.emplace();
    MatchHooks::hud = this;
    MatchHooks::Pause_flag = false;

    PauseScreenRect.SetActive(false);
    PauseBtnRect.SetActive(true);
    // A notice that began before this HUD existed shows from the start, without waiting for an
    // "Mmn" event.
    SetScale(MMNTimerBox, NoticeRunning() ? 1.f : 0.f);
    SetScale(AlertBoxObj, 0);
    SetScale(AnotherLogin, 0);
    SetScale(NwConnectionAlert, 0);
    SetText(LoadingInstruction, "");
    if (GS::Inst) {
        GS::Inst->isCanTouchUI = true;
        if (!GS::Inst->isCanRejoin) HUDLinks::Music(0);
    }
    SetExitTexts();

    using engine::ui::Handlers;
    Handlers::Register(*this, "HUDManager.OnOpenPauseScreen",
                       [this](const std::string&) { OnOpenPauseScreen(); });
    Handlers::Register(*this, "HUDManager.OnClickAlertBtn",
                       [this](const std::string& arg) { OnClickAlertBtn(arg); });
    // An argument other than "false", the empty one included, opens the box.
    Handlers::Register(*this, "HUDManager.ShowAlertBox",
                       [this](const std::string& arg) { ShowAlertBox(arg != "false"); });
    Handlers::Register(*this, "HUDManager.BackToLogin",
                       [this](const std::string&) { BackToLogin(); });
    if (engine::Runtime::Inst) engine::OnUpdate(*this, [this] { OnFrame(); });
    using R = SocketEventReceiver;
    R::On("BFRR", *this, [this](const engine::Json& e) { ShowBusyFrndAlert(R::Data(e)); });
    R::On("FPRR", *this, [this](const engine::Json& e) { ShowChallengeAlert(R::Data(e)); });
    R::On("AnotherLogin", *this, [this](const engine::Json&) { ShowAnotherLoginAlert(); });
    // After the timers' own "Mmn" handler (registered first), so the notice runs by now.
    R::On("Mmn", *this, [this](const engine::Json&) { ShowMaintanenceAlert(); });
    TimerController::OnTournamentTimerTick.Subscribe(*this, [] { ShowTournamentTime(); });
    if (R::Inst) R::Inst->SetPauseScreenOpener(*this, [this] { OnOpenPauseScreen(); });
    engine::ApplicationFocus::Subscribe(*this, [this](bool paused) { OnApplicationPause(paused); });
}

HUDManager::~HUDManager() {
    // Drops the alerts before the members are torn down, so they end while the HUD is still whole.
    alerts_.Clear();
    // A newer HUD may have registered itself already; its pointer must stay.
    if (MatchHooks::hud == this) MatchHooks::hud = nullptr;
    MatchHooks::Pause_flag = false;
}

void HUDManager::SetExitTexts() {
    Ok.SetActive(true);
    Cancel.SetActive(true);
    Play.SetActive(false);
    SetText(AlertTitle, "Exit Game");
    if (!GS::Inst) {
        SetText(ExitAlertMsg, "Are you sure? \n You will lose this match.");
        return;
    }
    const GS& gs = *GS::Inst;
    // The order of the tests matters: the tutorial comes first whatever the mode, then an online
    // match with a stake, and an online match with no stake is worded as a tournament. A bet_coin
    // of 250 gives "You will lose 250 coins".
    if (gs._isHelp) {
        Ok.SetActive(false);
        Cancel.SetActive(false);
        Play.SetActive(true);
        SetText(AlertTitle, "Tutorial Complete");
        SetText(ExitAlertMsg, "Great! You're now ready to play Live or Quick play!. Good Luck!");
    } else if (OnlineMatch() && gs.curInningInfo.bet_coin > 0) {
        SetText(ExitAlertMsg, "Are you sure? \n You will lose " +
                                  NumberText(gs.curInningInfo.bet_coin) +
                                  " coins if you exit this match.");
    } else if (OnlineMatch()) {
        SetText(ExitAlertMsg, "Are you sure? You will lose this tournament.");
    } else {
        SetText(ExitAlertMsg, "Are you sure? \n You will lose this match.");
    }
}

// ---- start -------------------------------------------------------------------------

void HUDManager::Start() {
    if (!GS::Inst) return;
    GS& gs = *GS::Inst;
    gs.isTossSelPending = false;
    gs.curInningInfo.isgotRematch = false;
    // A declared result takes precedence over preparing a match: it goes to the score board for a
    // tournament, otherwise to the result screen.
    if (gs.isResultDeclare) {
        SetHUD();
        if (gs.isTournamentResult) {
            // Cleared before the hand-over, and isResultDeclare after it, so a later Start does
            // not show the same result again.
            gs.isTournamentResult = false;
            if (ScoreDetail::Inst) ScoreDetail::Inst->SetTournamentData(gs.ResData);
        } else if (HUDLinks::result) {
            HUDLinks::result->OnCheckFinalStatus(gs.ResData);
        }
        gs.isResultDeclare = false;
    } else if (OnlineMatch()) {
        ShowLoading();
        rejoinCountdown_ = engine::StartRoutine(
            *this, PrepareOnlineMatch(gs.curInningInfo.isRejoined, gs.nextserviceTimer));
    }
}

engine::Routine HUDManager::PrepareOnlineMatch(bool rejoined, int seconds) {
    if (!rejoined) {
        co_await engine::WaitRealSeconds(kNewMatchWait);
        SetHUD();
        HideLoading();
        co_return;
    }
    engine::Invoke(
        *this, "SetHUD", kRejoinFadeWait, [this] { SetHUD(); }, engine::TimeKind::Real);
    rejoinSeconds_ = std::max(seconds, 0);
    // The rackets are held from the first moment of the count-down.
    if (rejoinSeconds_ > 0) Constant::reJoinBatMove = true;
    while (true) {
        co_await engine::WaitRealSeconds(1.f);
        // For seconds = 3 the text shows 2, 1 and 0, one second apart, and the rackets are freed
        // after the fourth wait. For 0 there is one wait and no text.
        if (rejoinSeconds_ <= 0) break;
        --rejoinSeconds_;
        SetText(LoadingInstruction,
                "Please Wait! Your game will resume in <size=20><color=#00FFD4FF>" +
                    std::to_string(rejoinSeconds_) +
                    "</color></size> seconds. You will get back in the game.");
        // Set again on each tick, so a reset made elsewhere during the count lasts about a second
        // at most.
        Constant::reJoinBatMove = true;
    }
    Constant::reJoinBatMove = false;
    SetText(LoadingInstruction, "");
    HideLoading();
}

// ---- score board -------------------------------------------------------------------

void HUDManager::UpdateScore() {
    // This and the four forwarders after it do nothing while there is no score board, so callers
    // need no test.
    if (ScoreDetail::Inst) ScoreDetail::Inst->UpdateScore();
}
void HUDManager::UserOppNameDetail() {
    if (ScoreDetail::Inst) ScoreDetail::Inst->UserOppNameDetail();
}
void HUDManager::UpdatePlayerProfileImage() {
    if (ScoreDetail::Inst) ScoreDetail::Inst->UpdatePlayerProfileImage();
}
void HUDManager::UpdateOppProfileImage() {
    if (ScoreDetail::Inst) ScoreDetail::Inst->UpdateOppProfileImage();
}
void HUDManager::Updateflag() {
    if (ScoreDetail::Inst) ScoreDetail::Inst->Updateflag();
}

// ---- pause and exit ----------------------------------------------------------------

void HUDManager::OnOpenPauseScreen() {
    // Without this test a second press would play the click and start the slide again. The flag
    // stays up until it is cleared, for example by ClearPause.
    if (MatchHooks::Pause_flag) return;                         // already open
    if (HUDLinks::result && HUDLinks::result->shown()) return;  // the match is over
    MatchHooks::Pause_flag = true;
    if (GS::Inst) GS::Inst->isCanTouchUI = false;
    HUDLinks::Click();
    // An online match goes on while the screen is open, so time stops offline only.
    if (!OnlineMatch() && engine::Runtime::Inst) engine::Time::setTimeScale(0);
    PauseScreenRect.SetActive(true);
    if (HUDLinks::pause) HUDLinks::pause->MovePauseScreen(true);
}

void HUDManager::ClearPause() {
    MatchHooks::Pause_flag = false;
}

void HUDManager::ShowAlertBox(bool show) {
    // Ends an unfinished tween first; otherwise an opening and a closing one would both write the
    // scale.
    alertScale_.Cancel();
    if (!engine::Runtime::Inst) {
        SetScale(AlertBoxObj, show ? 1.f : 0.f);
        return;
    }
    float to = show ? 1.f : 0.f;
    alertScale_ = engine::ui::ScaleTo(*this, AlertBoxObj, {to, to, to}, kAlertBoxSeconds)
                      .setEase(engine::Ease::OutExpo)
                      .setIgnoreTimeScale(true);
}

void HUDManager::OnClickAlertBtn(const std::string& arg) {
    // A second click within kDebounceSeconds is dropped, so a quick double tap on OK does not send
    // the exit messages twice.
    if (_isable) return;
    _isable = true;
    // Real time matters here: with the game paused a scaled timer would not fire and the buttons
    // would stay dead.
    if (engine::Runtime::Inst)
        engine::Invoke(
            *this, "ClearDebounce", kDebounceSeconds, [this] { _isable = false; },
            engine::TimeKind::Real);
    ShowAlertBox(false);
    if (!GS::Inst) return;
    GS& gs = *GS::Inst;
    // An argument other than "OK" or "Play" has done its work by now: the box closes and the match
    // goes on.
    if (arg == "OK") {
        if (HUDLinks::Online()) HUDLinks::PreloadAd();
        ShowLoading();
        HUDLinks::StopMusic();
        // Online, the server is told and isBacktoLobby is set, with no scene change here; offline
        // the menu is loaded directly.
        if (OnlineMatch()) {
            if (HUDLinks::pause) HUDLinks::pause->MovePauseScreen(false);
            gs.isBacktoLobby = true;
            if (gs.isTournament && engine::Runtime::Inst)
                engine::Invoke(
                    *this, "TournamentExit", engine::Random::Range(0.5f, 1.5f),
                    [this] { TournamentExit(); }, engine::TimeKind::Real);
            else
                TournamentExit();
        } else {
            gs.isCanRejoin = false;
            // The pause screen may have set the scale to 0, which must not carry over into the
            // menu.
            if (engine::Runtime::Inst) engine::Time::setTimeScale(1);
            gs.LoadNextScene("Menu");
        }
        gs.isTournament = false;
        Constant::ResetGlobalVariable();
    } else if (arg == "Play") {
        ShowLoading();
        Constant::ResetGlobalVariable();
        HUDLinks::StopMusic();
        gs.isCanRejoin = false;
        gs.isTournament = false;
        if (engine::Runtime::Inst) engine::Time::setTimeScale(1);
        gs.LoadNextScene("Menu");
    }
}

void HUDManager::TournamentExit() {
    // Despite the name, other online matches leave through here as well. PRC carries the user's
    // ID, or empty text without a GS, and goes out before HOME.
    engine::Json id = engine::Json::object();
    id["ID"] = GS::Inst ? GS::Inst->userInfo.ID : std::string();
    HUDLinks::Send("PRC", id);
    HUDLinks::Send("HOME", engine::Json::object());
    prefs::CheckPrefebRemove(prefs::SAVEDATA);
    // Without a runtime there is nothing to run a timer, so the follow-up message is sent at once.
    if ((GS::Inst && GS::Inst->isTournament) || !engine::Runtime::Inst)
        CallHOMEAfterPRC();
    else
        engine::Invoke(
            *this, "CallHOMEAfterPRC", kHomeAfterPrc, [this] { CallHOMEAfterPRC(); },
            engine::TimeKind::Real);
}

void HUDManager::CallHOMEAfterPRC() {
    HUDLinks::Send("HOME", engine::Json::object());
}

// ---- overlay -----------------------------------------------------------------------

void HUDManager::SetHUD() {
    FadeInUI(1);
}

void HUDManager::FadeInUI(float value) {
    // The old fade is cancelled first, or it would go on writing the alpha that is reset below.
    // Starting from 0 makes a repeated call fade in anew.
    fade_.Cancel();
    engine::ui::SetNodeAlpha(_contenetGroup, 0);
    if (!engine::Runtime::Inst) {
        engine::ui::SetNodeAlpha(_contenetGroup, value);
        return;
    }
    fade_ =
        engine::ui::AlphaTo(*this, _contenetGroup, value, kFadeSeconds).setIgnoreTimeScale(true);
}

void HUDManager::OnFrame() {
    if (NoticeRunning()) SetText(MMNTimer, TimerController::Inst->MMNTimer);
    if (OnlineMatch()) {
        const bool slow = HUDLinks::ResponseTime() > kSlowResponse;
        // The scale doubles as the state, so it is written on a change and not in each frame.
        const bool shown = NwConnectionAlert.localScale.x > 0;
        if (slow && !shown) SetScale(NwConnectionAlert, 1);
        if (!slow && shown) SetScale(NwConnectionAlert, 0);
    }
}

// ---- alerts ------------------------------------------------------------------------

void HUDManager::ShowMaintanenceAlert() {
    if (NoticeRunning()) SetScale(MMNTimerBox, 1);
}

BusyAlertBox& HUDManager::ShowBusyFrndAlert(const engine::Json& data) {
    engine::ui::Node& box = layout.Instantiate(kBusyFriendTemplate, _trans);
    BusyAlertBox& alert = alerts_.Add<BusyAlertBox>(box);
    // Without "un", senderName is left as the alert made it. The returned reference is to an alert
    // held in alerts_, so it must not be used after this HUD is gone.
    if (auto name = engine::json::ReadText(data, "un")) alert.senderName = *name;
    return alert;
}

AlertBox& HUDManager::ShowChallengeAlert(const engine::Json& data) {
    engine::ui::Node& box = layout.Instantiate(kChallengeTemplate, _trans);
    return alerts_.Add<AlertBox>(box, data);
}

void HUDManager::ShowAnotherLoginAlert() {
    SetScale(AnotherLogin, 1);
}

void HUDManager::BackToLogin() {
    if (GS::Inst) GS::Inst->LoadNextScene("Login");
}

// ---- the tutorial match in the background -------------------------------------------

void HUDManager::OnApplicationPause(bool paused) {
    const bool declared =
        (ScoreDetail::Inst && ScoreDetail::Inst->isResultDeclare) || Constant::game_stop;
    // GS::Inst is tested here because SaveHelpSummary dereferences it unchecked.
    if (paused && GS::Inst && GS::Inst->_isHelp && !declared) {
        SaveHelpSummary();
        prefs::SetInt(prefs::practice, 1);
    } else {
        // Coming back to the foreground lands here too, so the practice mark lasts just while an
        // unfinished tutorial is in the background.
        prefs::Delete(prefs::practice);
    }
    prefs::Save();
}

bool HUDManager::SaveHelpSummary() {
    GS& gs = *GS::Inst;
    GameInfo& info = gs.gameInfo;
    // The live values are copied into gameInfo first, so they are updated there even if no file
    // can be written.
    info.isMyService = Constant::First_Service;
    info.GameCoin = gs.curInningInfo.bet_coin;
    info.Gameset = gs.curInningInfo.targetSets;
    if (gs.offlineGameState.empty()) {
        engine::log::Warning("The tutorial summary was not saved: no file named for it");
        return false;
    }
    engine::Json j = engine::Json::object();
    j["Userid"] = info.Userid;
    j["UserPPUrl"] = info.UserPPUrl;
    j["Username"] = info.Username;
    j["UserFinalPoint"] = info.UserFinalPoint;
    j["UserScore"] = info.UserScore;
    j["Oppid"] = info.Oppid;
    j["OppPPUrl"] = info.OppPPUrl;
    j["Oppname"] = info.Oppname;
    j["OppFinalPoint"] = info.OppFinalPoint;
    j["OppScore"] = info.OppScore;
    j["Gameset"] = info.Gameset;
    j["GameCoin"] = info.GameCoin;
    j["isMyService"] = info.isMyService;
    // Stored as a number, so renumbering the modes would change the meaning of summaries already
    // saved.
    j["mode"] = static_cast<int>(info.mode);
    std::ofstream out(gs.offlineGameState, std::ios::trunc);
    if (out) out << engine::json::Print(j);
    // One test catches both a file that did not open and a write the stream reported as failed.
    if (!out) {
        engine::log::Warning("The tutorial summary could not be written to " + gs.offlineGameState);
        return false;
    }
    return true;
}
