// The end of a point: from the rule that decided it to the start of the next
// rally, with the texts shown between two rallies. These steps outlive the
// ball they start from, so they run as routines of PlayingScript and reach
// the ball only through Ball::Inst.
#include <string>

#include "core/GS.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "match/Ball.h"
#include "match/Constant.h"
#include "match/PlayingScript.h"
#include "match/ScoreRules.h"

namespace {

// Returns a reference so that callers can reset the scores in place. Without a GS instance they
// share one static fallback, and what is written to it stays there for later calls.
GameInfo& Info() {
    static GameInfo none;
    return GS::Inst ? GS::Inst->gameInfo : none;
}
MatchData& Match() {
    static MatchData none;
    return GS::Inst ? GS::Inst->curInningInfo : none;
}

}  // namespace

// Nothing else would ever end a rally whose ball lies on top of the net.
void Ball::WatchNet(float dt) {
    // The body may be null. The acting flag is tested first, so IsTouching and velocity are never
    // reached without a body, and a held or stopped ball does not count as lying on the net.
    engine::physics::SphereBody* body = BallBody();
    const bool acting =
        body && !body->isKinematic() && Constant::Game_start && !Constant::game_stop;
    const bool onNet = acting && body->IsTouching(scene_.net());
    // Step is also fed when the ball is off the net, with false and speed 0, so it sees the
    // contact end as well as last.
    if (!onNet_.Step(onNet, onNet ? body->velocity().magnitude() : 0, dt)) return;
    onNet_.Clear();
    engine::log::Info("ball dead on the net, the point is decided");
    DestroyBall(rally::ApplyNetRule().text());
}

void Ball::DestroyBall(const std::string& text) {
    PlayingScript* ps = PlayingScript::Inst;
    if (!ps) {
        engine::log::Warning("DestroyBall: no match controller, the point is dropped");
        return;
    }
    // The flag makes the first decision final: a second rule firing for the same ball returns here
    // and cannot score the point twice.
    if (ps->ballfalldown) return;
    Constant::Game_start = false;
    ps->ballfalldown = true;
    ps->shottype.fill(0);  // a stroke's label ("GREAT") goes with its point
    Constant::who_out = Constant::Out_player == Turn::Player_turn;
    ps->Score(text);
    // Only a local match goes straight on to the next rally. In a live one this call ends after
    // Score, and BallDestroy has to be called separately.
    if (!Constant::_isLive) BallDestroy(text);
}

void Ball::BallDestroy(const std::string& text) {
    engine::log::Info(">>>>>>>>>>Ball DEstroy >>>>>>>>>>>>>>>>>>>>");
    // Undoes the faster time scale set by ReceiveStroke, so the texts and the next serve run at
    // normal speed.
    engine::Time::setTimeScale(1);
    Constant::Game_start = false;
    Constant::net_hit = false;
    PlayingScript* ps = PlayingScript::Inst;
    if (!ps) {
        engine::log::Warning("BallDestroy: no match controller");
        return;
    }
    engine::StartRoutine(*ps, SetScoreValue(text));
}

// The text is taken by value because the routine suspends; a reference could outlive the caller's
// string.
engine::Routine Ball::SetScoreValue(std::string text) {
    co_await DestroyBallDelay(text);
    if (MatchHooks::hud) MatchHooks::hud->UpdateScore();
    Constant::able_to_service = false;
    // Looked up again after the wait, since the match controller may have gone while the texts
    // were shown.
    PlayingScript* ps = PlayingScript::Inst;
    if (!ps) co_return;
    ps->DestroyTheBall();
    // The turn still belongs to whoever was due to strike next in the finished rally, so it is set
    // to the server before the service is arranged.
    Constant::turn = Constant::service_turn;
    ps->SetTheTurnOfService();
}

// Shows the texts one after another, each awaited before the next. A live match takes its events
// from flags in Constant, while a local one works them out through the rally rules. A let skips
// the score text and, locally, the game-end step.
engine::Routine Ball::DestroyBallDelay(std::string text) {
    PlayingScript* ps = PlayingScript::Inst;
    if (!ps) co_return;
    const bool let = text == "LET";
    if (!let) {
        co_await ps->ShowTheGameText(std::to_string(Info().UserScore) + ":" +
                                     std::to_string(Info().OppScore));
        engine::log::Info("<color=blue>score=></color>" + std::to_string(Constant::player_score) +
                          ":" + std::to_string(Constant::opp_score));
    }
    if (Constant::_isLive) {
        if (let) co_await ps->ShowTheGameText("LET");
        if (Constant::timetext == "TIME OUT") {
            // Cleared before the wait so that the notice is shown once only.
            Constant::timetext.clear();
            engine::log::Info("time out:");
            co_await ps->ShowTheGameText("time out");
        }
        // A finished set uses up its flag, returns both scores to zero and shows no game-point
        // text, since the old scores no longer apply.
        if (Constant::Set_Completed == 1) {
            Constant::Set_Completed = 0;
            Info().UserScore = 0;
            Info().OppScore = 0;
        } else {
            co_await GamePoint();
        }
        if (Constant::Change_Service) {
            Constant::Change_Service = false;
            co_await ps->ShowTheGameText("service change");
        }
        co_return;
    }
    if (!let) {
        // Runs after the score text, which has already been built from the scores as the point
        // left them.
        rally::GameEndStep step = rally::GameEnd(Info(), Match());
        if (step.gameOver) engine::log::Info(step.localWonGame ? "game won" : "game lost");
        if (step.match.over) DeclareREsult();
    }
    co_await GamePoint();
    if (let) co_await ps->ShowTheGameText("let");
    if (rally::ServiceChange(Match())) co_await ps->ShowTheGameText("service change");
}

engine::Routine Ball::GamePoint() {
    PlayingScript* ps = PlayingScript::Inst;
    if (!ps) co_return;
    std::string text = rally::GamePointText(Info().UserScore, Info().OppScore);
    // An empty text is skipped altogether, so an ordinary score adds no pause.
    if (!text.empty()) co_await ps->ShowTheGameText(text);
}

bool Ball::DeclareREsult() {
    rally::MatchResult result = rally::DeclareREsult(Info());
    if (!result.over) return false;
    engine::log::Info(result.won ? "match won" : "match lost");
    // The result screen's first step: the match stops here.
    Constant::Game_start = false;
    // Together with Game_start this also keeps WatchNet from deciding another point.
    Constant::game_stop = true;
    if (MatchHooks::result) MatchHooks::result->OnCheckFinalStatus();
    return true;
}
