/*
 * Leases matches through Redis, with the steps that test a lease before writing done in Lua
 * scripts, which Redis runs without other commands in between. Three keys work together: the owner
 * key that expires, the saved state, and the set of known matches. Claim writes the owner key and
 * the set, and SaveState the state. When an owner key expires the set entry stays, which is how
 * Orphans finds the match. A successor calls Claim first and LoadState after it, so that the
 * former owner can no longer save a newer state behind its back.
 */
#include "server/cluster/MatchOwnership.h"

#include "server/cluster/ClusterScript.h"

namespace cluster {
namespace {

// KEYS: owner, matches. ARGV: instance, lease, match.
constexpr std::string_view kClaim = R"lua(
local owner = redis.call('GET', KEYS[1])
if owner and owner ~= ARGV[1] then return 0 end
redis.call('SET', KEYS[1], ARGV[1], 'PX', ARGV[2])
redis.call('SADD', KEYS[2], ARGV[3])
return 1
)lua";

// KEYS: owner. ARGV: instance, lease.
constexpr std::string_view kRenew = R"lua(
if redis.call('GET', KEYS[1]) ~= ARGV[1] then return 0 end
redis.call('PEXPIRE', KEYS[1], ARGV[2])
return 1
)lua";

// KEYS: owner, state. ARGV: instance, state, its lifetime.
constexpr std::string_view kSave = R"lua(
if redis.call('GET', KEYS[1]) ~= ARGV[1] then return 0 end
redis.call('SET', KEYS[2], ARGV[2], 'PX', ARGV[3])
return 1
)lua";

// KEYS: owner, state, matches. ARGV: instance, match.
constexpr std::string_view kFinish = R"lua(
if redis.call('GET', KEYS[1]) ~= ARGV[1] then return 0 end
redis.call('DEL', KEYS[1], KEYS[2])
redis.call('SREM', KEYS[3], ARGV[2])
return 1
)lua";

// KEYS: matches. ARGV: prefix. A match with neither owner nor state is forgotten.
constexpr std::string_view kOrphans = R"lua(
local orphans = {}
for _, match in ipairs(redis.call('SMEMBERS', KEYS[1])) do
  local key = ARGV[1] .. 'match:' .. match
  if redis.call('EXISTS', key .. ':owner') == 0 then
    if redis.call('EXISTS', key .. ':state') == 1 then
      orphans[#orphans + 1] = match
    else
      redis.call('SREM', KEYS[1], match)
    end
  end
end
return orphans
)lua";

}  // namespace

// The set entry is written along with the owner key, because Orphans looks at nothing but the set.
// An empty match is refused before any key is built from it.
bool MatchOwnership::Claim(std::string_view match) {
    if (match.empty()) return false;
    return RunScript(link_, kClaim, {keys_.MatchOwner(match), keys_.Matches()},
                     {instance_, Millis(options_.lease), std::string(match)})
               .integer == 1;
}

// Once the lease has expired GET yields false in Lua, which differs from the instance id, so a
// lapsed lease is not revived here: that takes a Claim.
bool MatchOwnership::Renew(std::string_view match) {
    return RunScript(link_, kRenew, {keys_.MatchOwner(match)}, {instance_, Millis(options_.lease)})
               .integer == 1;
}

std::string MatchOwnership::Owner(std::string_view match) {
    RedisReply reply = link_.Command({"GET", keys_.MatchOwner(match)});
    return reply.kind == RedisReply::Kind::Text ? std::move(reply.text) : std::string();
}

// Each save restarts the state's lifetime, an hour by default, but leaves the lease as it was:
// saving does not replace Renew.
bool MatchOwnership::SaveState(std::string_view match, std::string_view state) {
    return RunScript(link_, kSave, {keys_.MatchOwner(match), keys_.MatchState(match)},
                     {instance_, std::string(state), Millis(options_.stateLifetime)})
               .integer == 1;
}

std::optional<std::string> MatchOwnership::LoadState(std::string_view match) {
    RedisReply reply = link_.Command({"GET", keys_.MatchState(match)});
    if (reply.kind != RedisReply::Kind::Text) return std::nullopt;
    return std::move(reply.text);
}

bool MatchOwnership::Finish(std::string_view match) {
    return RunScript(link_, kFinish,
                     {keys_.MatchOwner(match), keys_.MatchState(match), keys_.Matches()},
                     {instance_, std::string(match)})
               .integer == 1;
}

// The list may be out of date once it arrives, and several instances may get the same one: Claim
// decides who takes a match. One whose owner vanished before its first SaveState is dropped from
// the set instead of listed.
std::vector<std::string> MatchOwnership::Orphans() {
    const RedisReply reply = RunScript(link_, kOrphans, {keys_.Matches()}, {keys_.prefix()});
    std::vector<std::string> orphans;
    for (const RedisReply& match : reply.elements) orphans.push_back(match.text);
    return orphans;
}

}  // namespace cluster
