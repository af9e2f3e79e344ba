// The toss screen's online steps: finding an opponent, the server's toss and
// serve-or-pass answers, the match hand-over ("GCR"), challenges that arrive
// while the lobby is open, and the rematch hand-over from the match scene.

#include "core/GS.h"
#include "core/Loading.h"
#include "core/PreferenceKeys.h"
#include "core/ScreenNames.h"
#include "core/TennisEventManager.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/ui/Node.h"
#include "engine/ui/RichText.h"
#include "lifecycle/TossRequests.h"
#include "lifecycle/TossSelectionPool.h"
#include "match/Constant.h"
#include "net/SocketEventReceiver.h"
#include "net/TimerController.h"
#include "ui/AlertType.h"
#include "ui/ChallengeRequests.h"
#include "ui/FrndReqAlertBox.h"
#include "ui/MatchTitle.h"
#include "ui/ServerRequests.h"

namespace {

using engine::json::FieldReader;

// The "data" object of an envelope, or nullopt (logged) when it has none.
std::optional<engine::Json> Data(const engine::Json& msg, std::string_view handler) {
    engine::Json data;
    FieldReader r(msg, handler);
    if (!r.GetJson("data", data) || !data.is_object()) {
        // Warns only when "data" was read but has the wrong type; after a failed read r.ok() is
        // already false.
        if (r.ok()) engine::log::Warning(std::string(handler) + ": \"data\" is not an object");
        return std::nullopt;
    }
    return data;
}

// Gate in front of a request. On false the lobby has already been told through the
// missingConnection hook, so a caller just returns without changing its own state.
bool Connected(const char* what) {
    if (ServerRequests::Connected()) return true;
    engine::log::Info(std::string("TossSelection: ") + what +
                      " needs the game server; not connected");
    if (TossSelectionPool::hooks.missingConnection) TossSelectionPool::hooks.missingConnection();
    return false;
}

struct PlayerObject {
    std::string id, un, pp, cc, wp, nmp, win;
    engine::Json pac;
};

// Stops at the first field that fails, with the earlier ones already written to p, so a caller
// must not use p after false.
bool ReadPlayer(const engine::Json& object, std::string_view handler, PlayerObject& p) {
    FieldReader r(object, handler);
    return r.Get("id", p.id) && r.Get("un", p.un) && r.Get("pp", p.pp) && r.Get("cc", p.cc) &&
           r.Get("wp", p.wp) && r.Get("nmp", p.nmp) && r.Get("win", p.win) &&
           r.GetJson("pac", p.pac);
}

// Element `i` of a customisation array by the reading rule.
std::optional<std::string> PacText(const engine::Json& pac, size_t i, std::string_view who) {
    // The index is checked before the access: a "pac" of two elements has indexes 0 and 1, so
    // asking for 2 logs a warning and gives nullopt.
    if (!pac.is_array() || i >= pac.size()) {
        engine::log::Warning("GCR: " + std::string(who) + " \"pac\" has no element " +
                             std::to_string(i));
        return std::nullopt;
    }
    return engine::json::Text(pac[i]);
}

}  // namespace

// ---- finding an opponent -------------------------------------------------------

void TossSelectionPool::SearchRandomOpponent() {
    GS* gs = GS::Inst;
    if (!gs || !gs->isCanTouchUI) return;
    if (!Connected("a random opponent")) return;
    // Locks the taps only after the connection check, so a failed check leaves the lobby usable.
    // From here on a second tap ends at the test above and no second request goes out.
    gs->isCanTouchUI = false;
    SetText(instructionTxt, "");
    if (hooks.hideOnlineFriends) hooks.hideOnlineFriends();
    ServerRequests::Send(requests::PR(gs->curInningInfo.targetSets, gs->curInningInfo.bet_coin));
    ScaleOut(FBFrndz);
    ScaleOut(Globle);
    ScaleIn(SearchingOpp);
    if (FrndReqAlertBox::Inst) FrndReqAlertBox::Inst->HideAlert();
    Devider.active = false;
    searchStarted_ = true;
    StartSearchAnimation();
}

// Three gates come before the request: an "FB" sign-in needs "user_friends" among its stored
// permissions, the server must be connected, and the lobby must agree that the list can load. Each
// one returns before anything is shown or sent.
void TossSelectionPool::SearchOnlineFriend() {
    std::string permissions = prefs::GetString(prefs::PER);
    if (prefs::GetString(prefs::SSN) == "FB" &&
        permissions.find("user_friends") == std::string::npos) {
        if (hooks.showMissingPermission) hooks.showMissingPermission();
        return;
    }
    if (!Connected("the list of online friends")) return;
    // A hook that is not set counts as "cannot load".
    if (!hooks.onlineFriendsCanLoad || !hooks.onlineFriendsCanLoad()) return;
    if (hooks.showOnlineFriends) hooks.showOnlineFriends();
    ServerRequests::Send(requests::HSFC());
    SetText(instructionTxt, "");
}

// The swing begins half a second later, under the name that StopSearchAnimation cancels. One value
// drives both icons in opposite directions: when x is kSearchSwing, the pass icon stands at
// kSearchSwing and the serve icon at -kSearchSwing, and they cross at 0.
void TossSelectionPool::StartSearchAnimation() {
    After("SearchAnimation", 0.5f, [this] {
        swing_.Cancel();
        engine::ui::Node* serve = &SearchServeIcon;
        engine::ui::Node* pass = &SearchPassIcon;
        swing_ =
            engine::Tween::Value(*this, &SearchingOpp, kSearchSwing, -kSearchSwing, kSwingSeconds,
                                 [serve, pass](float x) {
                                     serve->anchoredPosition.x = -x;
                                     pass->anchoredPosition.x = x;
                                 })
                .setEase(engine::Ease::InOutExpo)
                .setLoopPingPong(-1);
    });
}

// Both steps are needed. An opponent found within the first half second leaves no tween to cancel
// yet, and without the first call the swing would start after the search had ended.
void TossSelectionPool::StopSearchAnimation() {
    engine::CancelInvoke(*this, "SearchAnimation");
    swing_.Cancel();
}

// The content of the message is not used; its arrival alone keeps the taps locked.
void TossSelectionPool::OnReceivedPlayingRequestResponse(const engine::Json&) {
    if (GS::Inst) GS::Inst->isCanTouchUI = false;
}

// Fills in the opponent's half of the screen and ends the search. Each value is stored as soon as
// it is read, so a failed read returns with the earlier ones kept and the search display
// untouched.
void TossSelectionPool::OnReceivedPlayersData(const engine::Json& msg) {
    GS* gs = GS::Inst;
    if (!gs) return;
    isOpponentMatch = true;
    TennisEventManager::OpenScreen(screen::TossSelection);
    auto data = Data(msg, "PD");
    if (!data) return;
    engine::Json comp;
    std::string picture, name;
    FieldReader r(*data, "PD");
    if (!r.GetJson("compInfo", comp)) return;
    FieldReader c(comp, "PD compInfo");
    if (!c.Get("pp", picture)) return;
    gs->OppInfo.PicUrl = picture;
    if (!c.Get("un", name)) return;
    gs->OppInfo.Name = name;
    if (FrndReqAlertBox::Inst) FrndReqAlertBox::Inst->HideAlert();
    OppIconLoader->LoadIMG(picture, false);
    // The name is another player's text, so its markup is escaped for the label, while gs keeps it
    // as received.
    SetText(OppNameTxt, engine::ui::EscapeRichText(name));
    gs->curInningInfo.OppName = name;
    if (hooks.hideOnlineFriends) hooks.hideOnlineFriends();
    ShowWaitingProcess(false);
    StopSearchAnimation();
    ScaleOut(SearchingOpp);
    OpenPlayerMatchMaking();
}

// ---- the toss ------------------------------------------------------------------

void TossSelectionPool::OnlineCall(const std::string& call) {
    isSelectedByME = true;
    MySelection = call;
    GS* gs = GS::Inst;
    if (!gs || !gs->isCanTouchUI) return;
    // Holds off a second call while the server decides; "TSR" and "TSPR" both unlock the taps
    // again.
    gs->isCanTouchUI = false;
    ScaleOut(Heads);
    ScaleOut(Tails);
    SetText(MsgTxt, "Processing..please wait");
    ServerRequests::Send(requests::TSP(gs->OppInfo.ID, call, gs->curInningInfo.targetSets));
}

void TossSelectionPool::OnReceivedTossSelection(const engine::Json& msg) {
    GS* gs = GS::Inst;
    if (!gs) return;
    // Unlocked before the content is read, so an unreadable message cannot leave the player with a
    // locked screen.
    gs->isCanTouchUI = true;
    auto data = Data(msg, "TSR");
    if (!data) return;
    FieldReader r(*data, "TSR");
    std::string flag, id, opponent;
    if (!r.Get("flag", flag) || !r.Get("ID", id)) return;
    bool mine = Mine(flag, id);
    if (mine) {
        // Read only when the message is meant for this player; the ID stored here is the one that
        // OnlineCall and OnlineChoice later send as "rUserId".
        if (!r.Get("rUserId", opponent)) return;
        gs->OppInfo.ID = opponent;
    }
    // A new toss starts with no call made. OnlineCall sets this again, and the outcome text uses
    // it to tell this player's call from the opponent's.
    isSelectedByME = false;
    if (mine) {
        SetText(MsgTxt, "Hey! it's your choice! Please select head or tails.");
        ScaleIn(Heads);
        ScaleIn(Tails);
    } else {
        SetText(MsgTxt, engine::ui::EscapeRichText(gs->OppInfo.Name) +
                            " is selecting the Toss, Please wait for result");
    }
    if (Loading::Inst) Loading::Inst->HideLodingIndicator();
}

// Plays the server's toss result: the coin flips at once, the text follows after kOutcomeDelay,
// and the winner then gets the serve-or-pass buttons.
void TossSelectionPool::OnReceivedTossSelectionProcessResponse(const engine::Json& msg) {
    GS* gs = GS::Inst;
    if (!gs) return;
    StopSearchAnimation();
    ScaleOut(SearchingOpp);
    ScaleIn(Footer);
    gs->isCanTouchUI = true;
    auto data = Data(msg, "TSPR");
    if (!data) return;
    FieldReader r(*data, "TSPR");
    std::string flag, id, opponent;
    if (!r.Get("flag", flag) || !r.Get("ID", id)) return;
    bool won = Mine(flag, id);
    if (won) {
        if (!r.Get("rUserId", opponent)) return;
        gs->OppInfo.ID = opponent;
    }
    // The coin rests at scale zero, so without this the flip would run unseen.
    Coin3D.Show();
    ScaleOut(Heads);
    ScaleOut(Tails);
    // The coin lands on the face the server drew, the same on both phones.
    std::string face;
    if (r.Get("face", face) && (face == "head" || face == "tail")) {
        // The server's words differ from the coin's state names: "head" triggers "Head", but
        // "tail" triggers "Tails".
        Coin3D.anim.SetTrigger(face == "head" ? "Head" : "Tails");
    } else {
        engine::log::Warning("TSPR: no coin face drawn; the coin shows the outcome");
        // With no usable face, the winner sees heads and the other player tails, whatever was
        // called.
        Coin3D.anim.SetTrigger(won ? "Head" : "Tails");
    }
    // The result is captured now, but isSelectedByME is read when the delay is over and then
    // reset, ready for the serve-or-pass choice.
    After("TossOutcome", kOutcomeDelay, [this, won] {
        bool called = isSelectedByME;
        isSelectedByME = false;
        // A player who called and won reads the message for another kOutcomeDelay before the
        // buttons open, so they come two delays after the flip began. If the opponent called and
        // lost, they open together with the text, after one.
        if (called && won) {
            SetText(MsgTxt, "Congratulations! you won the toss, now please select below option.");
            After("OpenServeOrPass", kOutcomeDelay, [this] { OpenServeOrPass(); });
        } else if (won) {
            SetText(MsgTxt,
                    "Congratulations! opponent lose the toss, now please select below option.");
            OpenServeOrPass();
        } else {
            // GS::Inst is tested again because this runs later than the check at the top of the
            // handler.
            std::string name = GS::Inst ? GS::Inst->OppInfo.Name : "";
            SetText(MsgTxt, engine::ui::EscapeRichText(name) +
                                " is selecting for service or pass, Please wait for result");
        }
    });
    if (Loading::Inst) Loading::Inst->HideLodingIndicator();
}

void TossSelectionPool::OnlineChoice(const std::string& choice) {
    isSelectedByME = true;
    MySelection = choice;
    GS* gs = GS::Inst;
    if (!gs || !gs->isCanTouchUI) return;
    // Allows one choice per toss; "FINALTABLER" unlocks the taps again.
    gs->isCanTouchUI = false;
    ScaleOut(Service);
    ScaleOut(Pass);
    SetText(MsgTxt,
            std::string("You choose to ") + (choice == "service" ? "serve" : "pass") + " first");
    ServerRequests::Send(
        requests::FINALTABLE(gs->OppInfo.ID, gs->curInningInfo.targetSets, choice));
}

// Unlike its neighbours this takes the inner data object, not the whole envelope; RegisterMessages
// unwraps it first.
void TossSelectionPool::OnReceiveFinalTableResponse(const engine::Json& data) {
    GS* gs = GS::Inst;
    if (!gs) return;
    gs->isCanTouchUI = true;
    FieldReader r(data, "FINALTABLER");
    std::string id, select;
    if (!r.Get("ID", id) || !r.Get("select", select)) return;
    // "select" is the choice of the player named by "ID", so the other player's text is the
    // reverse. If the opponent chose "service", word is "serve" and this player reads "You have to
    // pass first".
    std::string word = select == "service" ? "serve" : "pass";
    if (id == gs->userInfo.ID)
        SetText(MsgTxt, "You have to " + word + " first");
    else
        SetText(MsgTxt, word == "serve" ? "You have to pass first" : "You have to serve first");
}

// ---- the match exists ------------------------------------------------------------

void TossSelectionPool::OnReceiveGCR(const engine::Json& msg) {
    GS* gs = GS::Inst;
    if (!gs) return;
    // A repeated "GCR" while the match is on its way would load it twice.
    if (engine::IsInvoking(*this, "StartMatch")) {
        engine::log::Warning("GCR: the match is already starting; the repeated GCR is dropped");
        return;
    }
    Constant::_isLive = true;
    // A new match: a leave of the last one no longer hides this one's result.
    gs->isBacktoLobby = false;
    auto data = Data(msg, "GCR");
    if (!data) return;
    // The field is optional. When present, the round timer stops whether the value is true or
    // false; when absent, isTournament keeps its value.
    if (data->contains("tournament")) {
        if (TimerController::Inst) TimerController::Inst->StopTournamentTimer();
        std::optional<bool> tournament = engine::json::ReadBool(*data, "tournament");
        if (!tournament) {
            engine::log::Warning("GCR: \"tournament\" is not true or false");
            return;
        }
        gs->isTournament = *tournament;
    }
    FieldReader r(*data, "GCR");
    engine::Json first, second;
    if (!r.GetJson("userDetail", first) || !r.GetJson("compUserDetail", second)) return;
    PlayerObject a, b;
    // Both players are read completely before anything about them is stored, so a bad field in the
    // second cannot leave the first half applied.
    if (!ReadPlayer(first, "GCR userDetail", a) || !ReadPlayer(second, "GCR compUserDetail", b))
        return;
    // The players may come in either order, and the ID decides which is which. For a player with
    // ID "7", a "userDetail" of "7" makes a the own side; with any other ID there, b is taken.
    // Both picks must come before userInfo.ID is overwritten below.
    const PlayerObject& own = a.id == gs->userInfo.ID ? a : b;
    const PlayerObject& opp = a.id == gs->userInfo.ID ? b : a;
    gs->userInfo.overView = {own.wp, own.nmp, own.win};
    gs->OppInfo.overView = {opp.wp, opp.nmp, opp.win};

    gs->userInfo.ID = own.id;
    gs->userInfo.Name = own.un;
    gs->userInfo.PicUrl = own.pp;
    gs->userInfo.Country_flag = own.cc;
    // Positions in "pac" carry the meaning: 0 is the table, 1 the bat and 2 the bat colour. All
    // three must be there before one of them is stored.
    auto table = PacText(own.pac, 0, "own"), bat = PacText(own.pac, 1, "own"),
         batColour = PacText(own.pac, 2, "own");
    if (!table || !bat || !batColour) return;
    // Text that is not a whole number becomes 0 before the check; the bats are handled the same
    // way.
    gs->table = GS::CheckedTable(engine::json::ParseInt(*table).value_or(0), "GCR");
    gs->bat = GS::CheckedBat(engine::json::ParseInt(*bat).value_or(0), "GCR");
    gs->batcolor = GS::CheckedBatColor(*batColour, "GCR");

    gs->OppInfo.ID = opp.id;
    gs->OppInfo.Name = opp.un;
    gs->OppInfo.PicUrl = opp.pp;
    gs->OppInfo.Country_flag = opp.cc;
    // Element 0 is not read here, since gs holds a single table and it comes from the player's own
    // "pac".
    auto oppBat = PacText(opp.pac, 1, "opponent"), oppColour = PacText(opp.pac, 2, "opponent");
    if (!oppBat || !oppColour) return;
    gs->oppbat = GS::CheckedBat(engine::json::ParseInt(*oppBat).value_or(0), "GCR");
    gs->oppbatcolor = GS::CheckedBatColor(*oppColour, "GCR");
    prefs::SetInt(prefs::Oppbat, gs->oppbat);
    prefs::SetString(prefs::Oppbatcolor, gs->oppbatcolor);

    gs->curInningInfo.OppID = gs->OppInfo.ID;
    gs->curInningInfo.OppName = gs->OppInfo.Name;
    std::string side, service;
    bool robot = false;
    if (!r.Get("is_robot", robot)) return;
    Constant::is_Robot = robot;
    gs->gameInfo.Userid = gs->userInfo.ID;
    gs->gameInfo.Oppid = gs->OppInfo.ID;
    // This is a new match, so points and games start at zero; a rejoined match takes them from the
    // server instead.
    gs->gameInfo.UserScore = gs->gameInfo.OppScore = 0;
    gs->gameInfo.UserFinalPoint = gs->gameInfo.OppFinalPoint = 0;
    if (!r.Get("side", side) || !r.Get("service", service)) return;
    // Both fields carry a player's ID, turned here into flags seen from this side: true means this
    // player. The comparison relies on userInfo.ID having been set from the message above.
    Constant::Serviceside = side == gs->userInfo.ID;
    Constant::First_Service = service == gs->userInfo.ID;
    Constant::reJoinBatMove = false;
    ScaleOut(Service);
    ScaleOut(Pass);
    gs->gameMode = GameMode::Online;
    // The match exists now and the stakes are held; its scene loads in a
    // moment, and from there the way out is the match's own.
    HomeBtn.active = false;
    // Scheduled last on purpose: this pending call is what the repeat check at the top looks for.
    // A "GCR" that stopped at an unreadable field never gets here, so the next one is still
    // handled.
    After("StartMatch", kStartDelay, [this] { StartMatch(); });
}

// ---- challenges while the lobby is open -------------------------------------------

void TossSelectionPool::RegisterMessages() {
    using R = SocketEventReceiver;
    // Wraps a method that takes the whole envelope as a message handler. The handlers are
    // registered with this object as their owner and call back into it.
    auto whole = [this](void (TossSelectionPool::*entry)(const engine::Json&)) {
        return [this, entry](const engine::Json& envelope) { (this->*entry)(envelope); };
    };
    R::On("PRR", *this, whole(&TossSelectionPool::OnReceivedPlayingRequestResponse));
    R::On("PD", *this, whole(&TossSelectionPool::OnReceivedPlayersData));
    R::On("TSR", *this, whole(&TossSelectionPool::OnReceivedTossSelection));
    R::On("TSPR", *this, whole(&TossSelectionPool::OnReceivedTossSelectionProcessResponse));
    R::On("FINALTABLER", *this,
          [this](const engine::Json& envelope) { OnReceiveFinalTableResponse(R::Data(envelope)); });
    R::On("GCR", *this, whole(&TossSelectionPool::OnReceiveGCR));
    R::On("FPRR", *this, whole(&TossSelectionPool::OnReceivedChallenge));
    R::On("BFRR", *this, whole(&TossSelectionPool::OnReceivedBusy));
    R::On("CFPRR", *this, whole(&TossSelectionPool::OnReceivedChallengeCancelled));
}

void TossSelectionPool::OnReceivedChallenge(const engine::Json& msg) {
    GS* gs = GS::Inst;
    // Returns before the ID is noted, so a challenge ignored here has no effect on the pairing
    // with a later "BFRR".
    if (!gs || gs->isTournament || beingMatched()) return;
    auto data = Data(msg, "FPRR");
    if (!data) return;
    engine::Json comp;
    std::string id;
    FieldReader r(*data, "FPRR");
    if (!r.GetJson("comp", comp)) return;
    FieldReader c(comp, "FPRR comp");
    if (!c.Get("_id", id)) return;
    gs->FPRR_ID = id;
    // A busy message can arrive before the challenge it belongs to. After "BFRR" with "42", an
    // "FPRR" from "42" shows no alert; clearing BFRR_ID below then lets the next challenge from
    // "42" through.
    if (gs->BFRR_ID.empty() || gs->BFRR_ID != gs->FPRR_ID) {
        if (FrndReqAlertBox::Inst) FrndReqAlertBox::Inst->ShowAlert(*data);
        if (isShown()) ShowWaitingProcessBlank();
    }
    gs->BFRR_ID.clear();
}

// Counterpart of OnReceivedChallenge: each handler notes its own ID, compares it with the other's
// and then clears the other's.
void TossSelectionPool::OnReceivedBusy(const engine::Json& msg) {
    GS* gs = GS::Inst;
    if (!gs) return;
    auto data = Data(msg, "BFRR");
    if (!data) return;
    std::string id;
    FieldReader r(*data, "BFRR");
    if (!r.Get("ID", id)) return;
    gs->BFRR_ID = id;
    // The notice is left out when the ID belongs to the challenge noted last: after an "FPRR" from
    // "42", a busy "42" stays quiet while a busy "7" is shown.
    if ((gs->FPRR_ID.empty() || gs->FPRR_ID != gs->BFRR_ID) && hooks.showConfirmation)
        hooks.showConfirmation(static_cast<int>(AlertType::Busy));
    gs->FPRR_ID.clear();
    ShowWaitingProcess(false);
    if (Loading::Inst) Loading::Inst->HideLodingIndicator();
    gs->SetPrevMatch(0);
}

// The notice and the cleared match marker depend on "cancel" being true. The clean-up at the end
// runs even when the content is unreadable, so the alert and the waiting display do not stay open.
void TossSelectionPool::OnReceivedChallengeCancelled(const engine::Json& msg) {
    GS* gs = GS::Inst;
    if (!gs) return;
    auto data = Data(msg, "CFPRR");
    bool cancel = false;
    if (data) {
        FieldReader r(*data, "CFPRR");
        if (r.Get("cancel", cancel) && cancel) {
            if (hooks.showConfirmation)
                hooks.showConfirmation(static_cast<int>(AlertType::CanclePlayReq));
            gs->SetPrevMatch(0);
        }
    }
    gs->BFRR_ID.clear();
    gs->FPRR_ID.clear();
    if (FrndReqAlertBox::Inst) FrndReqAlertBox::Inst->HideAlert();
    if (Loading::Inst) Loading::Inst->HideLodingIndicator();
    ShowWaitingProcess(false);
}

// ---- back from the match ------------------------------------------------------------

void TossSelectionPool::HandleRematch() {
    GS* gs = GS::Inst;
    if (!gs) return;
    if (gs->curInningInfo.isgotRematch) {
        // Copied first, because StartNewMatch sets up the match data anew from the old number of
        // sets and stake.
        MatchData previous = gs->curInningInfo;
        // Used up here, so a later return to the lobby does not start the same rematch again.
        gs->curInningInfo.isgotRematch = false;
        gs->StartNewMatch(GameMode::Online, previous.targetSets, previous.bet_coin);
        if (hooks.setMatchTitle) hooks.setMatchTitle(MatchTitleText(true, previous.targetSets));
        TennisEventManager::OpenScreen(screen::TossSelection);
        if (FrndReqAlertBox::Inst) FrndReqAlertBox::Inst->HideAlert();
        isOpponentMatch = true;
        SetText(OppNameTxt, engine::ui::EscapeRichText(gs->OppInfo.Name));
        OpenPlayerMatchMaking();
        return;
    }
    // Without a rematch the way back depends on the kind of match: the dashboard after a normal
    // one, the tournament screen after a tournament round.
    if (!gs->isTournament) {
        TennisEventManager::OpenScreen(screen::DashBoard);
        return;
    }
    TennisEventManager::OpenScreen(screen::TournamentScreen);
    if (hooks.showTournamentScreen) hooks.showTournamentScreen();
}
