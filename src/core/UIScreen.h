#pragma once
// The lobby screens, for returning to the one a profile or customisation
// screen was opened from.

#include <cstdint>

enum class UIScreen : std::int32_t {
    None = 0,
    Dashboard = 1,
    Inbox = 2,
    Notific = 3,
    Store = 4,
    Profile = 5,
    Avatar = 6,
    PlayerCust = 7,
    BetCoins = 8,
    Buddies = 9,
    Leaderboard = 10,
    setting = 11,
    Help = 12,
    FeedBack = 13,
    Chat = 14,
    AdminChat = 15,
    Challenge = 16,
    FreeCoins = 17,
    InviteFriends = 18,
    NotEnoughCoins = 19,
    Quests = 20,
};
