// The dashboard's start-up, once per lobby scene load, and what it does every
// frame.

#include "core/GS.h"
#include "core/Loading.h"
#include "core/PreferenceKeys.h"
#include "core/ScreenNames.h"
#include "core/SessionConstants.h"
#include "core/TennisEventManager.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Node.h"
#include "engine/ui/NodeTweens.h"
#include "lifecycle/TossSelectionPool.h"
#include "lobby/BackToLobby.h"
#include "lobby/MainDashboard.h"
#include "lobby/NotEnought.h"
#include "lobby/UIHeader.h"
#include "net/TimerController.h"
#include "services/Avatars.h"
#include "services/SoundManager.h"
#include "ui/AlertTexts.h"
#include "ui/ServerRequests.h"

// The shared set-up runs first in either mode, then exactly one branch follows. Only
// GameMode::Online takes the online one; every other mode is treated as offline.
void MainDashboard::LobbyStart() {
    StartUpCommon();
    if (GS::Inst && GS::Inst->gameMode == GameMode::Online)
        StartUpOnline();
    else
        StartUpOffline();
}

// Prepares what both modes need: the avatar, the name field and the sound setting. With no GS or
// an empty stored name, the field shows kDefaultNameFieldText.
void MainDashboard::StartUpCommon() {
    no = avatars::PlayerNumber();
    mainavatar.image->sprite = avatars::SpriteFor(avatars::Player());
    const std::string name = GS::Inst ? GS::Inst->userInfo.Name : std::string();
    engine::ui::SetInputText(TxtFieldUserName,
                             name.empty() ? std::string(kDefaultNameFieldText) : name, false);
    if (audio::SoundManager::Inst) audio::SoundManager::Inst->ApplySoundSetting();
    // Puts the clock back to normal speed, whatever scale was in force before the lobby loaded.
    engine::Time::setTimeScale(1);
    SessionConstants::isPSO = false;
}

void MainDashboard::StartUpOffline() {
    GS& gs = *GS::Inst;
    gs.isCanTouchUI = true;
    PressHeaderOption(0);
    // HELP stays at 0 until it is first raised, which StartUpOnline does, so until then the header
    // option is pressed but not highlighted here.
    if (prefs::GetInt(prefs::HELP) > 0) HighlightHeader(0);
    Scale(NwtScreen, 1);
    Scale(OnlinePanel, 0);
    Scale(ColletCoinScreen, 0);
    NwtTowerIcon.image->fillAmount = 0;
    if (gs.isCanRePlay) {
        // Cleared before the replay starts, so the next lobby load does not replay the same match
        // again.
        gs.isCanRePlay = false;
        ReMatchOffLine();
    }
}

void MainDashboard::StartUpOnline() {
    GS& gs = *GS::Inst;
    // 1-3
    TimerController* timers = TimerController::Inst;
    // Stopped before the join hook below runs, so the stop cannot hit anything that joining
    // starts.
    if (timers) timers->StopTournamentTimer();
    Scale(ColletCoinScreen, 1);
    Scale(NwtScreen, 0);
    Scale(OnlinePanel, 1);
    if (gs.is_replaytournament) {
        gs.is_replaytournament = false;
        if (hooks.joinTournament) hooks.joinTournament();
    }
    prefs::SetString(prefs::first_install, "disable");
    // 4: the daily free racket
    bool tournamentRunning = hooks.tournamentRunning && hooks.tournamentRunning();
    // While a tournament is running, dailyMagic stays set, so the racket is offered at a later
    // start-up instead of being lost.
    if (gs.userInfo.dailyMagic && !tournamentRunning) {
        gs.userInfo.dailyMagic = false;
        isTap = false;
        SetText(MagicRacketTxt, DailyRacketText(DailyBonusRackets()));
        Scale(MagicScreen, 1);
    }
    // 5-6: maintenance ends the start-up here
    if (audio::SoundManager::Inst) audio::SoundManager::Inst->StopBG();
    // Returning here leaves the later hand-over flags set for another start-up, and isCanClick is
    // not switched on, so a freshly created dashboard keeps ignoring its buttons.
    if (timers && timers->isRunningMMR) {
        TennisEventManager::OpenScreen(screen::Maintenance);
        return;
    }
    if (timers && timers->isRunningMMN) Scale(MMNTimerBox, 1);
    // 7-11
    if (prefs::GetInt(prefs::HELP) == 0) {
        prefs::SetInt(prefs::HELP, 1);
        if (timers) timers->GetCollectableCoinsFromServer();
    }
    ServerRequests::Send(ServerRequests::Envelope("REFBAT"));
    TennisEventManager::CheckForRejoin();
    if (gs.isAcceptReqFromPlaying) {
        gs.isAcceptReqFromPlaying = false;
        AcceptSendRequestToplay();
    }
    if (gs.isReceivedNwError) HandleNwErrorResponse();
    // 12
    isCanClick = true;
    gs.isCanTouchUI = true;
    // Scheduled before the new-match return below, so that path hides the loading indicator too.
    // Loading::Inst is looked up when the call fires, since it may have gone within that second.
    engine::Invoke(*this, "HideLoading", 1, [] {
        if (Loading::Inst) Loading::Inst->HideLodingIndicator();
    });
    // 13: a new match from the result screen
    if (gs.isCanStartNewMatch) {
        // Rounds the target to a playable length: 0 or 1 gives 1 set, 2 or 3 gives 3, and 4 or
        // more gives 5.
        int target = gs.curInningInfo.targetSets;
        CreateSetMatch(GameMode::Online, target < 2 ? 1 : target < 4 ? 3 : 5);
        return;
    }
    // 14: the first that applies
    if (gs.isTossSelPending && !gs.curInningInfo.isgotRematch) {
        TennisEventManager::OpenScreen(screen::TossSelection);
    } else if (gs.isCanRePlay) {
        gs.isCanRePlay = false;
        ReMatchOffLine();
    } else if (gs.isReceivedNotEnoughCoin) {
        gs.isReceivedNotEnoughCoin = false;
        if (NotEnought::Inst) NotEnought::Inst->SetLabels(true);
        TennisEventManager::OpenScreen(screen::NotEnough);
    } else {
        TennisEventManager::CheckForReMatch();
    }
    // 15-19
    if (gs.isCoinavailable) {
        gs.isCoinavailable = false;
        TennisEventManager::OpenScreen(screen::SelectCoin);
    }
    if (gs.isAnotherFBLogin) {
        gs.isAnotherFBLogin = false;
        if (hooks.showAnotherLoginAlert) hooks.showAnotherLoginAlert();
    }
    if (UIHeader::Inst) {
        UIHeader::Inst->SetInboxBuzz();
        UIHeader::Inst->SetNotificationBuzz();
    }
    if (hooks.refreshBadges) hooks.refreshBadges();
    HighlightHeader(0);
    SetText(Reference_Txt, "Then bring more friends in the game.");
    if (gs.isTournament && hooks.startTournamentWithPrRound) hooks.startTournamentWithPrRound();
    // The draw must exceed 5, so 5 shows nothing and 6 does. A failed draw leaves isMoreGameShow
    // set, and the next start-up that gets here draws again; once shown, the flag is cleared.
    if (SessionConstants::isMoreGameShow && engine::Random::Range(0, 10) > 5) {
        SessionConstants::isMoreGameShow = false;
        ShowMoreGames();
    }
    if (prefs::Has(prefs::practice)) {
        Offlinealert.localScale = engine::Vec3::zero();
        practiceTween_ = engine::ui::ScaleTo(*this, Offlinealert, engine::Vec3::one(), 0.3f)
                             .setEase(engine::Ease::OutExpo);
    }
}

void MainDashboard::ShowMoreGames() {
    engine::ui::Node& copy = canvas.layout().Instantiate("MoreGamesPopup", root);
    engine::ui::Node* close = copy.Find("MoreClose");
    if (!close || !close->button) return;
    // The raw pointer cannot tell whether the copy still exists, so the callbacks carry this life
    // token and test it before touching the node.
    engine::Life life = copy.life();
    engine::ui::Node* node = &copy;
    close->button->listeners.push_back({this->life(), [this, node, life](const std::string&) {
                                            if (!engine::Alive(life)) return;
                                            // The copy vanishes at once, but its destruction is
                                            // handed to Invoke, because the close button belongs
                                            // to it and its listener is still running. The second
                                            // Alive test covers a copy already destroyed by then.
                                            node->localScale = engine::Vec3::zero();
                                            engine::Invoke(*this, "DropMoreGames", 0, [node, life] {
                                                if (engine::Alive(life)) node->Destroy();
                                            });
                                        }});
}

void MainDashboard::EveryFrame() {
    // A picked photo stays as the avatar screen showed it.
    if (prefs::GetString(prefs::PhotoPic) != "true")
        mainavatar.image->sprite = avatars::SpriteFor(avatars::Player());
    const TimerController* timers = TimerController::Inst;
    // Without a TimerController the count is 0, which also disables the collect button and hides
    // the coin kit.
    const int waiting = timers ? timers->GainedCoins : 0;
    if (timers) SetText(TimerTxt, timers->timer);
    SetText(GainedcoinsTxt, std::to_string(waiting));
    CollectCoinsBtn.button->interactable = waiting > 0;
    CoinKit.active = waiting > 0;
    if (timers && timers->isRunningMMN) SetText(MMNTimerTxt, timers->MMNTimer);
    // The back key asks to exit the game only from the dashboard itself: not
    // over the toss screen, another screen or a question already open.
    if (!engine::Input::backPressed()) return;
    // Visibility is read from the scale: below 0.5 counts as hidden, as does a missing toss pool.
    bool tossHidden =
        !TossSelectionPool::Inst || TossSelectionPool::Inst->screen.localScale.x < 0.5f;
    BackToLobby* exit = BackToLobby::Inst;
    // The dashboard must be at full scale, so a back press while it is at 0.9, for instance, is
    // ignored.
    if (tossHidden && root.localScale.x >= 1 && exit && exit->isCanExit) {
        ResetTouch(false);
        exit->AskToExitGame();
    }
}
