/*
 * Asks the player to confirm leaving a toss or the game, then carries out the answer. The ask
 * methods choose the message and open the box; OnAlertBtnClick turns "OK" into SendPRC and, for
 * the exit question, Quit as well. SendPRC either asks the server or goes straight to
 * BackToDashBoard. The flag isCanExit does double duty: it blocks further requests to leave while
 * the exit question is open, and it tells the answer handler which question was asked.
 */
#include "lobby/BackToLobby.h"

#include "core/GS.h"
#include "core/Loading.h"
#include "core/PreferenceKeys.h"
#include "core/ScreenNames.h"
#include "core/TennisEventManager.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/services/Application.h"
#include "engine/ui/Handlers.h"
#include "engine/ui/Node.h"
#include "engine/ui/NodeTweens.h"
#include "lifecycle/TossSelectionPool.h"
#include "lobby/UIHeader.h"
#include "net/SocketEventReceiver.h"
#include "ui/ClickSound.h"
#include "ui/ServerRequests.h"

namespace {
constexpr const char* kQuitInvoke = "Quit";
}

BackToLobby::BackToLobby(engine::ui::Node& alertBox)
    : AlertBox(alertBox), MsgTxt(alertBox.Require("BackToLobbyMsg")) {
    if (!MsgTxt.text) MsgTxt.text.emplace();
    AlertBox.localScale = engine::Vec3::zero();
    using engine::ui::Handlers;
    Handlers::Register(*this, "BackToLobby.OnBackToLobby",
                       [this](const std::string&) { OnBackToLobby(); });
    Handlers::Register(*this, "BackToLobby.OnAlertBtnClick",
                       [this](const std::string& arg) { OnAlertBtnClick(arg); });
    // "PRCR" ends whatever this player was being matched for, also when an
    // opponent was found while the "PRC" was on its way.
    SocketEventReceiver::On("PRCR", *this, [](const engine::Json&) {
        if (TossSelectionPool::Inst) TossSelectionPool::Inst->isOpponentMatch = false;
    });
}

BackToLobby::~BackToLobby() {
    boxTween_.Cancel();
    // The lobby went away during the last second before quitting: quit now.
    if (quitPending()) engine::Application::Quit();
}

bool BackToLobby::quitPending() const {
    // The delayed call scheduled by Quit is itself the record of a pending exit, so both must use
    // the name kQuitInvoke.
    return engine::IsInvoking(*this, kQuitInvoke);
}

std::string BackToLobby::LeaveMatchText(float stake) {
    // Written as a negation so that a NaN stake gets the tournament text too, along with zero and
    // negative ones.
    if (!(stake > 0)) return "Are you sure? You will lose this tournament.";
    return "Are you sure? \n You will lose " + ServerRequests::StakeText(stake) +
           " coins if you exit this match.";
}

void BackToLobby::OnBackToLobby() {
    if (!isCanExit) return;
    PlayClickSound();
    TossSelectionPool* toss = TossSelectionPool::Inst;
    if (toss && toss->isOpponentMatch) {
        message = LeaveMatchText(GS::Inst ? GS::Inst->curInningInfo.bet_coin : 0);
        ShowAlertBox(true);
        return;
    }
    SendPRC();
}

void BackToLobby::AskToExitGame() {
    if (!isCanExit) return;
    message = kExitGameText;
    // Must stay false until the answer is handled: it is what makes "OK" quit rather than merely
    // leave.
    isCanExit = false;
    ShowAlertBox(true);
}

void BackToLobby::AskToLeaveToss() {
    // open_ is tested as well, so a repeated back key neither clicks nor restarts the box.
    if (!isCanExit || open_) return;
    PlayClickSound();
    TossSelectionPool* toss = TossSelectionPool::Inst;
    message = toss && toss->isOpponentMatch
                  ? LeaveMatchText(GS::Inst ? GS::Inst->curInningInfo.bet_coin : 0)
                  : kLeaveTossText;
    ShowAlertBox(true);
}

void BackToLobby::OnAlertBtnClick(const std::string& arg) {
    if (!open_) return;
    PlayClickSound();
    if (arg == "OK") {
        SendPRC();
        // isCanExit is read here before it is set back to true below; the other way round "OK"
        // would never quit.
        if (!isCanExit) Quit();
    }
    if (GS::Inst) GS::Inst->isCanTouchUI = true;
    isCanExit = true;
    ShowAlertBox(false);
}

void BackToLobby::ShowAlertBox(bool show) {
    open_ = show;
    if (show) MsgTxt.text->value = message;
    // Drops a scaling still under way, so closing during the opening does not leave two tweens
    // pulling on the same box.
    boxTween_.Cancel();
    boxTween_ = engine::ui::ScaleTo(*this, AlertBox,
                                    show ? engine::Vec3::one() : engine::Vec3::zero(), kBoxSeconds)
                    .setEase(engine::Ease::OutExpo)
                    .setIgnoreTimeScale(true);
}

void BackToLobby::SendPRC() {
    GS* gs = GS::Inst;
    if (TossSelectionPool::Inst) TossSelectionPool::Inst->isOpponentMatch = false;
    // gs is part of this test, so the sending branch below can use it without another check.
    const bool unfinished = gs && gs->gameMode == GameMode::Online && gs->PrevMatch != 0;
    // Without a connection a "PRC" could never be answered: the player would
    // wait under the loading indicator for nothing.
    if (!unfinished || !ServerRequests::Connected()) {
        if (unfinished) engine::log::Info("BackToLobby: not connected; leaving without \"PRC\"");
        BackToDashBoard();
        return;
    }
    if (Loading::Inst) Loading::Inst->ShowLodingIndicator();
    ServerRequests::Send(ServerRequests::Envelope("PRC", {{"ID", gs->userInfo.ID}}));
    prefs::Delete(prefs::SAVEDATA);
    prefs::Save();
}

void BackToLobby::BackToDashBoard() {
    if (GS::Inst) GS::Inst->SetPrevMatch(0);
    TennisEventManager::OpenScreen(screen::DashBoard);
    if (UIHeader::Inst) UIHeader::Inst->SetActive(true);
    if (Loading::Inst) Loading::Inst->HideLodingIndicator();
}

void BackToLobby::Quit() {
    // The player answered the exit-the-game question.
    TennisEventManager::SetLocalNotification(true);
    if (ServerRequests::Connected()) ServerRequests::Send(ServerRequests::Envelope("BCTP"));
    if (GS::Inst) GS::Inst->isTournament = false;
    engine::Invoke(
        *this, kQuitInvoke, kQuitDelaySeconds, [] { engine::Application::Quit(); },
        engine::TimeKind::Real);
}
