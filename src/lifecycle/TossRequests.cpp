/*
 * Builds the two toss messages by handing their fields to ServerRequests::Envelope as text, so a
 * set count of 3 becomes "3"; sending the result is left to the caller.
 */
#include "lifecycle/TossRequests.h"

#include <string>

#include "ui/ServerRequests.h"

namespace requests {

engine::Json TSP(std::string_view opponentId, std::string_view select, int sets) {
    return ServerRequests::Envelope("TSP", {{"rUserId", std::string(opponentId)},
                                            {"select", std::string(select)},
                                            {"type", std::to_string(sets)}});
}

engine::Json FINALTABLE(std::string_view opponentId, int sets, std::string_view select) {
    return ServerRequests::Envelope("FINALTABLE", {{"rUserId", std::string(opponentId)},
                                                   {"type", std::to_string(sets)},
                                                   {"select", std::string(select)}});
}

}  // namespace requests
