// The opponent's side of the ball: the reach test with the chase after the
// bounce, the robot's aim and swing, the opponent's stroke and the staging of
// a stroke reported by the other phone.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/Log.h"
#include "engine/Random.h"
#include "match/Ball.h"
#include "match/BasicStuff.h"
#include "match/Constant.h"
#include "match/MatchScene.h"
#include "match/MatchSettings.h"
#include "match/PlayingScript.h"
#include "match/RobotStrength.h"
#include "match/TennisBallHitSelection.h"

namespace {

using engine::Vec3;

constexpr float kFlattestReturn = 14.f;
constexpr float kNetRoom = 0.25f;

void Move(Vec3 end, engine::RoutineHandle* keep = nullptr) {
    PlayingScript* ps = PlayingScript::Inst;
    if (!ps || !ps->Opp_user) return;
    engine::RoutineHandle h = ps->MoveObject(*ps->Opp_user, ps->Opp_user->position(), end);
    if (keep) *keep = h;
}

// Whether a launch from `from` passes over the net with room to spare (the
// flight's own drag makes it a little lower than this drag-free arc).
bool ClearsTheNet(Vec3 from, Vec3 v, float gravity) {
    if (from.x >= 0 || !(v.x > 0)) return true;
    const MatchSettings court = MatchScene::Inst ? MatchScene::Inst->settings() : MatchSettings{};
    const float t = -from.x / v.x;
    const float y = from.y + v.y * t - 0.5f * gravity * t * t;
    return y > court.tableTop + court.netHeight + court.ballRadius + kNetRoom;
}

// The robot's launch: the stroke's elevation, flatter (faster) on its returns
// the stronger it is, but never so flat that it would not clear the net; in
// a match's gentle opening steeper (slower) instead.
Vec3 RobotLaunch(Vec3 from, Vec3 direction, int returns) {
    const float g = TennisBallHitSelection::Gravity();
    const float angle = TennisBallHitSelection::GetBallThrowAngle();
    if (!Constant::First_Hit && Constant::is_Robot) {
        const float flatter = robot::Playing(returns).flatter;
        if (flatter < 0) return BasicStuff::GetDirectionVector(direction, angle - flatter, g);
        for (float a = std::max(angle - flatter, kFlattestReturn); a < angle; ++a) {
            const Vec3 v = BasicStuff::GetDirectionVector(direction, a, g);
            if (ClearsTheNet(from, v, g)) return v;
        }
    }
    return BasicStuff::GetDirectionVector(direction, angle, g);
}

}  // namespace

bool Ball::CheckOppBallhit() {
    const Vec3 b = position();
    const Vec3 o = OppRacket();
    // After its bounce on the opponent's half the ball is chased once.
    if (b.x <= -0.5f && Constant::sSide_pitch_counter == 1 && !Constant::First_Hit && !Movetohit) {
        Movetohit = true;
        const Vec3 m = b + velocity().normalized() * 1.3f;
        engine::log::Info("Target Position :" + engine::json::FormatVec3(m));
        if (!(Constant::first_serve_success && Constant::net_hit)) Move({m.x, 2.1f, m.z}, &oppmove);
    }
    if (!RemoteOpponent()) {
        // A weaker robot reaches less far to the side.
        const float side = Constant::is_Robot ? robot::Current().reach : 1.f;
        return InOppReach(b, o) && std::fabs(b.z - o.z) <= side;
    }
    const bool reach = InOppReach(b, o);
    if (!Constant::OppNormalhit) return false;
    if (reach) return true;
    // The ball has come as far as the point where the other phone struck it
    // (reported in its frame): the stroke is taken there even when the local
    // copy of the ball is not quite within the racket's reach.
    if (b.x <= Mirror(Constant::ball_pos).x + 0.5f) {
        SetBallKinematic(true);
        return true;
    }
    return Constant::First_Hit;
}

void Ball::MeetLocalStroke() {
    if (!Constant::Start_movement) return;
    Constant::Start_movement = false;
    Move(Constant::BalltargetLocation);
}

void Ball::StageRemoteStroke() {
    if (Constant::Start_movement && !Constant::First_Hit) {
        Constant::Start_movement = false;
        Move(Constant::BalltargetLocation);
    }
    if (Constant::First_Hit && Constant::hit) {
        Constant::hit = false;
        Constant::OppNormalhit = true;
        const Vec3 at = Mirror(Constant::ball_pos);
        SetPosition(at);
        Move(at);
    } else if (Constant::hit) {
        Constant::hit = false;
        Constant::OppNormalhit = true;
        PlayingScript* ps = PlayingScript::Inst;
        const Vec3 at = Mirror(Constant::Player_position);
        if (ps && ps->Opp_user && at.finite()) {
            ps->oppMover().Stop();
            ps->Opp_user->setPosition(at);
        }
    }
}

void Ball::CheckOppBallSwing() {
    if (Constant::First_Hit) return;
    const int a = BasicStuff::GiveRandomNumber(0, 3);
    OppSwing = a == 2;
    SwingSpeed = static_cast<float>(a);
    if (OppRacket().z > 0) SwingSpeed = -SwingSpeed;
    if (RemoteOpponent()) OppSwing = Constant::receiveBallSwing;
}

Vec3 Ball::SetTheDirectionOPP() {
    const Vec3 b = position();
    float X = 4, Z = 0;
    lastReturnOffTarget = false;
    if (Constant::First_Hit) {
        X = -2.5f;
        Z = engine::Random::Range(-0.5f, 0.5f);
    } else if (!Constant::is_Robot) {
        Z = engine::Random::Range(-1.5f, 1.5f);
        if (OppSwing) Z += SwingSpeed / 10;
    } else {
        // On target: deep and towards a side line, the stronger the nearer
        // (towards the middle in a match's opening).
        const robot::Strength strength = robot::Playing(robotReturns);
        X = strength.depth;
        Z = engine::Random::Range(strength.sideFrom, strength.sideTo);
        if (BasicStuff::GiveRandomNumber(0, 2) == 0) Z = -Z;
        if (BasicStuff::GiveRandomNumber(0, 100) < strength.offTargetPercent) {
            engine::log::Info("noyhit>>>>>>>>>>");
            lastReturnOffTarget = true;
            X = BasicStuff::GiveRandomNumber(1, 3) == 1 ? 1.f : 5.f;
            Z = engine::Random::Range(-3.5f, 3.5f);
        }
        if (OppSwing) Z += SwingSpeed / 10;
    }
    return Vec3{X, kAimHeight, Z} - b;
}

void Ball::OppStroke() {
    MatchHooks::PlayEffect(kHitSound);
    OppSwing = false;
    const Vec3 o = OppRacket();
    const Vec3 b = position();
    CheckBallShotType(b.z - o.z);
    CheckBallHeight(b.y);
    rally::ClearBounces();
    SetBallKinematic(false);
    CheckOppBallSwing();
    _Direction = SetTheDirectionOPP();
    SetBallDragCondition();
    if (!RemoteOpponent()) {
        SetVelocity(RobotLaunch(position(), _Direction, robotReturns));
    } else {
        const Vec3 racket = Mirror(Constant::Player_position);
        const Vec3 at = Mirror(Constant::ball_pos);
        const Vec3 v = Mirror(Constant::liveballvelocity);
        PlayingScript* ps = PlayingScript::Inst;
        if (ps && ps->Opp_user && racket.finite()) ps->Opp_user->setPosition(racket);
        SetPosition(at);
        SetVelocity(v);
        engine::log::Info("BallPos:>>" + engine::json::FormatVec3(position()) +
                          "   Opponent Ball Velocity:>>>>>>" +
                          engine::json::FormatVec3(velocity()));
        Constant::OppNormalhit = false;
    }
    Constant::ballVelocity = velocity();
    Constant::_speed = Constant::ballVelocity.magnitude();
    Constant::ball_pos = position();
    if (Constant::_isLive && Constant::is_Robot) ReportRobotStroke();
    if (Constant::is_Robot && !Constant::First_Hit) ++robotReturns;
    Constant::turn = Turn::Player_turn;
    Constant::First_Hit = false;
    Constant::net_hit = false;
    Movetohit = false;
    if (!Constant::is_Robot && oppmove.running()) {
        oppmove.Stop();
        const Vec3 p = OppRacket();
        Move({p.x - 2, p.y, p.z - 1});
    }
}
