/*
 * Builds the "config" message from the settings, the picture address and one view of the
 * maintenance state, and changes none of them.
 */
#include "server/GameConfig.h"

#include "protocol/Envelope.h"

namespace server {

engine::Json ConfigEnvelope(const ServerSettings& s, const std::string& picturesAddress,
                            const Maintenance::View& maintenance) {
    // The mode is sent as the text "true" or "false", not as a JSON boolean. In any phase but
    // Announced the start value is sent as 0, whatever the view holds.
    bool announced = maintenance.phase == Maintenance::Phase::Announced;
    engine::Json data = {
        {"MAINTAINANCE_MODE", announced ? "true" : "false"},
        {"MAINTAINANCE_DATA", {{"StartAfter", announced ? maintenance.startAfter : 0}}},
        {"S3_URL", picturesAddress},
        {"COINS_COLLECTTIMER", s.freeCoinMinutes},
        {"TIME_INTERVAL_COINS", s.freeCoinCoins},
        {"COINS_COLLECTCOUNT", s.freeCoinMost},
        {"REF_COINS", s.referralCoins},
        {"RATEME_ANDROID", s.rateMeAndroid},
        {"RATEME_IOS", s.rateMeIos},
        {"MOREAPP_ANDROID", s.moreAppsAndroid},
        {"MOREAPP_IOS", s.moreAppsIos},
        {"DAILY_BONUS_RACKET", s.dailyBonusRackets},
        {"Robot_speed", s.robotSpeed},
        {"TOURNAMENT_PLAY", s.tournamentPlay},
        {"ONE_RACKTE_COST", s.racketPrice},
        {"ADD_POSSIBILITY", s.adPossibility},
    };
    return protocol::MakeEnvelope("config", std::move(data));
}

}  // namespace server
