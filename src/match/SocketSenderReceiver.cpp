/*
 * Carries match events to the server as coded envelopes and hands the server's in-match pushes to
 * the match. The Send methods build a payload and pass it through sent_Data, which adds the common
 * fields. Incoming codes are registered in the constructor and end in socketResponseData, which
 * picks the handler by code. The class keeps no state of its own: the clock and the rally live in
 * Constant and PlayingScript.
 */
#include "match/SocketSenderReceiver.h"

#include <cmath>

#include "core/GS.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "match/Ball.h"
#include "match/Constant.h"
#include "match/PlayingScript.h"
#include "net/SocketEventReceiver.h"
#include "ui/ServerRequests.h"

namespace {

using engine::Json;

std::string LocalId() {
    return GS::Inst ? GS::Inst->gameInfo.Userid : std::string();
}

std::string Text(engine::Vec3 v) {
    return engine::json::FormatVec3(v);
}

// The codes taken from the dispatcher while the match scene lives.
constexpr const char* kRoutedCodes[] = {"TIME_START", "TIME_STOP", "TIME_OUT", "CLR",
                                        "SLRR",       "LETR",      "FTR"};

void TimeStart(const Json& envelope) {
    engine::Time::setTimeScale(1);
    // Set before the fields are read, so an envelope lacking "UID" or "st" still lets the rally go
    // ahead; SwipeDetection arms an online serve only while this is true.
    Constant::time_start_stop = true;
    PlayingScript* ps = PlayingScript::Inst;
    if (ps) {
        // Stopped before "st" is checked, so a refused length leaves no old clock running.
        ps->StopTimer();
        ps->OnRallyClock();
    }
    engine::json::FieldReader r(envelope, "TIME_START");
    std::string uid;
    float seconds = 0;
    if (!r.Get("UID", uid) || !r.Get("st", seconds)) return;
    // A clock of no length (or none at all) is not started: the rally still goes ahead.
    if (!std::isfinite(seconds) || seconds <= 0) {
        engine::log::Warning("TIME_START: \"st\" is not a positive number of seconds; no clock");
        return;
    }
    if (ps) ps->StartTimerFillImg(seconds, uid != LocalId());
}

void TimeStop() {
    if (PlayingScript::Inst) PlayingScript::Inst->StopTimer();
    Constant::time_start_stop = false;
}

}  // namespace

SocketSenderReceiver::SocketSenderReceiver() {
    MatchHooks::reporter = this;
    for (const char* code : kRoutedCodes)
        SocketEventReceiver::On(code, *this, [](const Json& e) { socketResponseData(e); });
}

SocketSenderReceiver::~SocketSenderReceiver() {
    // A newer instance may have taken the hook already; clearing it unconditionally would cut that
    // one off.
    if (MatchHooks::reporter == this) MatchHooks::reporter = nullptr;
}

// ---- reports ------------------------------------------------------------------------

Json SocketSenderReceiver::BroadcastBallHitData(const StrokeReport& stroke) {
    Json data = Json::object();
    data["hit"] = stroke.hit;
    data["vel"] = Text(stroke.vel);
    data["pos"] = Text(stroke.pos);
    data["rps"] = Text(stroke.rps);
    // JSON has no number for NaN or infinity, so such a value goes out as 0.
    data["spd"] = std::isfinite(stroke.spd) ? stroke.spd : 0.f;
    data["drag"] = std::isfinite(stroke.drag) ? stroke.drag : 0.f;
    data["swing"] = stroke.swing;
    switch (stroke.kind) {
        case StrokeReport::Kind::Plain:
            break;
        case StrokeReport::Kind::Serve:
            data["FS"] = true;
            data["target"] = Text(stroke.target);
            data["FSS"] = stroke.FSS;
            break;
        case StrokeReport::Kind::RobotReturn:
            data["CLR"] = true;
            data["target"] = Text(stroke.target);
            data["FSS"] = stroke.FSS;
            break;
    }
    return data;
}

void SocketSenderReceiver::sent_Data(const std::string& code, const std::string& UID,
                                     const std::string& OID, Json data) {
    // A payload that is not an object is dropped for an empty one, as the named fields below need
    // an object to go into.
    if (!data.is_object()) data = Json::object();
    // Written last, so these win over same-named keys already in the payload.
    data["UID"] = UID;
    data["OID"] = OID;
    // True only when both flags hold: is_Robot alone, outside a live match, is sent as false.
    data["is_robot"] = Constant::is_Robot && Constant::_isLive;
    ServerRequests::Send(ServerRequests::Envelope(code, std::move(data)));
}

void SocketSenderReceiver::SendServeStart(const std::string& UID, const std::string& OID) {
    sent_Data("FT", UID, OID, Json{{"FT", true}});
}

void SocketSenderReceiver::SendStroke(const StrokeReport& stroke) {
    sent_Data("CLR", stroke.UID, stroke.OID, BroadcastBallHitData(stroke));
}

// Shares the code "CLR" with strokes, but the payload has "up" and "op" in place of "hit" and the
// other stroke fields.
void SocketSenderReceiver::SendStartPositions(engine::Vec3 up, engine::Vec3 op) {
    const GS* gs = GS::Inst;
    Json data = Json::object();
    data["up"] = Text(up);
    data["op"] = Text(op);
    sent_Data("CLR", gs ? gs->gameInfo.Userid : "", gs ? gs->gameInfo.Oppid : "", std::move(data));
}

void SocketSenderReceiver::SendLet(const std::string& UID, const std::string& OID) {
    sent_Data("LET", UID, OID, Json::object());
}

void SocketSenderReceiver::SendPoint(const std::string& UID, const std::string& OID,
                                     const std::string& text, bool net) {
    sent_Data("SLR", UID, OID, Json{{"data1", {{"text", text}, {"net", net}}}});
}

// ---- the server's pushes ---------------------------------------------------------------

void SocketSenderReceiver::socketResponseData(const Json& envelope) {
    const std::string code = engine::json::ReadText(envelope, "en").value_or("");
    PlayingScript* ps = PlayingScript::Inst;
    if (code == "TIME_START") {
        TimeStart(envelope);
    } else if (code == "TIME_STOP" || code == "TIME_OUT") {
        TimeStop();
    } else if (code == "CLR") {
        Ball::ReceiveStroke(envelope);
    } else if (code == "SLRR") {
        // Without a PlayingScript the decision is dropped, not kept for later.
        if (ps) ps->SLR_Response(envelope);
    } else if (code == "LETR") {
        if (ps) ps->LET_Response();
    }
    // "FTR" and anything else: nothing to do.
}
