#include "lifecycle/RejoinPrevMatch.h"

#include <string>

#include "core/GS.h"
#include "core/SceneNames.h"
#include "core/ScreenNames.h"
#include "core/TennisEventManager.h"
#include "engine/Log.h"
#include "match/Constant.h"
#include "net/LoginProcess.h"
#include "net/SocketEventReceiver.h"
#include "net/TimerController.h"
#include "net/UserDataResponse.h"

namespace {

using engine::json::FieldReader;

// One side of the rejoin state: who the player is ("id", "un", "pp", "cc", "wp").
struct Side {
    std::string id, un, pp, cc, wp;
};

template <class Player>  // UserData or OppData
void CopySide(const Side& side, Player& player) {
    player.ID = side.id;
    player.Name = side.un;
    player.PicUrl = side.pp;
    player.Country_flag = side.cc;
    player.overView.WinProb = side.wp;
}

bool ReadSide(const engine::Json& object, const char* what, Side& side) {
    if (!object.is_object()) {
        engine::log::Warning(std::string("RLRR: \"") + what + "\" is not an object");
        return false;
    }
    FieldReader r(object, std::string("RLRR ") + what);
    return r.Get("id", side.id) && r.Get("un", side.un) && r.Get("pp", side.pp) &&
           r.Get("cc", side.cc) && r.Get("wp", side.wp);
}

// Games won ("winset") and points of the current game ("score") of one side.
bool ReadScore(const engine::Json& object, const char* what, int& games, int& points) {
    FieldReader r(object, std::string("RLRR ") + what);
    return r.Get("winset", games) && r.Get("score", points);
}

// The lobby takes over from the rejoin state (the toss or the rematch).
void OpenLobby(GS& gs) {
    if (gs.GetCurrentScene() != scene::Menu) gs.LoadNextScene(scene::Menu);
}

void EndLoginWait() {
    if (LoginProcess::Inst) LoginProcess::Inst->OnRejoinState();
}

}  // namespace

RejoinOutcome OnRejoinPrevMatch(const engine::Json& data) {
    if (!GS::Inst) return RejoinOutcome::Stopped;
    GS& gs = *GS::Inst;
    if (!data.is_object()) {
        engine::log::Warning("RLRR: \"data\" is not an object; nothing rejoined");
        return RejoinOutcome::Stopped;
    }
    FieldReader r(data, "RLRR");

    // 1. A tournament match needs the player's side; its round timer goes on.
    std::string tournament;
    if (!r.Get("tournament", tournament)) return RejoinOutcome::Stopped;
    if (tournament == "true") {
        gs.isTournament = true;
        if (!data.contains("userInfo")) {
            engine::log::Info("RLRR: a tournament state without the player; the lobby");
            EndLoginWait();
            gs.LoadNextScene(scene::Menu);
            return RejoinOutcome::Lobby;
        }
        int roundSeconds = 0;
        if (!r.Get("gt", roundSeconds)) return RejoinOutcome::Stopped;
        if (TimerController::Inst) {
            TimerController::Inst->StopTournamentTimer();
            TimerController::Inst->StartTournamentTimer(roundSeconds);
        }
    }

    // 2.
    gs.gameMode = GameMode::Online;
    Constant::ResetGlobalVariable();

    // 3. Both players.
    engine::Json userInfo, compInfo;
    Side own, opp;
    if (!r.GetJson("userInfo", userInfo) || !ReadSide(userInfo, "userInfo", own))
        return RejoinOutcome::Stopped;
    CopySide(own, gs.userInfo);
    if (!r.GetJson("compInfo", compInfo) || !ReadSide(compInfo, "compInfo", opp))
        return RejoinOutcome::Stopped;
    CopySide(opp, gs.OppInfo);

    // 4. The match set up again, still unfinished.
    bool tossPending = false, robot = false;
    int games = 0;
    float stake = 0;
    if (!r.Get("tsp", tossPending)) return RejoinOutcome::Stopped;
    gs.isTossSelPending = tossPending;
    if (!r.Get("is_robot", robot)) return RejoinOutcome::Stopped;
    Constant::is_Robot = robot;
    if (!r.Get("type", games) || !r.Get("coins", stake)) return RejoinOutcome::Stopped;
    gs.StartNewMatch(GameMode::Online, games, stake);
    gs.curInningInfo.OppID = gs.OppInfo.ID;
    gs.curInningInfo.OppName = gs.OppInfo.Name;
    gs.gameInfo.Gameset = gs.curInningInfo.targetSets;
    // The match scene shows the length from here (a restarted game has none yet).
    gs.Gameset = gs.curInningInfo.targetSets;

    // 5. Still at the toss: the lobby resumes it, or sets up the agreed rematch.
    bool rematch = false;
    if (!r.Get("rmf", rematch)) return RejoinOutcome::Stopped;
    if (rematch && tossPending) {
        gs.curInningInfo.isgotRematch = true;
        EndLoginWait();
        gs.LoadNextScene(scene::Menu);
        return RejoinOutcome::Rematch;
    }
    if (tossPending) {
        EndLoginWait();
        OpenLobby(gs);
        return RejoinOutcome::Toss;
    }

    // 6. A match that can no longer be played: the scene the profile held back.
    bool rejoin = false;
    if (!r.Get("rejoin", rejoin)) return RejoinOutcome::Stopped;
    gs.isCanRejoin = rejoin;
    if (!rejoin) {
        engine::log::Info("RLRR: the match cannot be rejoined");
        gs.SetPrevMatch(0);
        EndLoginWait();
        UserDataResponse::ChooseScene();
        return RejoinOutcome::NotRejoined;
    }

    // 7. The serve count-down; the rally then waits for the server's clock.
    if (data.contains("nst")) {
        int seconds = 0;
        if (!r.Get("nst", seconds)) return RejoinOutcome::Stopped;
        gs.nextserviceTimer = seconds > 0 ? seconds : 0;
        Constant::time_start_stop = false;
    } else {
        gs.nextserviceTimer = 0;
        Constant::reJoinBatMove = false;
        Constant::time_start_stop = true;
    }

    // 8. The score as the server keeps it.
    GameInfo& info = gs.gameInfo;
    info.Userid = own.id;
    info.Oppid = opp.id;
    if (!ReadScore(userInfo, "userInfo", info.UserFinalPoint, info.UserScore) ||
        !ReadScore(compInfo, "compInfo", info.OppFinalPoint, info.OppScore))
        return RejoinOutcome::Stopped;

    // 9. Into the match.
    std::string service;
    if (!r.Get("service", service)) return RejoinOutcome::Stopped;
    Constant::First_Service = service == own.id;
    gs.curInningInfo.isRejoined = true;
    Constant::re_Join = true;
    Constant::Reconnect = false;
    Constant::_isLive = true;
    gs.gameMode = GameMode::Online;
    engine::log::Info("RLRR: rejoining the match at " + std::to_string(info.UserScore) + ":" +
                      std::to_string(info.OppScore) + " games " +
                      std::to_string(info.UserFinalPoint) + ":" +
                      std::to_string(info.OppFinalPoint));
    EndLoginWait();
    // From the lobby the player sees the match being rejoined while it loads.
    if (gs.GetCurrentScene() == scene::Menu) TennisEventManager::OpenScreen(screen::RejoinAlert);
    gs.LoadNextScene(scene::TableTennis);
    Constant::isMoreGameShow = true;
    return RejoinOutcome::Match;
}

void ReceiveRejoinState(const engine::Json& envelope) {
    OnRejoinPrevMatch(SocketEventReceiver::Data(envelope));
}
