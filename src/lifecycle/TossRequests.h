#pragma once
// The requests of the online toss, as whole message envelopes.

#include <string_view>

#include "engine/Json.h"

namespace requests {

// The toss call: "rUserId" (the opponent), "select" ("head" or "tail"), "type" (sets).
engine::Json TSP(std::string_view opponentId, std::string_view select, int sets);
// The serve-or-pass choice: "rUserId", "type", "select" ("service" or "pass").
engine::Json FINALTABLE(std::string_view opponentId, int sets, std::string_view select);

}  // namespace requests
