#include "match/RallyRules.h"

#include <cmath>

#include "engine/Log.h"
#include "match/Constant.h"

namespace rally {
namespace {

constexpr Turn Player = Turn::Player_turn;
constexpr Turn Opp = Turn::Opp_turn;
constexpr PointCall OUT = PointCall::OUT;
constexpr PointCall LET = PointCall::LET;

using Condition = bool (*)(int o, int s);

// ---- the ball in flight -----------------------------------------------------
// turn is who is to hit next: Opp_turn means the local player struck last.
// Rows are tried from the top; the first whose condition holds decides.

enum class Flight { Rally, ServeNet, ServeClean };

struct InFlightRow {
    Turn turn;
    Flight flight;
    Condition when;
    PointCall call;
    Turn loser;
};

// clang-format off
constexpr InFlightRow kInFlight[] = {
    // ---- ball last struck by the local player (o: own half, s: receiver's half)
    // rally ball: a bounce on the striker's own half, or two on the receiver's
    {Opp, Flight::Rally,      [](int o, int)   { return o >= 1; },                       OUT, Player},
    {Opp, Flight::Rally,      [](int o, int s) { return s >= 2 && o == 0; },             OUT, Opp},
    // serve that touched the net: two on the server's half lose, two on the
    // receiver's half are replayed
    {Opp, Flight::ServeNet,   [](int o, int)   { return o >= 2; },                       OUT, Player},
    {Opp, Flight::ServeNet,   [](int o, int s) { return s >= 2 && o < 2; },              LET, Player},
    // clean serve: twice on the server's half, or skipping it, is the server's
    // fault; a good serve (once on each half) that bounces again unreturned is
    // the receiver's
    {Opp, Flight::ServeClean, [](int o, int s) { return o >= 2 && s == 0; },             OUT, Player},
    {Opp, Flight::ServeClean, [](int o, int s) { return o == 0 && s >= 1; },             OUT, Player},
    {Opp, Flight::ServeClean, [](int o, int s) { return o >= 1 && s >= 1 && o + s > 2; }, OUT, Opp},

    // ---- ball last struck by the opponent, the mirror image (s: own, o: receiver's)
    {Player, Flight::Rally,      [](int, int s)   { return s >= 1; },                       OUT, Opp},
    {Player, Flight::Rally,      [](int o, int s) { return o >= 2 && s == 0; },             OUT, Player},
    {Player, Flight::ServeNet,   [](int, int s)   { return s >= 2; },                       OUT, Opp},
    {Player, Flight::ServeNet,   [](int o, int s) { return o >= 2 && s < 2; },              LET, Opp},
    {Player, Flight::ServeClean, [](int o, int s) { return s >= 2 && o == 0; },             OUT, Opp},
    {Player, Flight::ServeClean, [](int o, int s) { return s == 0 && o >= 1; },             OUT, Opp},
    {Player, Flight::ServeClean, [](int o, int s) { return o >= 1 && s >= 1 && o + s > 2; }, OUT, Player},
};

// ---- the ball on the floor (always "OUT") ------------------------------------

enum class FloorFlight { Rally, Serve };

struct FloorRow {
    Turn turn;
    FloorFlight flight;
    Condition when;
    Turn loser;
};

constexpr FloorRow kFloor[] = {
    // ---- ball last struck by the local player
    // rally ball straight out, else the receiver missed it
    {Opp, FloorFlight::Rally, [](int o, int s) { return o == 0 && s == 0; }, Player},
    {Opp, FloorFlight::Rally, [](int, int)     { return true; },             Opp},
    // serve that never reached the other half, or skipped its own half
    {Opp, FloorFlight::Serve, [](int, int s)   { return s == 0; },           Player},
    {Opp, FloorFlight::Serve, [](int o, int s) { return o == 0 && s >= 1; }, Player},
    {Opp, FloorFlight::Serve, [](int, int)     { return true; },             Opp},

    // ---- ball last struck by the opponent, the mirror image
    {Player, FloorFlight::Rally, [](int o, int s) { return o == 0 && s == 0; }, Opp},
    {Player, FloorFlight::Rally, [](int, int)     { return true; },             Player},
    {Player, FloorFlight::Serve, [](int o, int)   { return o == 0; },           Opp},
    {Player, FloorFlight::Serve, [](int o, int s) { return s == 0 && o >= 1; }, Opp},
    {Player, FloorFlight::Serve, [](int, int)     { return true; },             Player},
};
// clang-format on

Flight FlightOf(const BallState& ball) {
    if (!ball.serve) return Flight::Rally;
    return ball.net_hit ? Flight::ServeNet : Flight::ServeClean;
}

}  // namespace

Contact ContactOf(std::string_view colliderName) {
    if (colliderName == kTableName) return Contact::Table;
    if (colliderName == kNetName) return Contact::Net;
    if (colliderName == kFloorName) return Contact::Floor;
    return Contact::Other;
}

const char* PointText(PointCall call) {
    switch (call) {
        case PointCall::OUT:
            return "OUT";
        case PointCall::LET:
            return "LET";
        case PointCall::None:
            break;
    }
    return "";
}

BallState BallState::FromConstant() {
    return {Constant::turn, Constant::first_serve_success, Constant::net_hit,
            Constant::oSide_pitch_counter, Constant::sSide_pitch_counter};
}

// ---- 1 ----------------------------------------------------------------------

int CountBounce(std::span<const engine::Vec3> contactPoints) {
    int counted = 0;
    for (const engine::Vec3& p : contactPoints) {
        if (p.x > 0) {
            ++Constant::oSide_pitch_counter;
            ++counted;
        } else if (p.x < 0) {
            ++Constant::sSide_pitch_counter;
            ++counted;
        }
    }
    return counted;
}

void CountNetContact() {
    Constant::net_hit = true;
    engine::log::Info("net hit");
}

void ClearBounces() {
    Constant::oSide_pitch_counter = 0;
    Constant::sSide_pitch_counter = 0;
}

// ---- 2 ----------------------------------------------------------------------

bool HitAllowed(Turn turn, bool firstHit, bool serve, int o, int s, bool oppNormalHit) {
    if (firstHit) return true;  // the serve out of the hand
    bool onceEachHalf = o == 1 && s == 1;
    if (turn == Turn::Player_turn) return serve ? onceEachHalf : (o == 1 && s == 0);
    return (serve ? onceEachHalf : (o == 0 && s == 1)) || oppNormalHit;
}

bool AbletoHit() {
    bool yes = HitAllowed(Constant::turn, Constant::First_Hit, Constant::first_serve_success,
                          Constant::oSide_pitch_counter, Constant::sSide_pitch_counter,
                          Constant::OppNormalhit);
    // Only a stroke that is actually made ends the serve.
    if (yes && !Constant::First_Hit) Constant::first_serve_success = false;
    return yes;
}

// ---- 3 ----------------------------------------------------------------------

PointDecision DecideInFlight(const BallState& ball) {
    Flight flight = FlightOf(ball);
    for (const InFlightRow& row : kInFlight) {
        if (row.turn == ball.turn && row.flight == flight && row.when(ball.o, ball.s))
            return {row.call, row.loser};
    }
    return {};
}

bool ServeSpeedUpDue(Turn turn, bool receiveFirstHit, int o, int s) {
    int strikersOwnHalf = turn == Turn::Opp_turn ? o : s;
    return receiveFirstHit && strikersOwnHalf == 1;
}

engine::Vec3 InFlightStep::Velocity(engine::Vec3 current, engine::Vec3 ballVelocityAtHit) const {
    engine::Vec3 v = current;
    if (speedUpServe) v = ballVelocityAtHit * kServeSpeedUp;
    if (slowNetServe) v = v.normalized() * kNetServeSpeed;
    return v;
}

InFlightStep ApplyInFlightRules() {
    InFlightStep step;
    BallState ball = BallState::FromConstant();
    if (ServeSpeedUpDue(ball.turn, Constant::receive_Firsthit, ball.o, ball.s)) {
        Constant::receive_Firsthit = false;
        step.speedUpServe = true;
    }
    step.slowNetServe = ball.serve && ball.net_hit;
    step.point = DecideInFlight(ball);
    if (step.point.decided()) Constant::Out_player = step.point.Out_player;
    return step;
}

// ---- 4 ----------------------------------------------------------------------

PointDecision DecideOnFloor(const BallState& ball) {
    FloorFlight flight = ball.serve ? FloorFlight::Serve : FloorFlight::Rally;
    for (const FloorRow& row : kFloor) {
        if (row.turn == ball.turn && row.flight == flight && row.when(ball.o, ball.s))
            return {PointCall::OUT, row.loser};
    }
    return {PointCall::OUT, ball.turn};  // not reached: every group ends with "otherwise"
}

PointDecision ApplyFloorRule() {
    PointDecision point = DecideOnFloor(BallState::FromConstant());
    Constant::Out_player = point.Out_player;
    return point;
}

// ---- 5 ----------------------------------------------------------------------

bool NetWatch::Step(bool onNet, float speed, float dt) {
    if (!onNet || !std::isfinite(dt) || dt <= 0) {
        if (!onNet) Clear();
        return false;
    }
    touching += dt;
    resting = std::isfinite(speed) && speed < kNetRestSpeed ? resting + dt : 0;
    return resting >= kNetRestSeconds || touching >= kNetStaySeconds;
}

// Dead on the net is dead as on the floor: a ball that has not reached the
// receiver's half as it had to is the striker's fault, and one that has is
// the receiver's, who left it.
PointDecision DecideOnNet(const BallState& ball) {
    return DecideOnFloor(ball);
}

PointDecision ApplyNetRule() {
    PointDecision point = DecideOnNet(BallState::FromConstant());
    Constant::Out_player = point.Out_player;
    return point;
}

// ---- a new match --------------------------------------------------------------

void ResetRallyFlags() {
    Constant::Game_start = false;
    Constant::game_stop = false;
    Constant::First_Hit = false;
    Constant::first_serve_success = false;
    Constant::receive_Firsthit = false;
    Constant::able_to_service = false;
    Constant::net_hit = false;
    Constant::hit = false;
    Constant::OppNormalhit = false;
    Constant::Swipe_detect = false;
    Constant::swing = false;
    ClearBounces();
}

}  // namespace rally
