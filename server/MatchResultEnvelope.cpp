/*
 * Turns the referee's outcome into the "HTHR" message for one of the two players, so a match needs
 * one call for each receiver. The winner's and the loser's blocks are built first and then placed
 * by who is receiving.
 */
#include "server/MatchResultEnvelope.h"

#include "protocol/Envelope.h"

namespace server {
namespace {

engine::Json Player(const ResultCard& card, int points, int games) {
    return {{"un", card.name},
            {"pp", card.picture},
            {"tp", points},
            {"winset", games},
            {"cc", card.flag}};
}

}  // namespace

std::optional<engine::Json> MatchResultEnvelope(const MatchOutcome& outcome,
                                                std::string_view receiver,
                                                const ResultCard& receiverCard,
                                                const ResultCard& opponentCard,
                                                bool offerBuddyRequest, MatchEndReason reason) {
    if (receiver != outcome.winner && receiver != outcome.loser) return std::nullopt;
    const bool won = receiver == outcome.winner;
    // The cards come by receiver and the numbers by winner, so the card is chosen here to match
    // the numbers beside it.
    engine::Json winner =
        Player(won ? receiverCard : opponentCard, outcome.winnerTotalPoints, outcome.winnerGames);
    engine::Json loser =
        Player(won ? opponentCard : receiverCard, outcome.loserTotalPoints, outcome.loserGames);
    engine::Json data = engine::Json::object();
    data["tournament"] = false;
    data["type"] = won ? "win" : "lose";
    data["dpf"] = true;
    data["status"] = "0";
    // The enum's own numbers go on the wire, as text: Left becomes "2". Renumbering it would
    // change what the screen reads.
    data["reason"] = std::to_string(static_cast<int>(reason));
    data["isBuddy"] = offerBuddyRequest;
    data["userInfo"] = won ? winner : loser;
    data["compInfo"] = won ? loser : winner;
    return protocol::MakeEnvelope("HTHR", std::move(data));
}

}  // namespace server
