#pragma once
// The in-match messages of an online match, both ways. Outwards it is the
// match's IMatchReporter: strokes, serves, start positions and point reports
// become "FT", "CLR", "LET" and "SLR" envelopes (vectors in their one-decimal
// text form, the common "UID", "OID" and "is_robot" last) handed to
// ServerRequests. Inwards it takes the server's in-match pushes from the
// dispatcher for as long as it lives and hands them to the match:
//   "TIME_START" (top level "UID", "st") - time scale 1, the go-ahead set, the
//                old clock stopped and a new one started for "st" seconds (the
//                opponent's clock when "UID" is not ours); "st" <= 0 starts none;
//   "TIME_STOP", "TIME_OUT" - the clock stops and the go-ahead is cleared;
//   "CLR"      - a relayed stroke or start positions (Ball::ReceiveStroke);
//   "SLRR", "LETR" - the server's decision on the rally, applied only while
//                a point is pending on this phone (once per rally; one for the
//                server's next rally, after its clock, waits for that rally);
//   "FTR"      - nothing (the serve reaches the other phone as its "CLR").
//
// Made with the match scene and destroyed with it; main thread only.

#include <string>

#include "engine/Json.h"
#include "engine/Object.h"
#include "match/MatchHooks.h"

class SocketSenderReceiver : public engine::Object, public IMatchReporter {
  public:
    SocketSenderReceiver();
    ~SocketSenderReceiver() override;
    SocketSenderReceiver(const SocketSenderReceiver&) = delete;
    SocketSenderReceiver& operator=(const SocketSenderReceiver&) = delete;

    // ---- IMatchReporter ---------------------------------------------------------
    void SendServeStart(const std::string& UID, const std::string& OID) override;
    void SendStroke(const StrokeReport& stroke) override;
    void SendStartPositions(engine::Vec3 up, engine::Vec3 op) override;
    void SendLet(const std::string& UID, const std::string& OID) override;
    void SendPoint(const std::string& UID, const std::string& OID, const std::string& text,
                   bool net) override;

    // ---- wire form --------------------------------------------------------------
    // The stroke record: "hit", "vel", "pos", "rps", "spd", "drag", "swing",
    // then "FS" or "CLR" with "target" and "FSS" for a serve or a robot's stroke.
    static engine::Json BroadcastBallHitData(const StrokeReport& stroke);
    // Adds "UID", "OID", "is_robot" to `data` and sends {"en": code, "data": data}.
    static void sent_Data(const std::string& code, const std::string& UID, const std::string& OID,
                          engine::Json data);

    // ---- routing ----------------------------------------------------------------
    // One in-match envelope from the server (any other code is ignored).
    static void socketResponseData(const engine::Json& envelope);
};
