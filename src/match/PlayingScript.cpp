/*
 * Runs a match as a chain of stages. Dispatch acts on setup_Game: SetUp_Game dresses the scene,
 * then SetTheTurnOfService places the rackets and passes straight through ShowGameContent to
 * SetTheBallAndstartGame, which makes the ball, waits and arms the serve. Offline, Score awards a
 * point on the spot; online it only reports, and the result comes back through SLR_Response or
 * LET_Response, which act while pointPending_ is set and otherwise go to DeferOrDrop. The routines
 * share state through Constant and GS, so the order of writes and Dispatch calls matters. Centre
 * text and shot clock run in routines of their own.
 */
#include "match/PlayingScript.h"

#include <cmath>
#include <cstdio>

#include "core/GS.h"
#include "core/Loading.h"
#include "core/PreferenceKeys.h"
#include "engine/Ease.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Runtime.h"
#include "engine/graph/TextureNames.h"
#include "match/Constant.h"
#include "match/CourtBoundary.h"
#include "match/MatchHooks.h"
#include "match/RallyRules.h"
#include "match/RobotStrength.h"
#include "match/ScoreRules.h"

namespace {

using engine::Vec3;

// Without a GS, callers get a static fallback, so the reference stays valid; what they write to it
// persists between calls.
GameInfo& Info() {
    static GameInfo none;
    return GS::Inst ? GS::Inst->gameInfo : none;
}
MatchData& Match() {
    static MatchData none;
    return GS::Inst ? GS::Inst->curInningInfo : none;
}
GameMode Mode() {
    return GS::Inst ? GS::Inst->gameMode : kNoGameMode;
}

// The curves a centre text may shrink with, drawn with equal odds.
constexpr engine::Ease kTextEases[] = {
    engine::Ease::InQuad,  engine::Ease::OutQuad,  engine::Ease::InOutQuad,
    engine::Ease::InCubic, engine::Ease::OutCubic, engine::Ease::InOutCubic,
    engine::Ease::InQuart, engine::Ease::OutQuart, engine::Ease::InOutQuart,
    engine::Ease::InQuint, engine::Ease::OutQuint, engine::Ease::InOutQuint,
    engine::Ease::InSine,  engine::Ease::OutSine,  engine::Ease::InOutSine,
    engine::Ease::InExpo,  engine::Ease::OutExpo,  engine::Ease::InOutExpo,
    engine::Ease::InCirc,  engine::Ease::OutCirc,  engine::Ease::InOutCirc,
    engine::Ease::Linear,  engine::Ease::Spring,
};

bool FingerOnScreen() {
    return engine::Input::touchCount() > 0 || engine::Input::GetMouseButton(0);
}

// The opponent's racket leans with its sideways position.
float OppTilt(float z) {
    // The lean reaches its limit one unit off centre: z = 0.5 gives 32.5 degrees, z = 2 gives 65.
    return engine::Clamp(65.f * z, -65.f, 65.f);
}

}  // namespace

PlayingScript::PlayingScript(MatchScene& scene) : scene_(scene) {
    Current_user = &scene_.localRacket();
    Opp_user = &scene_.oppRacket();
    oppMover_ = std::make_unique<ObjectMover>(*Opp_user, OppTilt);
    engine::OnUpdate(*this, [this] { OnFrame(); });
}

PlayingScript::~PlayingScript() {
    // Members are destroyed in reverse order of declaration, which would leave the ball alive
    // after oppMover_. Resetting it here lets it go while the other members still exist.
    ball_.reset();
}

// ---- start ----------------------------------------------------------------------------

void PlayingScript::Start() {
    // The rally flags are process-wide: the last match (a rally left by the
    // pause screen's exit, or the one set up as it ended) must not arm this
    // match's first serve before its rally starts.
    rally::ResetRallyFlags();
    settext = "Set:-" + std::to_string(GS::Inst ? GS::Inst->Gameset : 0);
    if (MatchHooks::hud) MatchHooks::hud->UpdatePlayerProfileImage();
    if (Mode() == GameMode::Offline) {
        PlayingStart();
        return;
    }
    // A rejoin bypasses PlayingStart, so SetVariable does not reset the match scores that the
    // board is refreshed with here.
    if (Constant::re_Join && Mode() == GameMode::Online) {
        if (IMatchHud* hud = MatchHooks::hud) {
            hud->UpdateScore();
            hud->UpdatePlayerProfileImage();
            hud->UpdateOppProfileImage();
            hud->Updateflag();
            hud->UserOppNameDetail();
        }
        setup_Game = SetUpGame::Start;
        Dispatch();
    }
}

void PlayingScript::PlayingStart() {
    // The indicator shown while the match scene loads has done its job: the
    // match plays from here, and nothing dims it.
    if (Loading::Inst && Loading::Inst->isShown()) Loading::Inst->HideLodingIndicator();
    if (MatchHooks::hud) MatchHooks::hud->UpdatePlayerProfileImage();
    engine::log::Info("Playing>>" + std::to_string(prefs::GetInt(prefs::TotMatch)));
    SetVariable();
    setup_Game = SetUpGame::Start;
    Dispatch();
}

void PlayingScript::SetVariable() {
    rally::ResetMatchScores(Info());
    if (IMatchHud* hud = MatchHooks::hud) {
        hud->UpdatePlayerProfileImage();
        hud->UpdateOppProfileImage();
        hud->Updateflag();
    }
}

// Start and Play launch routines, while Update runs in place and calls Dispatch again for Play.
// Set setup_Game before each call, as it is the only input.
void PlayingScript::Dispatch() {
    switch (setup_Game) {
        case SetUpGame::Start:
            engine::StartRoutine(*this, SetUp_Game());
            break;
        case SetUpGame::Update:
            ShowGameContent();
            break;
        case SetUpGame::Play:
            engine::StartRoutine(*this, SetTheBallAndstartGame());
            break;
    }
}

engine::Routine PlayingScript::SetUp_Game() {
    if (IMatchHud* hud = MatchHooks::hud) {
        hud->UpdatePlayerProfileImage();
        hud->UserOppNameDetail();
    }
    if (GS* gs = GS::Inst) {
        SelectTable(gs->table);
        SelectBatPattern(gs->bat);
        ChangeBatColor1(gs->batcolor);
    }
    const bool online = Constant::_isLive;
    scene_.stadium()[1]->SetActive(online);
    scene_.stadium()[0]->SetActive(!online);
    // This already launches the first rally's routine, which then runs alongside the waits and the
    // text below.
    SetTheTurnOfService();
    engine::log::Info("<color=blue>Game Start</color>");
    if (online) co_await engine::WaitUntil([] { return Constant::time_start_stop; });
    if (!Constant::re_Join) co_await ShowTheGameText("GAME START");
    // "GAME START" takes its 2 s minimum, so at normal time scale is_Robot is set before an
    // offline opponent's serve, 1.5 + 2 s after the ball is made, reads it in MoveObject for the
    // racket's speed.
    if (!online) {
        Constant::is_Robot = true;
        Constant::set_Completedservice = Match().isMyService;
    }
}

// ---- rallies -----------------------------------------------------------------------------

void PlayingScript::SetTheTurnOfService() {
    // A move still running would pull the racket away from its start position again.
    oppMover_->Stop();
    // With a finger down, the local racket stays where it is instead of jumping back to the start.
    if (!FingerOnScreen()) Current_user->setPosition(kLocalStart);
    Opp_user->setPosition(kOppStart);
    Opp_user->setLocalRotation(engine::Quat::Identity());
    // Online, First_Service decides; SLR_Response sets it from the "service" field of each answer.
    // Offline the inning data decides.
    const bool local = Constant::_isLive ? Constant::First_Service : Match().isMyService;
    Constant::turn = Constant::service_turn = local ? Turn::Player_turn : Turn::Opp_turn;
    setup_Game = SetUpGame::Update;
    Dispatch();
}

void PlayingScript::ShowGameContent() {
    Current_user->SetActive(true);
    Opp_user->SetActive(true);
    // Read back from the nodes rather than taken from the constants, because a racket under a
    // finger was not moved to kLocalStart. The same values are reported below.
    Constant::current_pos = Current_user->position();
    Constant::opp_pos = Opp_user->position();
    setPlayerPosition(Constant::current_pos, Constant::opp_pos);
    // The serving phone tells the server the rally is set up (against the
    // computer player this phone serves for both sides); the server's
    // "TIME_START" is the go-ahead.
    const bool reportsStart =
        Constant::_isLive && (Constant::is_Robot || Constant::service_turn == Turn::Player_turn);
    if (reportsStart && MatchHooks::reporter)
        MatchHooks::reporter->SendStartPositions(Constant::current_pos, Constant::opp_pos);
    setup_Game = SetUpGame::Play;
    Dispatch();
}

// Each racket is checked on its own, so a bad position for one does not hold back the other. The
// opponent's running move is stopped first, or its next step would overwrite the new position.
void PlayingScript::setPlayerPosition(Vec3 user, Vec3 opp) {
    if (user.finite()) {
        Current_user->setPosition(user);
    } else {
        engine::log::Warning("setPlayerPosition: a non-finite racket position was refused");
    }
    if (opp.finite()) {
        oppMover_->Stop();
        Opp_user->setPosition(opp);
    } else {
        engine::log::Warning("setPlayerPosition: a non-finite racket position was refused");
    }
}

void PlayingScript::ApplyStartPositions(Vec3 up, Vec3 op) {
    // The arguments swap as well as mirror: the sender's opponent is this phone's player, so op
    // goes to the local racket and up to the opponent's.
    setPlayerPosition(Mirror(op), Mirror(up));
}

engine::Routine PlayingScript::SetTheBallAndstartGame() {
    SetTheBallsetUp();
    // Taken after SetTheBallsetUp has counted the new ball. If another ball is made during the
    // waits, say the count goes from 3 to 4, this routine is outdated and ends without arming the
    // newer rally.
    const int rally = ralliesStarted_;
    co_await engine::WaitSeconds(kBallSetUpWait);
    if (Constant::_isLive) co_await engine::WaitUntil([] { return Constant::time_start_stop; });
    // Decided already (a decision kept for this rally), or replaced: nothing to play.
    if (rally != ralliesStarted_ || (Constant::_isLive && !pointPending_)) co_return;
    // The match ended with the last point: the result screen takes over and
    // no rally is armed under it.
    if (Constant::game_stop) co_return;
    ResetVariable();
    if (Constant::service_turn == Turn::Opp_turn) {
        if (!Constant::_isLive) {
            co_await engine::WaitSeconds(kRobotServeWait);
        } else if (Constant::is_Robot) {
            co_await engine::WaitSeconds(engine::Random::Range(1.f, 3.f));
        }
    }
    co_await GameStart();
}

void PlayingScript::SetTheBallsetUp() {
    if (Constant::service_turn == Turn::Player_turn) {
        Constant::able_to_service = false;
        // The ball takes the server's height and sideways position, with only x fixed: a racket at
        // (7.5, 2.1, 0) gets its ball at (5.5, 2.1, 0), and the opponent's end mirrors that at x =
        // -5.5.
        const Vec3 r = Current_user->position();
        InstatiateBallAtPosition({kServeBallX, r.y, r.z});
    } else {
        Constant::able_to_service = true;
        const Vec3 o = Opp_user->position();
        InstatiateBallAtPosition({-kServeBallX, o.y, o.z});
    }
}

void PlayingScript::InstatiateBallAtPosition(Vec3 position) {
    DestroyTheBall();
    ball_ = std::make_unique<Ball>(scene_, position);
    // The count tells a waiting SetTheBallAndstartGame that its rally was replaced, so it must go
    // up with each new ball.
    ++ralliesStarted_;
    ballfalldown = false;
    pointPending_ = true;
    if (MatchHooks::player) MatchHooks::player->avoidCollision();
    // pointPending_ has to be true by now, or the response methods would hand the decision back to
    // DeferOrDrop. It is moved out and deferred_ emptied before it is applied, so the slot is free
    // again. Once applied it clears pointPending_, and SetTheBallAndstartGame then stops at its
    // check after the waits.
    if (deferred_) {
        const engine::Json decision = std::move(*deferred_);
        deferred_.reset();
        engine::log::Info("a decision kept for this rally is applied");
        if (engine::json::ReadText(decision, "en").value_or("") == "LETR") {
            LET_Response();
        } else {
            SLR_Response(decision);
        }
    }
}

void PlayingScript::DestroyTheBall() {
    // The handle belongs to the ball, so the move is stopped before the ball goes.
    if (ball_) ball_->oppmove.Stop();
    ball_.reset();
}

void PlayingScript::ResetVariable() {
    Constant::Game_start = true;
    Constant::First_Hit = true;
    Constant::receive_Firsthit = true;
    rally::ClearBounces();
    if (MatchHooks::player) MatchHooks::player->StopTutorials();
}

// Brings the opponent's racket to the ball when that side serves. Online with a computer player,
// first_serve_success waits until the racket has arrived; offline it is set as soon as the move
// starts. For a remote human nothing is moved or flagged here.
engine::Routine PlayingScript::GameStart() {
    rally::PutServeInPlay();
    if (Constant::turn == Turn::Player_turn && Constant::First_Hit && MatchHooks::player)
        MatchHooks::player->Invoke_UpdateTutorialTimer();
    const bool oppServes =
        Constant::turn == Turn::Opp_turn && Constant::service_turn == Turn::Opp_turn;
    if (!oppServes || !ball_) co_return;
    const Vec3 to = ball_->position();
    if (Constant::_isLive && Constant::is_Robot) {
        MoveObject(*Opp_user, Opp_user->position(), to);
        co_await engine::WaitUntil([this] { return !oppMover_->moving(); });
        Constant::first_serve_success = true;
    } else if (!Constant::_isLive) {
        MoveObject(*Opp_user, Opp_user->position(), to);
        Constant::first_serve_success = true;
    }
}

// Offline the score changes here. Online this only sends a report, and the score stays as it is
// until SLR_Response brings the new one. A let goes out as its own message, without the text or
// the net_hit flag.
void PlayingScript::Score(const std::string& text) {
    if (!Constant::_isLive) {
        rally::AwardPoint(text, Info());
        return;
    }
    IMatchReporter* reporter = MatchHooks::reporter;
    if (!rally::ShouldReportPoint() || !reporter) return;
    rally::PointReportIds ids = rally::ReportIds(Info());
    if (text == "LET") {
        reporter->SendLet(ids.UID, ids.OID);
    } else {
        reporter->SendPoint(ids.UID, ids.OID, text, Constant::net_hit);
    }
}

// Values are stored as they are read, and pointPending_ is cleared only after the last one. An
// answer that lacks a field therefore leaves the point pending, and a later complete answer can
// still settle it.
void PlayingScript::SLR_Response(const engine::Json& message) {
    if (!pointPending_) {
        DeferOrDrop(message);
        return;
    }
    if (!message.is_object()) {
        engine::log::Warning("SLRR: not an object, dropped");
        return;
    }
    engine::json::FieldReader r(message, "SLRR");
    const std::string local = Info().Userid;
    std::string id;
    if (!r.Get("ID", id)) return;
    Constant::who_out = id != local;
    // All four numbers are read before one is stored, so a missing one cannot leave a half-updated
    // score.
    int user1Win = 0, uScore = 0, user2Win = 0, oScore = 0;
    if (!r.Get("user_1_win", user1Win) || !r.Get("u_score", uScore) ||
        !r.Get("user_2_win", user2Win) || !r.Get("o_score", oScore))
        return;
    GameInfo& info = Info();
    // The "user_1" and "u_" numbers belong to the player named in "ID". With u_score 5 and o_score
    // 3, the board becomes 5:3 if that is the local player and 3:5 if it is the opponent.
    if (id == local) {
        info.UserFinalPoint = user1Win;
        info.UserScore = uScore;
        info.OppFinalPoint = user2Win;
        info.OppScore = oScore;
    } else {
        info.UserFinalPoint = user2Win;
        info.UserScore = oScore;
        info.OppFinalPoint = user1Win;
        info.OppScore = uScore;
    }
    engine::Json data1;
    std::string text;
    if (!r.GetJson("data1", data1)) return;
    engine::json::FieldReader inner(data1, "SLRR data1");
    if (!inner.Get("text", text)) return;
    Constant::timetext = text;
    std::string service, side;
    if (!r.Get("service", service)) return;
    Constant::First_Service = service == local;
    engine::log::Info("First_serviceL:" + local +
                      " value:" + (Constant::First_Service ? "True" : "False"));
    int tr = 0, setCompleted = 0;
    bool serviceFlag = false;
    if (!r.Get("side", side)) return;
    Constant::Serviceside = side == local;
    if (!r.Get("tr", tr)) return;
    info.Gameset = tr;
    if (!r.Get("service_flag", serviceFlag)) return;
    Constant::Change_Service = serviceFlag;
    if (!r.Get("set_completed", setCompleted)) return;
    Constant::Set_Completed = setCompleted;
    engine::log::Info(
        "point: " + std::to_string(info.UserScore) + ":" + std::to_string(info.OppScore) +
        " games " + std::to_string(info.UserFinalPoint) + ":" + std::to_string(info.OppFinalPoint));
    // The point is closed before the ball is told to end, so by then ballfalldown is set and a
    // repeated answer no longer counts as this rally's.
    EndPendingPoint();
    Ball::BallDestroy(Constant::timetext);
}

void PlayingScript::LET_Response() {
    if (!pointPending_) {
        // A let carries no data here, so a minimal envelope is built; InstatiateBallAtPosition
        // reads its "en" to choose LET_Response over SLR_Response.
        DeferOrDrop(engine::Json{{"en", "LETR"}});
        return;
    }
    EndPendingPoint();
    Ball::BallDestroy("LET");
}

// The server has decided the rally: this phone's ball reports nothing more.
void PlayingScript::EndPendingPoint() {
    pointPending_ = false;
    // A fresh clock is needed before another decision can count as the next rally's.
    rallyOpened_ = false;
    ballfalldown = true;
}

void PlayingScript::OnRallyClock() {
    // A clock that comes while the point is pending belongs to the current rally and changes
    // nothing.
    if (!pointPending_) rallyOpened_ = true;
}

// Tells a repeat from an early decision by the clock. After decision A is applied, a second A
// finds rallyOpened_ false and is dropped. Once OnRallyClock has run, decision B is kept in
// deferred_, and another B is dropped because the slot is taken.
void PlayingScript::DeferOrDrop(const engine::Json& envelope) {
    const std::string code = engine::json::ReadText(envelope, "en").value_or("SLRR");
    if (rallyOpened_ && !deferred_) {
        engine::log::Info(code + ": the next rally's decision; kept until its ball exists");
        deferred_ = envelope;
        return;
    }
    engine::log::Warning(code + ": no point is pending on this phone; dropped");
}

// ---- centre text and labels ---------------------------------------------------------------

engine::Routine PlayingScript::ShowTheGameText(std::string text) {
    shownTexts_.push_back(text);
    engine::graph::Node& node = scene_.gameText();
    node.text()->text = text;
    node.setLocalScale(engine::Vec3::one());
    // The previous text's routine and shrink are stopped first, or they would go on revealing and
    // scaling the shared node under the new text.
    text_anim_routine.Stop();
    textShrink_.Cancel();
    text_anim_routine = engine::StartRoutine(*this, AnimateTextWithNextAnim(text));
    // The text lasts for the longer of the minimum and its animation, which takes 0.04 s per
    // character plus 0.9 s. The ten characters of "GAME START" need 1.3 s and so wait the full 2
    // s; from 28 characters on, the animation is longer. The second wait looks at the member
    // handle, so if a newer text has replaced this one, it waits for that one.
    co_await engine::WaitRealSeconds(kTextMinimum);
    co_await engine::WaitUntil([this] { return !text_anim_routine.running(); });
}

// Reveals, holds and then shrinks the text. The waits and the tween run on real time, so a changed
// time scale does not slow or stop it.
engine::Routine PlayingScript::AnimateTextWithNextAnim(std::string text) {
    engine::graph::Node& node = scene_.gameText();
    const int count = static_cast<int>(text.size());
    node.text()->visibleCharacters = 0;
    for (int shown = 1; shown <= count; ++shown) {
        co_await engine::WaitRealSeconds(kCharacterDelay);
        node.text()->visibleCharacters = shown;
    }
    co_await engine::WaitRealSeconds(kTextHold);
    // 23 is the number of entries in kTextEases; change both together.
    const engine::Ease ease = kTextEases[engine::Random::Range(0, 23)];
    engine::graph::Node* target = &node;
    textShrink_ =
        engine::Tween::Vector(*this, target, node.localScale(), engine::Vec3::zero(), kTextHold / 2,
                              [target](engine::Vec3 s) { target->setLocalScale(s); })
            .setEase(ease)
            .setIgnoreTimeScale(true);
    co_await engine::WaitUntil([this] { return !textShrink_.running(); });
}

// Only false does something: it ends the animation and clears the text. The scale may be left
// partly shrunk, which ShowTheGameText puts right by resetting it to one.
void PlayingScript::TextAnimate(bool on) {
    if (on) return;
    text_anim_routine.Stop();
    textShrink_.Cancel();
    scene_.gameText().text()->text.clear();
}

void PlayingScript::Declare_shotLabel() {
    const int type = Constant::_shotType;
    // At most one label has scale 1; a type outside 0 to 4 hides all five.
    for (int i = 0; i < static_cast<int>(shottype.size()); ++i) shottype[i] = i == type ? 1.f : 0.f;
}

// ---- shot clock -----------------------------------------------------------------------------

void PlayingScript::StartTimerFillImg(float time, bool user) {
    // ClockRoutine divides by time, so zero, negative and non-finite values are refused. A clock
    // already running then carries on unchanged.
    if (!std::isfinite(time) || time <= 0) {
        engine::log::Warning("StartTimerFillImg: " + std::to_string(time) +
                             " s is not a shot clock, none started");
        return;
    }
    clock.TimerObj = true;
    clock.waitTextShown = false;
    clock.timeTextShown = true;
    clock.Filledimg1 = clock.Filledimg2 = 0;
    clock.secondRingWhite = user;
    // The old routine must end before the new one starts, or both would write the rings and
    // digits. running is set first because the loop tests it.
    clockRoutine_.Stop();
    running = true;
    clockRoutine_ = engine::StartRoutine(*this, ClockRoutine(time));
}

// Drains fill from 1 to 0 over time seconds and derives the digits from it: with a 10 s clock, 5 s
// in, fill is 0.5 and the text "05".
engine::Routine PlayingScript::ClockRoutine(float time) {
    float fill = 1;
    clock.Filledimg1 = clock.Filledimg2 = fill;
    while (fill > 0 && running) {
        co_await engine::NextFrame();
        fill -= engine::Time::deltaTime() / time;
        if (fill < 0) fill = 0;
        clock.Filledimg1 = clock.Filledimg2 = fill;
        char digits[16];
        std::snprintf(digits, sizeof digits, "%02d", static_cast<int>(std::lround(fill * time)));
        clock.time_txt = digits;
        // In the last tenth, the final second of a 10 s clock, the go-ahead is withdrawn. The
        // set-up routines wait on this same flag, so it must be set again before the next rally
        // can pass them.
        if (fill < 0.1f) Constant::time_start_stop = false;
    }
}

void PlayingScript::StopTimer() {
    running = false;
    clockRoutine_.Stop();
    clock.waitTextShown = true;
    clock.timeTextShown = false;
    clock.Filledimg1 = clock.Filledimg2 = 0;
    clock.TimerObj = false;
}

// ---- the opponent's racket ---------------------------------------------------------------------

engine::RoutineHandle PlayingScript::MoveObject(engine::graph::Node& obj, Vec3 startposition,
                                                Vec3 endposition) {
    if (&obj != Opp_user) {
        engine::log::Warning("MoveObject: only the opponent's racket is moved");
        return {};
    }
    // The end is clamped before Move measures the distance, so a target far beyond the lines does
    // not earn a faster speed tier than the path really travelled.
    Vec3 end = CourtBoundary::ClampOpp(endposition);
    end.z = CourtBoundary::ClampZ(end.z);
    // The computer opponent's racket moves as fast as its strength; a remote
    // player's racket at the mover's own speed.
    const float scale = Constant::is_Robot ? robot::Current().moveScale : 1.f;
    return oppMover_->Move(startposition, end, scale);
}

// ---- appearance
// ----------------------------------------------------------------------------------

void PlayingScript::SelectTable(int index) {
    // Table numbers start at 1 and the model array at 0. An unknown number falls back to table 1,
    // so one model is always left active.
    if (index < 1 || index > MatchScene::kTableModels) {
        engine::log::Warning("SelectTable: no table " + std::to_string(index) + ", table 1 shown");
        index = 1;
    }
    for (int i = 0; i < MatchScene::kTableModels; ++i) scene_.TABLE()[i]->SetActive(i == index - 1);
}

void PlayingScript::SelectBatPattern(int index) {
    GS* gs = GS::Inst;
    const int opp = gs ? gs->oppbat : 1;
    engine::log::Info("index:" + std::to_string(index) + " " + std::to_string(opp));
    // Both rackets go through this check, so a number outside 1 to kBatChoices never reaches the
    // texture lookup.
    auto pattern = [](int i) {
        if (i < 1 || i > GS::kBatChoices) {
            engine::log::Warning("SelectBatPattern: no pattern " + std::to_string(i) + ", 1 used");
            i = 1;
        }
        return engine::graph::textures::Bat(i);
    };
    Current_user->material().texture = pattern(index);
    // Offline the opponent copies the local pattern; otherwise it uses the one stored in GS, or 1
    // without a GS.
    const bool offline = Mode() == GameMode::Offline;
    Opp_user->material().texture = pattern(offline ? index : opp);
}

void PlayingScript::ChangeBatColor1(const std::string& color) {
    Current_user->material().color = GS::HascodeToColor(color);
    const bool offline = Mode() == GameMode::Offline;
    // As with the pattern, the local colour serves both rackets offline. It also does so without a
    // GS, where there is no opponent colour to read.
    const std::string opp = offline || !GS::Inst ? color : GS::Inst->oppbatcolor;
    Opp_user->material().color = GS::HascodeToColor(opp);
}

// ---- each frame
// ------------------------------------------------------------------------------------

void PlayingScript::OnFrame() {
    // Pause_flag keeps a further back press from opening the pause screen again while it is set.
    if (engine::Input::backPressed() && !MatchHooks::Pause_flag && MatchHooks::hud)
        MatchHooks::hud->OnOpenPauseScreen();
}
