/*
 * Takes the server's announcement of a match end, records it in GS and Constant, and sends the
 * result to whichever screen can show it. Inside the match scene that is ScoreDetail for a won
 * final and GameResult for the rest. Elsewhere the data is parked in GS and the match scene is
 * loaded.
 */
#include "lifecycle/MatchEnd.h"

#include <string>

#include "core/GS.h"
#include "core/PreferenceKeys.h"
#include "engine/Log.h"
#include "lifecycle/GameResult.h"
#include "match/Constant.h"
#include "match/ScoreDetail.h"

namespace {

// The result screen exists only while the match scene is active.
bool InMatchScene() {
    return GameResult::Inst != nullptr;
}

}  // namespace

void ReceiveMatchEnd(const engine::Json& message) {
    if (!GS::Inst) return;
    GS& gs = *GS::Inst;
    prefs::CheckPrefebRemove(prefs::ground);
    prefs::CheckPrefebRemove(prefs::SAVEDATA);
    Constant::re_Join = false;
    const bool inMatch = InMatchScene();
    if (inMatch && ScoreDetail::Inst) {
        ScoreDetail::Inst->_score_board.localScale = {0, 0, 0};
    }

    engine::json::FieldReader envelope(message, "HTHR");
    engine::Json data;
    if (!envelope.GetJson("data", data)) return;
    if (!data.is_object()) {
        engine::log::Warning("HTHR: \"data\" is not an object, nothing shown");
        return;
    }
    engine::json::FieldReader r(data, "HTHR");
    bool tournament = false, dpf = false;
    std::string type, stage = "0";
    if (!r.Get("tournament", tournament)) return;
    gs.isTournament = tournament;
    if (!r.Get("type", type)) return;
    // Set as soon as the type is known, so it holds even when a later field is missing or nothing
    // is shown.
    Constant::win_loss = type == "win";
    if (!r.Get("dpf", dpf)) return;
    if (tournament && !r.Get("status", stage)) return;

    if (!dpf || gs.isBacktoLobby) {
        gs.isTournament = false;
        gs.isBacktoLobby = false;
        return;
    }
    // Status "3" with type "lose" is no won final and goes to the ordinary result screen.
    const bool wonFinal = tournament && stage == "3" && type == "win";
    // Stays set only on the path that reloads the scene; a result handed over in the match clears
    // it again.
    gs.isResultDeclare = true;
    if (inMatch) {
        if (wonFinal) {
            if (ScoreDetail::Inst) ScoreDetail::Inst->SetTournamentData(data);
        } else if (GameResult::Inst) {
            GameResult::Inst->OnCheckFinalStatus(data);
        }
        gs.isResultDeclare = false;
        return;
    }
    // The player is no longer in the match: keep the result and open the match
    // scene again, where the overlay shows it (and clears the flags).
    if (wonFinal) gs.isTournamentResult = true;
    gs.ResData = data;
    gs.gameMode = GameMode::Online;
    gs.LoadNextScene("TableTennis");
    Constant::isMoreGameShow = true;
}
