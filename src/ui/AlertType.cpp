/*
 * Maps alert numbers to enum values and names by indexing one table, whose length sets the range
 * that both functions accept.
 */
#include "ui/AlertType.h"

#include <array>

namespace {
// The position is the enum value, for example entry 8 is "Busy", so the order must follow
// AlertType.
constexpr std::array<std::string_view, 20> kNames = {
    "Delete",      "Block",          "Reject",           "Rejoin",
    "BackToLobby", "Login",          "PlayReq",          "ChatMsg",
    "Busy",        "CanclePlayReq",  "feedback",         "invite",
    "MyNWError",   "OppNwError",     "MyNWErrorINTable", "OppNWErrorINTable",
    "report",      "NameValidation", "MissingPER",       "Purchase",
};
}  // namespace

std::string_view AlertTypeName(AlertType type) {
    // A negative value becomes a huge index and fails the same bound check.
    auto i = static_cast<std::size_t>(type);
    return i < kNames.size() ? kNames[i] : std::string_view("?");
}

std::optional<AlertType> AlertTypeFromInt(int value) {
    if (value < 0 || value >= static_cast<int>(kNames.size())) return std::nullopt;
    return static_cast<AlertType>(value);
}
