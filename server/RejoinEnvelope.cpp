/*
 * Builds the "RLRR" message from a RejoinState alone, passing both players through one card
 * builder so their fields cannot drift apart.
 */
#include "server/RejoinEnvelope.h"

#include "protocol/Envelope.h"

namespace server {
namespace {

engine::Json Card(const RejoinCard& card) {
    return {{"id", card.id}, {"un", card.name},      {"pp", card.picture},  {"cc", ""},
            {"wp", "0"},     {"winset", card.games}, {"score", card.points}};
}

}  // namespace

engine::Json RejoinEnvelope(const RejoinState& state) {
    engine::Json data = engine::Json::object();
    data["tournament"] = "false";
    // Sent as text, so 3 games go out as "3", while the cards' "winset" and "score" stay JSON
    // integers.
    data["type"] = std::to_string(state.gamesToPlay);
    data["coins"] = std::to_string(state.stake);
    data["userInfo"] = Card(state.player);
    data["compInfo"] = Card(state.opponent);
    data["tsp"] = state.atToss;
    data["rmf"] = false;
    data["is_robot"] = state.computerPlayer;
    data["rejoin"] = !state.atToss;
    // At the toss any nextServer left in the state is ignored, keeping "service" consistent with
    // "tsp".
    data["service"] = state.atToss ? std::string() : state.nextServer;
    if (!state.atToss) data["nst"] = kRejoinServeCountdown;
    return protocol::MakeEnvelope("RLRR", std::move(data));
}

}  // namespace server
