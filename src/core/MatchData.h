#pragma once
// Settings of one match, replaced by a fresh record for every new match.

#include <string>

struct MatchData {
    int targetSets = 1;       // games to play: 1, 3 or 5
    float bet_coin = 0;       // stake in coins
    bool isMyService = true;  // the local player serves (the next rally, offline)
    bool isRejoined = false;  // rejoined after a disconnection
    bool isgotRematch = false;
    std::string OppID;
    std::string OppName;
};
