/*
 * Turns the login answer into game state and then picks the scene that follows. Apply reads the
 * fields into the GS singleton and the preferences, keeps an issued session, converts the coins
 * and ends in ChooseSceneFor. ChooseScene enters at that last step alone and so works on whatever
 * GS holds by then. The Outcome tells the caller where the chain stopped.
 */
#include "net/UserDataResponse.h"

#include <climits>

#include "core/GS.h"
#include "core/Loading.h"
#include "core/PreferenceKeys.h"
#include "core/SceneNames.h"
#include "engine/Log.h"
#include "net/LoginProcess.h"

namespace {

constexpr std::string_view kFieldOrder[] = {
    "ult",        "id",     "un",      "pp",         "friend",  "noticount",
    "inboxcount", "coins",  "rackets", "dailybonus", "rateus",  "admincount",
    "feedback",   "rejoin", "rfl",     "pac",        "pushflag"};

using Outcome = UserDataResponse::Outcome;

// Reads the fields in order into the game state; false at the first that is
// missing or unreadable (FieldReader logs which).
bool ApplyFields(const engine::Json& data, GS& gs, std::string& id) {
    // Nothing is rolled back on a false return, so the order of the reads decides what a partial
    // answer leaves behind.
    engine::json::FieldReader r(data, "user_data");
    UserData& user = gs.userInfo;
    std::string text;
    bool flag = false;
    int number = 0;

    if (!r.Get("ult", text)) return false;
    // The test is for exactly "guest"; any other text counts as "FB".
    prefs::SetString(prefs::SSN, text == "guest" ? "GUEST" : "FB");
    // Reads back the preference written just above, so the two lines cannot be swapped.
    if (LoginProcess::Inst) LoginProcess::Inst->Session = prefs::GetString(prefs::SSN);
    // The id also goes out to the caller, which needs it for the session even when a later field
    // fails.
    if (!r.Get("id", id)) return false;
    user.ID = id;
    // The || chain stops at the first failure: if "coins" is missing, Name through Inbox already
    // hold the new values and Rackets keeps its old one.
    if (!r.Get("un", user.Name) || !r.Get("pp", user.PicUrl) || !r.Get("friend", user.Frndz) ||
        !r.Get("noticount", user.Notific) || !r.Get("inboxcount", user.Inbox) ||
        !r.Get("coins", user.Coins) || !r.Get("rackets", user.Rackets))
        return false;
    if (!r.Get("dailybonus", flag)) return false;
    user.dailyMagic = flag;
    if (!r.Get("rateus", number)) return false;
    user.RateUs = number;
    if (!r.Get("admincount", number)) return false;
    user.AdminCount = number;
    if (!r.Get("feedback", flag)) return false;
    user.isFeedBackSent = flag;
    if (!r.Get("rejoin", flag)) return false;
    gs.isCanRejoin = flag;
    if (!r.Get("rfl", gs.ShareURL)) return false;

    engine::Json pac;
    if (!r.GetJson("pac", pac)) return false;
    // The size test guards the indexes 0 to 2 below; further elements are ignored.
    if (!pac.is_array() || pac.size() < 3) {
        engine::log::Warning("user_data: \"pac\" is not [table, bat, colour]; the rest is dropped");
        return false;
    }
    // An entry that is not a number does not stop the read: it becomes 0 and goes through the same
    // check as a real choice.
    std::optional<int> table = engine::json::ParseInt(engine::json::Text(pac[0]));
    std::optional<int> bat = engine::json::ParseInt(engine::json::Text(pac[1]));
    gs.table = GS::CheckedTable(table.value_or(0), "user_data pac");
    gs.bat = GS::CheckedBat(bat.value_or(0), "user_data pac");
    gs.batcolor = GS::CheckedBatColor(engine::json::Text(pac[2]), "user_data pac");
    gs.SaveTableORRacket();

    if (!r.Get("pushflag", flag)) return false;
    prefs::SetString(prefs::NOTI, flag ? "ON" : "OFF");
    return true;
}

// The server issued a secret with this answer: keep the session it opens.
void KeepIssuedSession(const engine::Json& data, const std::string& id) {
    // The id is empty when "ult" or "id" could not be read; a secret without its id is not stored.
    if (!data.is_object() || !data.contains("secret") || id.empty()) return;
    std::string secret = engine::json::Text(data["secret"]);
    if (secret.empty()) return;
    LoginProcess::StoreSession(id, secret);
}

// The rejoin flag is tested first because each path below it can load a scene.
Outcome ChooseSceneFor(GS& gs) {
    if (gs.isCanRejoin) return Outcome::Rejoin;
    std::string scene = gs.GetCurrentScene();
    // A substring match, so a scene whose name merely contains the TableTennis name takes this
    // path too.
    if (scene.find(scene::TableTennis) != std::string::npos) {
        gs.isTournament = false;
        gs.LoadNextScene(scene::Menu);
        return Outcome::Match;
    }
    if (scene == scene::Menu) {
        const auto& lobby = UserDataResponse::lobby;
        if (lobby.SetData) lobby.SetData();
        // Below 1 means no match is pending. Otherwise the lobby is reloaded and the mark is set
        // back to 0.
        if (prefs::GetInt(prefs::PrevMatch) < 1) {
            if (Loading::Inst) Loading::Inst->HideLodingIndicator();
            // With no link set, the tournament screen counts as closed and nothing is reloaded.
            if (lobby.tournamentOpen && lobby.tournamentOpen()) {
                gs.isTournament = false;
                gs.LoadNextScene(scene::Menu);
            }
        } else {
            gs.LoadNextScene(scene::Menu);
            gs.SetPrevMatch(0);
        }
        if (gs.isCanRePlay && lobby.onDelayReplay) lobby.onDelayReplay();
        return Outcome::Lobby;
    }
    engine::log::Info("Menu Scene >>>>>>>>>>>>>>");
    gs.isTournament = false;
    gs.LoadNextScene(scene::Menu);
    return Outcome::Elsewhere;
}

}  // namespace

UserDataResponse::Outcome UserDataResponse::ChooseScene() {
    return GS::Inst ? ChooseSceneFor(*GS::Inst) : Outcome::Stopped;
}

std::span<const std::string_view> UserDataResponse::Fields() {
    return kFieldOrder;
}

UserDataResponse::Outcome UserDataResponse::Apply(const engine::Json& envelope) {
    if (LoginProcess::Inst) LoginProcess::Inst->LastCallFB = false;
    // Static, so that the reference below stays valid; with it, a missing "data" fails at the
    // first field.
    static const engine::Json kNoData;
    const engine::Json& data =
        envelope.is_object() && envelope.contains("data") ? envelope["data"] : kNoData;
    if (!GS::Inst) return Outcome::Stopped;
    GS& gs = *GS::Inst;
    std::string id;
    bool whole = ApplyFields(data, gs, id);
    // Has to stay above the return for a partial answer, or a secret that came with it would be
    // dropped.
    KeepIssuedSession(data, id);
    if (!whole) return Outcome::Stopped;

    gs.gameMode = GameMode::Online;
    // Parsed as long long so that a value too large for int is recognised before the cast:
    // "3000000000" parses, exceeds INT_MAX and gives BadCoins. Online mode is already set by then.
    std::optional<long long> coins = engine::json::ParseLong(gs.userInfo.Coins);
    if (!coins || *coins < INT_MIN || *coins > INT_MAX) {
        engine::log::Warning("user_data: \"coins\" is not an integer; the scene stays");
        return Outcome::BadCoins;
    }
    gs.CoinCount = static_cast<int>(*coins);
    return ChooseSceneFor(gs);
}
