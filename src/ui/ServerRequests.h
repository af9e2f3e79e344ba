#pragma once
// How the lobby's screens hand a request to the socket session without
// knowing it: a screen builds the message envelope {"en": code, "data": ...}
// and calls Send, which passes it to the sink the app installs (the socket
// session's SendData). Without a sink, or while the sink says the session is
// not connected, the request is logged and dropped, as the session itself
// drops requests made while the connection is down.
//
// Tests install a recording sink and read what the screens sent.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Json.h"

class ServerRequests {
  public:
    using Sink = std::function<void(const engine::Json& envelope)>;

    // {"en": code, "data": data}.
    static engine::Json Envelope(std::string_view code, engine::Json data = engine::Json::object());
    static void Send(const engine::Json& envelope);

    // The app points these at the socket session; unset: nothing is sent and
    // the session counts as not connected.
    static void SetSink(Sink sink);
    static inline std::function<bool()> isConnected;
    // The connection quality reported as "speed" (the connectivity test's
    // value, 1 unless it says otherwise).
    static inline std::function<int()> connectionSpeed;

    static bool Connected();
    static int Speed();

    // A stake as the requests write it: whole coins, no group separators,
    // never in exponent form (100 -> "100", 12345678 -> "12345678"; what is not
    // a number or not above zero -> "0").
    static std::string StakeText(float coins);

    // Every envelope given to Send, sent or not (tests).
    static const std::vector<engine::Json>& recorded();
    static void StartRecording();
    static void StopRecording();
};
