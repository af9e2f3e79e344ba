#pragma once
// The queue of players looking for a random opponent: a player waits with
// their choice (games to play, stake) and is paired with the first player who
// asks for the same choice, never across different games or stakes. Each stay
// in the queue has a ticket, so that the computer player, who comes after a
// wait, comes only for the stay it was called for.
//
// Not thread-safe: MatchServices guards it.

#include <compare>
#include <cstdint>
#include <list>
#include <optional>

namespace server {

struct MatchChoice {
    int games = 1;           // 1, 3 or 5
    std::int64_t stake = 0;  // coins each player puts on the match
    auto operator<=>(const MatchChoice&) const = default;
};

class Matchmaking {
  public:
    struct Pairing {
        std::int64_t opponent = 0;  // the player who waited
    };
    // The opponent who waited with the same choice (taken out of the queue),
    // or nullopt: the player now waits, with `ticket` set to this stay's.
    // A player already waiting is first taken out (a new choice replaces the old).
    std::optional<Pairing> Enqueue(std::int64_t player, MatchChoice choice, std::uint64_t& ticket);
    // False when the player was not waiting.
    bool Remove(std::int64_t player);
    // The choice of `player` when still waiting on `ticket`, taken out of the queue.
    std::optional<MatchChoice> TakeIfWaiting(std::int64_t player, std::uint64_t ticket);
    size_t Waiting() const { return queue_.size(); }

  private:
    struct Entry {
        std::int64_t player;
        MatchChoice choice;
        std::uint64_t ticket;
    };
    std::list<Entry> queue_;  // oldest first
    std::uint64_t nextTicket_ = 1;
};

}  // namespace server
