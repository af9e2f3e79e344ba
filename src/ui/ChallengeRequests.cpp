/*
 * Builds matchmaking and challenge messages without sending them: each function passes a message
 * name and its fields to ServerRequests::Envelope and returns the result to the caller. Numeric
 * set counts and stakes are turned into text here, while values that are already text go in
 * unchanged.
 */
#include "ui/ChallengeRequests.h"

#include <string>

#include "ui/ServerRequests.h"

namespace requests {

namespace {
// Copies the view into an owned string, so the JSON value does not depend on the caller's buffer.
engine::Json Text(std::string_view value) {
    return std::string(value);
}
}  // namespace

engine::Json PR(int sets, float bet) {
    // The speed is read while the message is built, not when it is sent.
    return ServerRequests::Envelope("PR", {{"speed", ServerRequests::Speed()},
                                           {"type", std::to_string(sets)},
                                           {"coins", ServerRequests::StakeText(bet)}});
}

engine::Json HSFC() {
    return ServerRequests::Envelope("HSFC");
}

engine::Json FR(std::string_view friendId, int sets, float bet) {
    return ServerRequests::Envelope("FR", {{"rUserId", Text(friendId)},
                                           {"speed", ServerRequests::Speed()},
                                           {"type", std::to_string(sets)},
                                           {"coins", ServerRequests::StakeText(bet)}});
}

// Carries the same four fields as FR; the message name is what tells them apart.
engine::Json FPR(std::string_view opponentId, int sets, float bet) {
    return ServerRequests::Envelope("FPR", {{"rUserId", Text(opponentId)},
                                            {"type", std::to_string(sets)},
                                            {"coins", ServerRequests::StakeText(bet)},
                                            {"speed", ServerRequests::Speed()}});
}

// Reuses the challenge's own texts instead of parsing and rewriting them, so the stake goes back
// exactly as stored.
engine::Json AFPR(const HTHRequestInfo& challenge) {
    return ServerRequests::Envelope("AFPR", {{"rUserId", challenge.ID},
                                             {"speed", ServerRequests::Speed()},
                                             {"type", challenge.Set},
                                             {"coins", challenge.bet_coin}});
}

engine::Json CFPR(std::string_view challengerId, std::string_view sets) {
    return ServerRequests::Envelope("CFPR",
                                    {{"rUserId", Text(challengerId)}, {"type", Text(sets)}});
}

// The argument count picks the overload, so dropping `sets` at a call also drops "type" from the
// message.
engine::Json CFPR(std::string_view challengerId) {
    return ServerRequests::Envelope("CFPR", {{"rUserId", Text(challengerId)}});
}

engine::Json MESSAGE(std::string_view userId) {
    return ServerRequests::Envelope("MESSAGE", {{"rUserId", Text(userId)}});
}

engine::Json BRB(std::string_view userId) {
    return ServerRequests::Envelope("BRB", {{"rUserId", Text(userId)}});
}

}  // namespace requests
