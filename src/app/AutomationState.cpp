#include "app/AutomationState.h"

#include <chrono>
#include <cmath>
#include <optional>

#include "app/UiQuery.h"
#include "core/GS.h"
#include "engine/Input.h"
#include "engine/Random.h"
#include "engine/Runtime.h"
#include "engine/SceneManager.h"
#include "engine/graph/Scene.h"
#include "lifecycle/TossSelectionPool.h"
#include "match/AutoPlayer.h"
#include "match/Ball.h"
#include "match/Constant.h"
#include "match/MatchScene.h"
#include "match/TableTennisScene.h"
#include "services/SoundManager.h"

namespace app {

namespace {
bool autoplay = false;
constexpr float kOnlineReturnRate = 0.5f;
// Taken while the program is loaded, before main(): the wall clock of the
// whole process, start-up included.
const std::chrono::steady_clock::time_point processStart = std::chrono::steady_clock::now();

// The built-in player's part of an online toss: it calls "head" when asked
// to call and serves when it has won, once each time the buttons come up, by
// pressing them as a player would (a press one frame, the release the next);
// the server decides the rest.
class AutoToss : public engine::Object {
  public:
    // Before the frame's input is read, as the platform's own events are.
    AutoToss() {
        engine::OnPreFrame(*this, [this] {
            if (pressed_) {
                engine::Input::InjectPointerUp(*pressed_);
                pressed_.reset();
                return;
            }
            TossSelectionPool* toss = TossSelectionPool::Inst;
            if (!toss || !GS::Inst || GS::Inst->gameMode != GameMode::Online) return;
            PressOnce(toss->Heads, "Canvas/TossSelection/Heads", called_);
            if (!pressed_) PressOnce(toss->Service, "Canvas/TossSelection/Service", chosen_);
        });
    }

  private:
    // Presses the button once it has come up fully and can be reached; again
    // only after it went away.
    void PressOnce(const engine::ui::Node& button, const std::string& path, bool& done) {
        const bool shown = button.activeInHierarchy() && button.localScale.x >= 1.f;
        if (!shown) {
            done = false;
            return;
        }
        if (done) return;
        std::string why;
        std::optional<engine::Vec2> at = FindClickable(path, why);
        if (!at) return;  // covered for a moment (a banner, a fade): the next frame tries again
        engine::Input::InjectPointerMove(*at);
        engine::Input::InjectPointerDown(*at);
        pressed_ = at;
        done = true;
    }
    std::optional<engine::Vec2> pressed_;
    bool called_ = false, chosen_ = false;
};
std::unique_ptr<AutoToss> autoToss;

const char* TurnName(Turn t) {
    return t == Turn::Player_turn ? "Player_turn" : "Opp_turn";
}

engine::Json Vector(engine::Vec3 v) {
    return engine::Json::array({v.x, v.y, v.z});
}

// How far time has run since the start: frames, game seconds (scaled by the
// time scale), the seconds the frames were given (unscaled; with --fast 1/60
// each) and wall seconds of the process. Any run's speed is one of the first
// two over the last.
engine::Json ClockJson() {
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - processStart).count();
    return {{"frames", engine::Time::frameCount()},
            {"gameSeconds", engine::Time::time()},
            {"unscaledSeconds", engine::Time::realtimeSinceStartup()},
            {"realSeconds", wall}};
}

// Where the match's objects stand on screen, in the 1280x720 reference space
// (origin at the lower left): tools and the render smoke test look there.
engine::Json MatchView(TableTennisScene& match) {
    engine::Json view = engine::Json::object();
    MatchScene& objects = match.objects();
    const engine::graph::Camera& camera = objects.camera();
    auto onScreen = [&](engine::Vec3 world) {
        engine::Vec3 p = camera.WorldToScreenPoint(world);
        float sx = 1280.f / static_cast<float>(camera.pixelWidth());
        float sy = 720.f / static_cast<float>(camera.pixelHeight());
        return engine::Json::array({p.x * sx, p.y * sy, p.z});
    };
    view["table"] = onScreen(
        engine::Vec3{objects.settings().tableHalfLength * 0.5f, objects.settings().tableTop, 0});
    view["net"] = onScreen(
        engine::Vec3{0, objects.settings().tableTop + objects.settings().netHeight * 0.5f, 0});
    view["localRacket"] = onScreen(objects.localRacket().position());
    view["oppRacket"] = onScreen(objects.oppRacket().position());
    if (Ball* ball = Ball::Inst) view["ball"] = onScreen(ball->position());
    return view;
}

// The ball and the player's racket as they are this frame, in table units and
// in window pixels (origin at the lower left; absent for a point behind the
// camera).
void LiveRally(TableTennisScene& match, engine::Json& rally) {
    const engine::graph::Camera& camera = match.objects().camera();
    auto screen = [&](const char* field, engine::Vec3 world) {
        const engine::Vec3 p = camera.WorldToScreenPoint(world);
        if (p.z > 0 && std::isfinite(p.x) && std::isfinite(p.y))
            rally[field] = engine::Json::array({p.x, p.y});
    };
    if (Ball* ball = Ball::Inst) {
        rally["ball"] = Vector(ball->position());
        rally["ballVelocity"] = Vector(ball->velocity());
        screen("ballScreen", ball->position());
    }
    const engine::Vec3 racket = match.objects().localRacket().position();
    rally["racket"] = Vector(racket);
    screen("racketScreen", racket);
    rally["window"] = engine::Json::array({camera.pixelWidth(), camera.pixelHeight()});
}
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
        // Online the server keeps the score; these are its numbers.
        const GameInfo& g = gs->gameInfo;
        s["score"] = {{"UserScore", g.UserScore},
                      {"OppScore", g.OppScore},
                      {"UserFinalPoint", g.UserFinalPoint},
                      {"OppFinalPoint", g.OppFinalPoint}};
        s["user"] = {{"id", gs->userInfo.ID},
                     {"coins", gs->userInfo.Coins},
                     {"rackets", gs->userInfo.Rackets}};
    }
    // What the lobby's header shows, when it is on screen.
    if (engine::ui::Node* coins = FindVisible("Canvas/Header/TxtCoin"); coins && coins->text)
        s["header"] = {{"coins", coins->text->value}};
    s["rally"] = {
        {"player_score", Constant::player_score},   {"opp_score", Constant::opp_score},
        {"playerwin_set", Constant::playerwin_set}, {"oppwin_set", Constant::oppwin_set},
        {"turn", TurnName(Constant::turn)},         {"server", TurnName(Constant::service_turn)},
        {"service_count", Constant::service_count}, {"Game_start", Constant::Game_start},
        {"game_stop", Constant::game_stop},         {"win_loss", Constant::win_loss},
        {"First_Hit", Constant::First_Hit},         {"strokeBall", Vector(Constant::ball_pos)}};
    if (TableTennisScene* match = TableTennisScene::Inst) LiveRally(*match, s["rally"]);
    if (audio::SoundManager* sound = audio::SoundManager::Inst)
        s["sounds"] = {{"hit", sound->timesPlayed(audio::SoundManager::kRacketHit)},
                       {"bounce", sound->timesPlayed(audio::SoundManager::kBounce)}};
    s["clock"] = ClockJson();
    s["autoplay"] = autoplay;
    if (TableTennisScene* match = TableTennisScene::Inst) s["view"] = MatchView(*match);
    return s;
}

namespace {
void CollectTexts(const engine::graph::Node& node, std::vector<std::string>& out) {
    if (!node.activeSelf()) return;
    if (const auto& t = node.text(); t && !t->text.empty() && t->visibleCharacters != 0) {
        // A text appearing letter by letter counts once it is all there.
        if (t->visibleCharacters < 0 || t->visibleCharacters >= static_cast<int>(t->text.size()))
            out.push_back(t->text);
    }
    for (const auto& child : node.children()) CollectTexts(*child, out);
}
}  // namespace

std::vector<std::string> ExtraVisibleTexts() {
    std::vector<std::string> texts;
    if (TableTennisScene* match = TableTennisScene::Inst; match && match->view())
        CollectTexts(match->view()->root(), texts);
    return texts;
}

void SetAutoplay(bool on) {
    autoplay = on;
    if (on && !autoToss && engine::Runtime::Inst) autoToss = std::make_unique<AutoToss>();
    if (!on) autoToss.reset();
    TableTennisScene* match = TableTennisScene::Inst;
    if (!match) return;  // the next match picks it up when it opens
    match->DetachAll();
    if (on) AttachAutoplay(*match);
}

void AttachAutoplay(TableTennisScene& match) {
    AutoPlayer::Options options;
    options.seed = engine::Random::Range(1, 1 << 30);
    // Two built-in players who return every ball never end a rally: online
    // each lets some pass.
    if (GS::Inst && GS::Inst->gameMode == GameMode::Online) options.returnRate = kOnlineReturnRate;
    match.Attach(std::make_unique<AutoPlayer>(match.objects(), options));
}
bool AutoplayOn() {
    return autoplay;
}

}  // namespace app
