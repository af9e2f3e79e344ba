/*
 * Answers the lobby's requests by combining the settings, the free-coin bank and the maintenance
 * state into envelopes. Register hooks it into the router once, and from then on the router's
 * handlers call the two Send methods. The handlers and delayed tasks capture this object, so it
 * must outlive them, as must the objects it holds by reference.
 */
#include "server/LobbyServices.h"

#include "engine/Log.h"
#include "protocol/Envelope.h"

namespace server {

LobbyServices::LobbyServices(const ServerSettings& settings, Address picturesAddress,
                             FreeCoinBank& bank, Maintenance& maintenance, WallClock wallClock)
    : settings_(settings),
      picturesAddress_(std::move(picturesAddress)),
      bank_(bank),
      maintenance_(maintenance),
      wallClock_(std::move(wallClock)) {}

void LobbyServices::SendConfig(RequestContext& context) const {
    context.Reply(
        ConfigEnvelope(settings_, picturesAddress_(), maintenance_.Now(Maintenance::Clock::now())));
}

// Sends nothing when no player is signed in or the bank has no state for them. Each push plans the
// next one: with 90 seconds to go, the state is sent now and again after 90 s, when it is read
// afresh. At 0 seconds nothing is planned.
void LobbyServices::SendFreeCoins(RequestContext& context) const {
    std::optional<std::int64_t> player = context.PlayerId();
    if (!player) return;
    std::optional<FreeCoinState> state = bank_.State(*player, wallClock_());
    if (!state) return;
    engine::Json answer = protocol::MakeEnvelope("BCTR");
    answer["coinsCount"] = state->waiting;
    answer["timer"] = state->secondsToNext;
    context.Reply(answer);
    // The next batch is told when it is due, whether or not the client asks.
    if (state->secondsToNext > 0)
        context.After("free coins", std::chrono::seconds(state->secondsToNext),
                      [this](RequestContext& later) { SendFreeCoins(later); });
}

void LobbyServices::Register(RequestRouter& router) {
    router.OnJoin([this](RequestContext& context) {
        SendConfig(context);
        // The notice is null in normal operation, and then only the config is sent.
        engine::Json notice = maintenance_.NoticeFor(Maintenance::Clock::now());
        if (!notice.is_null()) context.Reply(notice);
    });
    router.OnLogin([this](RequestContext& context) {
        SendConfig(context);
        SendFreeCoins(context);
    });
    router.Register(
        "BCT", [this](RequestContext& context, const engine::Json&) { SendFreeCoins(context); });
    router.Register("CB", [this](RequestContext& context, const engine::Json&) {
        std::int64_t player = *context.PlayerId();
        // The bank pays before anything is sent, so both answers below carry the balance it
        // returned, and the state sent last already reflects the collection.
        std::optional<FreeCoinsCollected> paid = bank_.Collect(player, wallClock_());
        if (!paid) {
            context.Reply(RequestRouter::ErrorEnvelope("CB", "server error"));
            return;
        }
        engine::log::Info("session " + context.SessionId() + ": player " + std::to_string(player) +
                          " collected " + std::to_string(paid->coins) + " free coins");
        engine::Json collected = protocol::MakeEnvelope("CBR");
        collected["userId"] = std::to_string(player);
        collected["coinsCount"] = paid->balance;
        context.Reply(collected);
        context.Reply(protocol::MakeEnvelope("update_coins", {{"coins", paid->balance}}));
        SendFreeCoins(context);
    });
    router.Register("BCTP", [](RequestContext&, const engine::Json&) {});
    // A returned text refuses the request and nullopt lets it pass. Only the three login codes are
    // held back, so other requests still pass during a maintenance.
    router.SetGate([this](std::string_view code) -> std::optional<std::string> {
        bool login = code == "RLR" || code == "GuestSignup" || code == "FBSignup";
        if (login && maintenance_.running(Maintenance::Clock::now())) return "maintenance";
        return std::nullopt;
    });
}

}  // namespace server
