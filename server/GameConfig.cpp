#include "server/GameConfig.h"

#include "protocol/Envelope.h"

namespace server {

engine::Json ConfigEnvelope(const GameConfigValues& v, const Maintenance::View& maintenance) {
    bool announced = maintenance.phase == Maintenance::Phase::Announced;
    engine::Json data = {
        {"MAINTAINANCE_MODE", announced ? "true" : "false"},
        {"MAINTAINANCE_DATA", {{"StartAfter", announced ? maintenance.startAfter : 0}}},
        {"S3_URL", v.picturesAddress},
        {"COINS_COLLECTTIMER", v.freeCoinMinutes},
        {"TIME_INTERVAL_COINS", v.coinsPerPeriod},
        {"COINS_COLLECTCOUNT", v.mostPeriods},
        {"REF_COINS", v.referralCoins},
        {"RATEME_ANDROID", v.rateMeAndroid},
        {"RATEME_IOS", v.rateMeIos},
        {"MOREAPP_ANDROID", v.moreAppsAndroid},
        {"MOREAPP_IOS", v.moreAppsIos},
        {"DAILY_BONUS_RACKET", v.dailyBonusRackets},
        {"Robot_speed", v.robotSpeed},
        {"TOURNAMENT_PLAY", v.tournamentPlay},
        {"ONE_RACKTE_COST", v.racketPrice},
        {"ADD_POSSIBILITY", v.adPossibility},
    };
    return protocol::MakeEnvelope("config", std::move(data));
}

}  // namespace server
