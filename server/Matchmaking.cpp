/*
 * Pairs players through a list kept in order of arrival, which Enqueue searches from the oldest
 * entry; the ticket it hands out is what TakeIfWaiting later matches.
 */
#include "server/Matchmaking.h"

#include <algorithm>

namespace server {

std::optional<Matchmaking::Pairing> Matchmaking::Enqueue(std::int64_t player, MatchChoice choice,
                                                         std::uint64_t& ticket) {
    // Done before the search, so a player who asks twice is never paired with themselves.
    Remove(player);
    auto waiting = std::find_if(queue_.begin(), queue_.end(),
                                [&](const Entry& e) { return e.choice == choice; });
    if (waiting != queue_.end()) {
        Pairing pairing{waiting->player};
        queue_.erase(waiting);
        // Tickets count from 1, so 0 names no stay.
        ticket = 0;
        return pairing;
    }
    ticket = nextTicket_++;
    queue_.push_back({player, choice, ticket});
    return std::nullopt;
}

bool Matchmaking::Remove(std::int64_t player) {
    return std::erase_if(queue_, [&](const Entry& e) { return e.player == player; }) > 0;
}

std::optional<MatchChoice> Matchmaking::TakeIfWaiting(std::int64_t player, std::uint64_t ticket) {
    auto it = std::find_if(queue_.begin(), queue_.end(), [&](const Entry& e) {
        return e.player == player && e.ticket == ticket;
    });
    if (it == queue_.end()) return std::nullopt;
    MatchChoice choice = it->choice;
    queue_.erase(it);
    return choice;
}

}  // namespace server
