/*
 * Keeps the players held here in step with their expiring keys in Redis. Claim adds a player to
 * `held_` and Release removes it; Heartbeat sends the whole set and drops those another instance
 * has taken. These three keep the mutex through their Redis call: otherwise a Release during a
 * heartbeat could see its deleted key set again from the older list.
 */
#include "server/cluster/Presence.h"

#include "server/cluster/ClusterScript.h"

namespace cluster {
namespace {

// KEYS: player. ARGV: instance. The comparison keeps a late Release from deleting the key of an
// instance that claimed the player since.
constexpr std::string_view kRelease = R"lua(
if redis.call('GET', KEYS[1]) == ARGV[1] then return redis.call('DEL', KEYS[1]) end
return 0
)lua";

// KEYS[1] the instance, KEYS[2..] its players; ARGV: the instance id, the lease.
// A player whose key expired (a late heartbeat) is still here: it is set again.
constexpr std::string_view kHeartbeat = R"lua(
redis.call('SET', KEYS[1], 'alive', 'PX', ARGV[2])
local lost = {}
for i = 2, #KEYS do
  local holder = redis.call('GET', KEYS[i])
  if holder == ARGV[1] then
    redis.call('PEXPIRE', KEYS[i], ARGV[2])
  elseif not holder then
    redis.call('SET', KEYS[i], ARGV[1], 'PX', ARGV[2])
  else
    lost[#lost + 1] = i - 1
  end
end
return lost
)lua";

// Nil means that nobody holds the player and gives "", while nullopt is left for a reply that
// tells nothing.
std::optional<std::string> HolderFrom(const RedisReply& reply) {
    if (reply.IsNil()) return std::string();
    if (reply.kind != RedisReply::Kind::Text) return std::nullopt;
    return reply.text;
}

}  // namespace

std::optional<std::string> Presence::Claim(std::int64_t player) {
    std::lock_guard lock(mutex_);
    // Held here even when Redis did not answer: the next heartbeat sets the key.
    held_.insert(player);
    // SET overwrites whoever held the player, so the latest claim wins; its GET option returns the
    // value from before.
    return HolderFrom(
        link_.Command({"SET", keys_.Player(player), instance_, "PX", LeaseText(), "GET"}));
}

std::optional<std::string> Presence::Holder(std::int64_t player) {
    return HolderFrom(link_.Command({"GET", keys_.Player(player)}));
}

bool Presence::Release(std::int64_t player) {
    std::lock_guard lock(mutex_);
    held_.erase(player);
    return RunScript(link_, kRelease, {keys_.Player(player)}, {instance_}).integer == 1;
}

std::vector<std::int64_t> Presence::Heartbeat() {
    std::lock_guard lock(mutex_);
    // The order of this copy matters: the script answers with positions in it, counted from 1.
    // KEYS[3] is reported as 2, which is players[1].
    std::vector<std::int64_t> players(held_.begin(), held_.end());
    std::vector<std::string> keys = {keys_.Instance(instance_)};
    for (const std::int64_t player : players) keys.push_back(keys_.Player(player));
    const RedisReply reply = RunScript(link_, kHeartbeat, keys, {instance_, LeaseText()});
    std::vector<std::int64_t> lost;
    // Without an array nothing is known to be lost, so `held_` stays whole for the next heartbeat.
    if (reply.kind != RedisReply::Kind::Array) return lost;
    for (const RedisReply& index : reply.elements) {
        if (index.integer < 1 || index.integer > static_cast<std::int64_t>(players.size()))
            continue;
        const std::int64_t player = players[index.integer - 1];
        held_.erase(player);
        lost.push_back(player);
    }
    return lost;
}

bool Presence::InstanceAlive(std::string_view instance) {
    return link_.Command({"EXISTS", keys_.Instance(instance)}).integer == 1;
}

}  // namespace cluster
