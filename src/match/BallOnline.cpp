// The online side of the ball: reporting strokes to the server and storing
// the strokes it relays from the other phone.
#include <cmath>
#include <string>

#include "core/GS.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Runtime.h"
#include "match/Ball.h"
#include "match/BasicStuff.h"
#include "match/Constant.h"
#include "match/PlayingScript.h"

namespace {

using engine::Vec3;

// Without a GS instance the id is an empty string, so a report can still be built and sent with
// blank ids.
std::string LocalId() {
    return GS::Inst ? GS::Inst->gameInfo.Userid : std::string();
}
std::string OppId() {
    return GS::Inst ? GS::Inst->gameInfo.Oppid : std::string();
}

// Takes a snapshot of the shared stroke state in Constant, so it must run after the stroke has
// stored its velocity, speed and ball position there. Note that pos carries the racket and rps the
// ball. The ids and the kind are left to the caller.
StrokeReport Record(Vec3 racket, float drag) {
    StrokeReport r;
    r.hit = Constant::_able_to_hit;
    r.vel = Constant::ballVelocity;
    r.pos = racket;
    r.rps = Constant::ball_pos;
    r.spd = Constant::_speed;
    r.drag = drag;
    r.swing = Constant::BallSwing;
    r.target = Constant::BalltargetLocation;
    r.FSS = Constant::first_serve_success;
    return r;
}

// A vector field in the wire's text form; a missing or malformed one stops the reading.
bool ReadVector(engine::json::FieldReader& reader, std::string_view key, Vec3& out) {
    std::string text;
    if (!reader.Get(key, text)) return false;
    if (BasicStuff::TryVector3fromString(text, out)) return true;
    engine::log::Warning("CLR: \"" + std::string(key) + "\" is not a 3-vector, the rest dropped");
    return false;
}

// "spd" and "drag" travel as bare JSON numbers; a quoted one stops the reading.
bool ReadBareNumber(const engine::Json& message, std::string_view key, float& out) {
    auto it = message.find(std::string(key));
    if (it == message.end() || !it->is_number()) {
        engine::log::Warning("CLR: \"" + std::string(key) +
                             "\" missing or not a number, the rest dropped");
        return false;
    }
    // The value is written before the finite check, so out may hold a non-finite number when false
    // comes back. Callers must use it only on true.
    out = it->get<float>();
    return std::isfinite(out);
}

// Both vectors are read before either is applied, so a bad "op" also keeps a good "up" from moving
// anyone.
void ApplyStartPositions(engine::json::FieldReader& reader) {
    Vec3 up, op;
    if (!ReadVector(reader, "up", up) || !ReadVector(reader, "op", op)) return;
    if (PlayingScript::Inst) PlayingScript::Inst->ApplyStartPositions(up, op);
}

}  // namespace

// Needs First_Hit as it was when the ball was struck, because that flag alone tells a serve from a
// return. A return keeps the default kind of StrokeReport.
void Ball::ReportLocalStroke() {
    IMatchReporter* reporter = MatchHooks::reporter;
    if (!reporter) return;
    const engine::physics::SphereBody* body = BallBody();
    StrokeReport r = Record(LocalRacket(), body ? body->drag() : 0.f);
    r.UID = LocalId();
    r.OID = OppId();
    if (Constant::First_Hit) {
        reporter->SendServeStart(r.UID, r.OID);
        r.kind = StrokeReport::Kind::Serve;
    }
    reporter->SendStroke(r);
}

void Ball::ReportRobotStroke() {
    IMatchReporter* reporter = MatchHooks::reporter;
    if (!reporter) return;
    const engine::physics::SphereBody* body = BallBody();
    StrokeReport r = Record(OppRacket(), body ? body->drag() : 0.f);
    // The ids are swapped compared with ReportLocalStroke: the robot plays under the opponent's
    // id, so its stroke is sent as if the opponent had reported it.
    r.UID = OppId();
    r.OID = LocalId();
    // OppStroke clears First_Hit only after this report; clearing it earlier would send the
    // robot's serve as a return.
    if (Constant::First_Hit) {
        reporter->SendServeStart(r.UID, r.OID);
        r.kind = StrokeReport::Kind::Serve;
    } else {
        r.kind = StrokeReport::Kind::RobotReturn;
    }
    reporter->SendStroke(r);
}

// Fields are stored one at a time as they are read. A bad field ends the reading, but what was
// stored before it stays, so the order of the reads decides what a damaged message can still
// change.
void Ball::ReceiveStroke(const engine::Json& message) {
    // Cleared before any check, so even a message that is dropped takes the local player's ability
    // to hit away.
    Constant::_able_to_hit = false;
    if (!message.is_object()) {
        engine::log::Warning("CLR: not an object, dropped");
        return;
    }
    engine::json::FieldReader reader(message, "CLR");
    std::string uid;
    if (!reader.Get("UID", uid)) return;
    // A message under the local id is this phone's own stroke coming back. It only clears the
    // pending hit flags and must not overwrite the ball state.
    const bool echo = uid == LocalId();
    if (echo) {
        if (!Constant::is_Robot) Constant::hit = Constant::OppNormalhit = false;
        return;
    }
    // Against the robot the opponent's strokes are computed locally in OppStroke, so nothing from
    // the wire may replace them.
    if (Constant::is_Robot) return;

    if (message.contains("hit")) {
        Vec3 vel, rps, pos;
        bool hit = false, swing = false;
        float spd = 0, drag = 0;
        if (!ReadVector(reader, "vel", vel)) return;
        // Kept in the sender's frame; OppStroke mirrors it when the stroke is played.
        Constant::liveballvelocity = vel;
        if (!ReadVector(reader, "rps", rps)) return;
        Constant::ball_pos = rps;
        if (!ReadVector(reader, "pos", pos)) return;
        Constant::Player_position = pos;
        if (!reader.Get("hit", hit)) return;
        // StageRemoteStroke acts on this flag and then uses the ball and player positions, which
        // is why those are stored first.
        Constant::hit = hit;
        if (!ReadBareNumber(message, "spd", spd)) return;
        Constant::_speed = spd;
        if (!ReadBareNumber(message, "drag", drag)) return;
        Constant::drag = drag;
        if (!reader.Get("swing", swing)) return;
        Constant::receiveBallSwing = swing;
        // Reached only when the whole stroke was read. The rally then runs 1.5 to 1.6 times as
        // fast until BallDestroy puts the scale back to 1.
        engine::Time::setTimeScale(engine::Random::Range(1.5f, 1.6f));
    }
    if (message.contains("FS")) {
        Vec3 target;
        if (!ReadVector(reader, "target", target)) return;
        Constant::BalltargetLocation = target;
        auto fss = message.find("FSS");
        // Unlike the other fields, a missing or non-boolean "FSS" simply counts as false and the
        // reading goes on.
        Constant::first_serve_success =
            fss != message.end() && fss->is_boolean() && fss->get<bool>();
    }
    if (message.contains("up")) ApplyStartPositions(reader);
}
