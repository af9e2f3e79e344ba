/*
 * Carries a tap on the result screen through to the next match. Offline the tap loads "Menu"
 * directly. Online one flag records the player's own tap and another that the opponent has
 * answered; when both sides want to play, isgotRematch is set and StartRematch is scheduled. A
 * refusal clears isgotRematch and puts the new match button in place of the rematch button.
 */
#include "lifecycle/ReMatch.h"

#include <cmath>
#include <cstdio>

#include "core/GS.h"
#include "core/Loading.h"
#include "engine/Runtime.h"
#include "engine/ui/Handlers.h"
#include "lifecycle/GameResult.h"
#include "match/HUDLinks.h"
#include "net/SocketEventReceiver.h"
#include "ui/ServerRequests.h"

namespace {

bool OnlineMatch() {
    return GS::Inst && GS::Inst->gameMode == GameMode::Online;
}

void SetInteractable(engine::ui::Node& button, bool on) {
    if (!button.button) button.button.emplace();
    button.button->interactable = on;
}

}  // namespace

ReMatch::ReMatch() {
    engine::ui::Handlers::Register(*this, "ReMatch.OnReplay",
                                   [this](const std::string& btn) { OnReplay(btn); });
    SocketEventReceiver::On("REMATCHR", *this, [this](const engine::Json&) { OnReplayByOpp(1); });
    SocketEventReceiver::On("REMATCHC", *this, [this](const engine::Json&) { OnReplayByOpp(-1); });
}

ReMatch::~ReMatch() = default;

void ReMatch::OnReplay(const std::string& btn) {
    GameResult* result = GameResult::Inst;
    if (!GS::Inst) return;
    GS& gs = *GS::Inst;
    // Offline there is nobody to ask: no "REMATCH" is sent and isRematchClicked stays false.
    if (!OnlineMatch()) {
        if (result) SetInteractable(result->BtnHome, false);
        gs.isCanRePlay = true;
        gs.isReplay = true;
        if (Loading::Inst) Loading::Inst->ShowLodingIndicator();
        gs.LoadNextScene("Menu");
        return;
    }
    if (isRematchClicked) return;  // one request per match
    HUDLinks::Click();
    if (result) {
        SetInteractable(result->BtnHome, false);
        result->SetReMatchMSG("user", "I want to play");
        (btn == "replay" ? result->BtnRePlay : result->BtnUserRematch).SetActive(false);
    }
    engine::Json data = engine::Json::object();
    data["ID"] = gs.userInfo.ID;
    data["rUserId"] = gs.curInningInfo.OppID;
    data["type"] = std::to_string(gs.curInningInfo.targetSets);
    data["coins"] = ServerRequests::StakeText(gs.curInningInfo.bet_coin);
    HUDLinks::Send("REMATCH", data);
    isRematchClicked = true;
    // The opponent's answer came before this tap, so no further message will start the rematch and
    // it has to be scheduled here.
    if (isGotReplayfromOpp) {
        gs.curInningInfo.isgotRematch = true;
        StartRematchLater();
    }
}

void ReMatch::OnReplayByOpp(int res) {
    isGotReplayfromOpp = true;
    GameResult* result = GameResult::Inst;
    GS* gs = GS::Inst;
    if (res < 0) {
        if (result) {
            // Only a player who has asked gets the reply text; the home button, which the tap in
            // OnReplay disabled, works again in either case.
            if (isRematchClicked) result->SetReMatchMSG("opp", "I'm busy now");
            result->BtnUserRematch.SetActive(false);
            result->BtnNewMatch.SetActive(true);
            SetInteractable(result->BtnHome, true);
        }
        if (gs) {
            gs->curInningInfo.isgotRematch = false;
            gs->isCanRejoin = false;
            gs->SetPrevMatch(0);
        }
        return;
    }
    if (result) result->SetReMatchMSG("opp", "I want to play");
    if (isRematchClicked) {
        if (gs) gs->curInningInfo.isgotRematch = true;
        StartRematchLater();
    }
}

// The pending invoke's name doubles as the "already scheduled" mark, so it must match in the check
// and the call. Without a Runtime the start is immediate.
void ReMatch::StartRematchLater() {
    // A repeated "REMATCHR" (or a second tap) must not load the lobby twice.
    if (engine::IsInvoking(*this, "StartRematch")) return;
    if (engine::Runtime::Inst)
        engine::Invoke(
            *this, "StartRematch", kStartDelay, [this] { StartRematch(); }, engine::TimeKind::Real);
    else
        StartRematch();
}

void ReMatch::StartRematch() {
    if (!GS::Inst) return;
    GS& gs = *GS::Inst;
    // The flag is read again after the delay: a "REMATCHC" that came in meanwhile has cleared it,
    // and then "HOME" goes out before the lobby loads.
    if (!gs.curInningInfo.isgotRematch && OnlineMatch())
        HUDLinks::Send("HOME", engine::Json::object());
    gs.LoadNextScene("Menu");
}
