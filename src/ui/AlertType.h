#pragma once
// The kinds of dialog the lobby and the match raise; the numbers are the
// game's own and travel nowhere but are kept stable.

#include <cstdint>
#include <optional>
#include <string_view>

enum class AlertType : std::int32_t {
    Delete = 0,
    Block = 1,
    Reject = 2,
    Rejoin = 3,
    BackToLobby = 4,
    Login = 5,
    PlayReq = 6,
    ChatMsg = 7,
    Busy = 8,
    CanclePlayReq = 9,
    feedback = 10,
    invite = 11,
    MyNWError = 12,
    OppNwError = 13,
    MyNWErrorINTable = 14,
    OppNWErrorINTable = 15,
    report = 16,
    NameValidation = 17,
    MissingPER = 18,
    Purchase = 19,
};

// "Busy", "MyNWError", ... as the type is named.
std::string_view AlertTypeName(AlertType type);
// The type of that number; nullopt outside 0..19.
std::optional<AlertType> AlertTypeFromInt(int value);
