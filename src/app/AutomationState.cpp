#include "app/AutomationState.h"

#include "core/GS.h"
#include "engine/SceneManager.h"
#include "match/Constant.h"

namespace app {

namespace {
bool autoplay = false;

const char* TurnName(Turn t) { return t == Turn::Player_turn ? "Player_turn" : "Opp_turn"; }

engine::Json Vector(engine::Vec3 v) { return engine::Json::array({v.x, v.y, v.z}); }
}  // namespace

engine::Json StateJson() {
    engine::Json s = engine::Json::object();
    s["scene"] = engine::SceneManager::Inst ? engine::SceneManager::Inst->activeSceneName() : "";
    if (GS* gs = GS::Inst) {
        s["gameMode"] = ToString(gs->gameMode);
        const MatchData& m = gs->curInningInfo;
        s["match"] = {{"targetSets", m.targetSets},   {"bet_coin", m.bet_coin},
                      {"isMyService", m.isMyService}, {"isRejoined", m.isRejoined},
                      {"Gameset", gs->Gameset},       {"help", gs->_isHelp}};
    }
    s["rally"] = {{"player_score", Constant::player_score},
                  {"opp_score", Constant::opp_score},
                  {"playerwin_set", Constant::playerwin_set},
                  {"oppwin_set", Constant::oppwin_set},
                  {"turn", TurnName(Constant::turn)},
                  {"server", TurnName(Constant::service_turn)},
                  {"service_count", Constant::service_count},
                  {"Game_start", Constant::Game_start},
                  {"game_stop", Constant::game_stop},
                  {"win_loss", Constant::win_loss},
                  {"ball", Vector(Constant::ball_pos)}};
    s["autoplay"] = autoplay;
    return s;
}

std::vector<std::string> ExtraVisibleTexts() { return {}; }

void SetAutoplay(bool on) { autoplay = on; }
bool AutoplayOn() { return autoplay; }

}  // namespace app
