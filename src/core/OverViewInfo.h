#pragma once
// A player's statistics as the server sends them (texts).

#include <string>

struct OverViewInfo {
    std::string WinProb;     // winning probability
    std::string Totalmatch;  // matches played
    std::string Totalwin;    // matches won
};
