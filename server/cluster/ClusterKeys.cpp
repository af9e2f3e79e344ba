/*
 * Builds the Redis key and channel names by joining a checked prefix, a fixed word and an id. Make
 * does the checking once, and the builders then concatenate without looking at their arguments
 * again. Nothing is inserted after the prefix, so a separator such as the colon in "tt:" must be
 * part of it.
 */
#include "server/cluster/ClusterKeys.h"

#include <random>

namespace cluster {

std::optional<ClusterKeys> ClusterKeys::Make(std::string_view prefix, std::string& error) {
    if (prefix.empty() || prefix.size() > 64) {
        error = "a key prefix has 1 to 64 characters";
        return std::nullopt;
    }
    for (const char c : prefix) {
        // Where char is signed, bytes above 0x7f are negative and fail the first test; where it is
        // unsigned, they fail the second.
        if (c <= ' ' || c > '~') {
            error = "a key prefix is printable text with no space";
            return std::nullopt;
        }
    }
    return ClusterKeys(std::string(prefix));
}

std::string ClusterKeys::Instance(std::string_view instance) const {
    return prefix_ + "instance:" + std::string(instance);
}

std::string ClusterKeys::InstanceChannel(std::string_view instance) const {
    return prefix_ + "to:" + std::string(instance);
}

std::string ClusterKeys::Player(std::int64_t player) const {
    return prefix_ + "player:" + std::to_string(player);
}

std::string ClusterKeys::PlayerMatch(std::int64_t player) const {
    return prefix_ + "playermatch:" + std::to_string(player);
}

// With prefix "tt:", Queue(3, 100) gives "tt:queue:3:100"; the numeric part keeps it distinct from
// "queue:entries" and "queue:tickets".
std::string ClusterKeys::Queue(int games, std::int64_t stake) const {
    return prefix_ + "queue:" + std::to_string(games) + ":" + std::to_string(stake);
}

std::string ClusterKeys::QueueEntries() const {
    return prefix_ + "queue:entries";
}

std::string ClusterKeys::QueueTickets() const {
    return prefix_ + "queue:tickets";
}

std::string ClusterKeys::MatchOwner(std::string_view match) const {
    return prefix_ + "match:" + std::string(match) + ":owner";
}

std::string ClusterKeys::MatchState(std::string_view match) const {
    return prefix_ + "match:" + std::string(match) + ":state";
}

std::string ClusterKeys::Matches() const {
    return prefix_ + "matches";
}

std::string NewInstanceId() {
    std::random_device device;
    std::uniform_int_distribution<std::uint64_t> any;
    const std::uint64_t value = any(device);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string id(16, '0');
    // Takes four bits at a time from the top: i = 0 shifts by 60, i = 15 by 0. Leading zeros stay,
    // so 0x1f ends in "001f" and is still 16 long.
    for (int i = 0; i < 16; ++i) id[i] = kHex[(value >> (60 - 4 * i)) & 0xf];
    return id;
}

}  // namespace cluster
