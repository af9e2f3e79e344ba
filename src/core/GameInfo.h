#pragma once
// Summary of the current or last match: ids, names, pictures, points, games
// and stake. Filled by the toss, the match and the result.

#include <string>

#include "core/GameMode.h"
#include "core/offlineWindata.h"

struct GameInfo {
    std::string Userid;
    std::string UserPPUrl;
    std::string Username;
    int UserFinalPoint = 0;  // games won by the local player
    int UserScore = 0;       // points of the local player in the current game
    std::string Oppid;
    std::string OppPPUrl;
    std::string Oppname;
    int OppFinalPoint = 0;
    int OppScore = 0;
    int Gameset = 1;  // games to play
    float GameCoin = 0;
    bool isMyService = false;  // the local player served first
    GameMode mode = GameMode::Offline;
    offlineWindata _userofflinedata;
    offlineWindata _oppofflinedata;
};
