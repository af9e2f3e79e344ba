/*
 * Keeps one sink, one recording switch and one log of envelopes for the whole program, so whoever
 * sets them, such as a test fixture, has to put them back. Send records first, then needs both a
 * sink and a true answer from Connected before it passes the envelope on. A dropped request is not
 * queued here for a later try.
 */
#include "ui/ServerRequests.h"

#include <cmath>
#include <cstdio>

#include "engine/Log.h"

namespace {
ServerRequests::Sink sink;
bool recording = false;
std::vector<engine::Json> sentLog;
}  // namespace

engine::Json ServerRequests::Envelope(std::string_view code, engine::Json data) {
    engine::Json envelope = engine::Json::object();
    envelope["en"] = std::string(code);
    envelope["data"] = std::move(data);
    return envelope;
}

void ServerRequests::Send(const engine::Json& envelope) {
    if (recording) sentLog.push_back(envelope);
    if (!sink || !Connected()) {
        engine::log::Info("request " + engine::json::ReadText(envelope, "en").value_or("?") +
                          " not sent: no connection to the game server");
        return;
    }
    sink(envelope);
}

void ServerRequests::SetSink(Sink newSink) {
    sink = std::move(newSink);
}

bool ServerRequests::Connected() {
    return isConnected && isConnected();
}

int ServerRequests::Speed() {
    return connectionSpeed ? connectionSpeed() : 1;
}

std::string ServerRequests::StakeText(float coins) {
    // Whole coins only: the server refuses anything else, and a float printed
    // with 7 digits would turn 12345678 into 1.234568e+07.
    if (!std::isfinite(coins) || coins < 0.5f || coins > 1e15f) return "0";
    // Halves round away from zero: 2.5 gives "3", and 0.5, the smallest amount accepted, gives
    // "1". The 1e15 limit above keeps the result within the range of long long.
    return std::to_string(std::llround(static_cast<double>(coins)));
}

const std::vector<engine::Json>& ServerRequests::recorded() {
    return sentLog;
}

void ServerRequests::StartRecording() {
    sentLog.clear();
    recording = true;
}

void ServerRequests::StopRecording() {
    recording = false;
    sentLog.clear();
}
