/*
 * Carries envelopes between instances over Redis pub/sub. Send frames the player and envelope as
 * one text and publishes it through the link; on the receiving side, the handler installed by
 * Start unframes it and calls the delivery callback. SendToPlayer first asks Presence which
 * instance to address.
 */
#include "server/cluster/InstanceBus.h"

#include <charconv>

#include "engine/Log.h"

namespace cluster {

std::string InstanceBus::Frame(std::int64_t player, std::string_view envelope) {
    std::string payload = std::to_string(player);
    payload += ' ';
    payload += envelope;
    return payload;
}

bool InstanceBus::Unframe(std::string_view payload, std::int64_t& player, std::string& envelope) {
    const size_t space = payload.find(' ');
    // Only the first space separates, so the envelope may contain more; a leading space means
    // there is no number.
    if (space == std::string_view::npos || space == 0) return false;
    const char* end = payload.data() + space;
    const auto [stop, failure] = std::from_chars(payload.data(), end, player);
    // The number must fill everything before the space: "42 hi" gives 42, while "4x2 hi" stops at
    // the x and is refused. By then player may already hold 4, so callers use it only on true.
    if (failure != std::errc() || stop != end) return false;
    envelope.assign(payload.substr(space + 1));
    return true;
}

bool InstanceBus::Start(std::string_view address, Delivery delivery,
                        std::function<void()> subscribed, std::string& error) {
    // Calling an empty std::function throws, so it is refused here and not at the first message.
    if (!delivery) {
        error = "the instance bus needs a delivery callback";
        return false;
    }
    RedisSubscriber::Handlers handlers;
    handlers.message = [delivery = std::move(delivery)](const std::string&,
                                                        const std::string& payload) {
        std::int64_t player = 0;
        std::string envelope;
        if (!Unframe(payload, player, envelope)) {
            // The size only: the text may carry a secret.
            engine::log::Warning("instance bus: a message of " + std::to_string(payload.size()) +
                                 " bytes that names no player was dropped");
            return;
        }
        delivery(player, envelope);
    };
    handlers.subscribed = std::move(subscribed);
    return subscriber_.Start(address, {keys_.InstanceChannel(instance_)}, std::move(handlers),
                             error);
}

bool InstanceBus::Send(std::string_view instance, std::int64_t player, std::string_view envelope) {
    const RedisReply reply =
        link_.Command({"PUBLISH", keys_.InstanceChannel(instance), Frame(player, envelope)});
    // PUBLISH answers with the number of subscribers reached; zero or any other kind of reply
    // counts as not delivered.
    return reply.kind == RedisReply::Kind::Integer && reply.integer > 0;
}

bool InstanceBus::SendToPlayer(Presence& presence, std::int64_t player, std::string_view envelope) {
    const std::optional<std::string> holder = presence.Holder(player);
    if (!holder || holder->empty()) return false;
    return Send(*holder, player, envelope);
}

}  // namespace cluster
