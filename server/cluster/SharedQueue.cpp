#include "server/cluster/SharedQueue.h"

#include <charconv>

#include "server/cluster/ClusterScript.h"

namespace cluster {
namespace {

// An entry is "games stake instance ticket"; the queue of a choice is
// "<prefix>queue:<games>:<stake>", the liveness of an instance
// "<prefix>instance:<id>" (ClusterKeys).
constexpr std::string_view kParse = R"lua(
local function parse(entry)
  return string.match(entry, '^(%S+) (%S+) (%S+) (%S+)$')
end
)lua";

// KEYS: entries, the choice's queue, tickets. ARGV: prefix, player, games, stake, instance.
// Answers {opponent, instance, ticket} when paired, {ticket} when now waiting.
constexpr std::string_view kEnqueue = R"lua(
local prefix, player, games, stake, me = ARGV[1], ARGV[2], ARGV[3], ARGV[4], ARGV[5]
local old = redis.call('HGET', KEYS[1], player)
if old then
  local g, s = parse(old)
  redis.call('ZREM', prefix .. 'queue:' .. g .. ':' .. s, player)
  redis.call('HDEL', KEYS[1], player)
end
for _, other in ipairs(redis.call('ZRANGE', KEYS[2], 0, -1)) do
  -- Each member met is paired now, or was left behind by a dead instance or by
  -- a choice since changed: none stays in this queue.
  redis.call('ZREM', KEYS[2], other)
  local entry = redis.call('HGET', KEYS[1], other)
  if entry then
    local g, s, instance, ticket = parse(entry)
    if g == games and s == stake then
      redis.call('HDEL', KEYS[1], other)
      if redis.call('EXISTS', prefix .. 'instance:' .. instance) == 1 then
        return {other, instance, ticket}
      end
    end
  end
end
local ticket = redis.call('INCR', KEYS[3])
redis.call('ZADD', KEYS[2], ticket, player)
redis.call('HSET', KEYS[1], player, games .. ' ' .. stake .. ' ' .. me .. ' ' .. ticket)
return {ticket}
)lua";

// KEYS: entries. ARGV: prefix, player, ticket ("" for any). Answers the entry taken, or nil.
constexpr std::string_view kTake = R"lua(
local entry = redis.call('HGET', KEYS[1], ARGV[2])
if not entry then return false end
local g, s, instance, ticket = parse(entry)
if ARGV[3] ~= '' and ticket ~= ARGV[3] then return false end
redis.call('ZREM', ARGV[1] .. 'queue:' .. g .. ':' .. s, ARGV[2])
redis.call('HDEL', KEYS[1], ARGV[2])
return entry
)lua";

template <typename Number>
bool ParseNumber(std::string_view text, Number& value) {
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
    return failure == std::errc() && end == text.data() + text.size();
}

}  // namespace

SharedQueue::Joined SharedQueue::Enqueue(std::int64_t player, QueueChoice choice) {
    static const std::string script = std::string(kParse) + std::string(kEnqueue);
    const RedisReply reply = RunScript(
        link_, script,
        {keys_.QueueEntries(), keys_.Queue(choice.games, choice.stake), keys_.QueueTickets()},
        {keys_.prefix(), std::to_string(player), std::to_string(choice.games),
         std::to_string(choice.stake), instance_});
    Joined joined;
    if (reply.kind != RedisReply::Kind::Array) return joined;
    const auto& parts = reply.elements;
    if (parts.size() == 1 && parts[0].kind == RedisReply::Kind::Integer) {
        joined.answered = true;
        joined.ticket = static_cast<std::uint64_t>(parts[0].integer);
    } else if (parts.size() == 3) {
        Waiter waiter;
        waiter.instance = parts[1].text;
        if (ParseNumber(parts[0].text, waiter.player) &&
            ParseNumber(parts[2].text, waiter.ticket)) {
            joined.answered = true;
            joined.opponent = std::move(waiter);
        }
    }
    return joined;
}

std::optional<QueueChoice> SharedQueue::Take(std::int64_t player, std::string ticket) {
    static const std::string script = std::string(kParse) + std::string(kTake);
    const RedisReply reply = RunScript(link_, script, {keys_.QueueEntries()},
                                       {keys_.prefix(), std::to_string(player), std::move(ticket)});
    if (reply.kind != RedisReply::Kind::Text) return std::nullopt;
    const std::string_view entry = reply.text;
    const size_t first = entry.find(' ');
    const size_t second = entry.find(' ', first + 1);
    QueueChoice choice;
    if (first == std::string_view::npos || second == std::string_view::npos ||
        !ParseNumber(entry.substr(0, first), choice.games) ||
        !ParseNumber(entry.substr(first + 1, second - first - 1), choice.stake))
        return std::nullopt;
    return choice;
}

bool SharedQueue::Remove(std::int64_t player) {
    return Take(player, "").has_value();
}

std::optional<QueueChoice> SharedQueue::TakeIfWaiting(std::int64_t player, std::uint64_t ticket) {
    return Take(player, std::to_string(ticket));
}

}  // namespace cluster
