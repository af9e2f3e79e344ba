#pragma once
// The "config" message: the values the clients take from the game server
// (free-coin timer, prices, store and more-games addresses, the robot's
// strength, feature switches, a planned maintenance). Every field is present
// and typed as the clients read it, since a client stops at the first field it
// lacks. Pushed when a session joins and again after its login.

#include <cstdint>
#include <string>

#include "engine/Json.h"
#include "server/Maintenance.h"

namespace server {

struct GameConfigValues {
    std::string picturesAddress;  // base address of the pictures ("S3_URL")
    int freeCoinMinutes = 2;      // one free-coin period
    int coinsPerPeriod = 10;
    int mostPeriods = 5;
    int referralCoins = 100;
    std::string rateMeAndroid, rateMeIos, moreAppsAndroid, moreAppsIos;
    int dailyBonusRackets = 1;
    int robotSpeed = 5;
    bool tournamentPlay = false;
    float racketPrice = 500;
    int adPossibility = 0;
};

engine::Json ConfigEnvelope(const GameConfigValues& values, const Maintenance::View& maintenance);

}  // namespace server
