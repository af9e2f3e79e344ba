#pragma once
// Names carried by the screen event's OpenScreen, compared exactly with each
// lobby screen's object name. "None" hides every screen.

#include <string_view>

namespace screen {
inline constexpr std::string_view None = "None";
inline constexpr std::string_view DashBoard = "DashBoard";
inline constexpr std::string_view TossSelection = "TossSelection";
inline constexpr std::string_view SelectCoin = "SelectCoin";
inline constexpr std::string_view TournamentScreen = "TournamentScreen";
inline constexpr std::string_view Store = "Store";
inline constexpr std::string_view Inbox = "Inbox";
inline constexpr std::string_view Notification = "Notification";
inline constexpr std::string_view Buddies = "Buddies";
inline constexpr std::string_view Leaderboard = "Leaderboard";
inline constexpr std::string_view Setting = "Setting";
inline constexpr std::string_view FeedBack = "FeedBack";
inline constexpr std::string_view NotEnough = "NotEnough";
inline constexpr std::string_view Maintenance = "Maintenance";
inline constexpr std::string_view RejoinAlert = "RejoinAlert";
}  // namespace screen
