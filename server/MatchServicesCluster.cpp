// MatchServices across instances joined by Redis: where a player's match is
// refereed, requests carried to it, the leases of the matches refereed here, and
// the take-over of the matches an instance left when it stopped.

#include "engine/Log.h"
#include "server/ClusterNode.h"
#include "server/MatchServices.h"

namespace server {
namespace {

using Json = engine::Json;

}  // namespace

// The beat callback holds this object by plain pointer, so the node must not beat once these
// services are gone. With a null node the cluster members stay unused, and only callers that
// checked for a node may reach the methods below that use it.
void MatchServices::UseCluster(ClusterNode* node) {
    cluster_ = node;
    if (cluster_) cluster_->OnBeat([this] { Beat(); });
}

// Applied here even when no match is found: going through Route instead could carry the request on
// to yet another instance.
void MatchServices::Arrived(std::int64_t player, const std::string& code, const Json& data) {
    Apply(player, code, data, MatchOf(player));
}

void MatchServices::Moved(std::int64_t player, const std::string& match, const std::string& owner) {
    if (match.empty() || owner.empty()) return;
    std::lock_guard lock(mutex_);
    auto here = matches_.find(player);
    // A player has one current match. If "A" is registered here and word comes of "B", the entry
    // for "A" goes, so requests no longer reach it; word of the same id leaves the entry alone.
    if (here != matches_.end() && here->second->id() != match) matches_.erase(here);
    elsewhere_[player] = Elsewhere{match, owner};
}

std::optional<MatchServices::Elsewhere> MatchServices::ElsewhereOf(std::int64_t player,
                                                                   bool fresh) {
    if (!fresh) {
        std::lock_guard lock(mutex_);
        auto it = elsewhere_.find(player);
        if (it != elsewhere_.end()) return it->second;
    }
    // The cluster is asked without the registry lock, which is taken again only to store the
    // answer.
    std::optional<std::string> id = cluster_->PlayerMatch(player);
    if (!id || id->empty()) return std::nullopt;
    std::string owner = cluster_->ownership().Owner(*id);
    // No owner means nobody to send to, and this instance as owner means the match is not
    // elsewhere. Neither is recorded.
    if (owner.empty() || owner == cluster_->instance()) return std::nullopt;
    Elsewhere found{*id, std::move(owner)};
    std::lock_guard lock(mutex_);
    elsewhere_[player] = found;
    return found;
}

bool MatchServices::Forward(std::int64_t player, const std::string& code, const Json& data) {
    std::optional<Elsewhere> where = ElsewhereOf(player, false);
    if (!where) return false;
    // Example: the remembered referee "a" fails, so the owner is read afresh. If it is now "b",
    // the request goes there; if it is still "a", it is not sent a second time. After a failure
    // the entry is dropped, so the next request asks the cluster again.
    if (cluster_->SendRequest(where->owner, player, code, data)) return true;
    // That referee is gone; another instance may have taken the match over.
    const std::string gone = where->owner;
    where = ElsewhereOf(player, true);
    if (where && where->owner != gone && cluster_->SendRequest(where->owner, player, code, data))
        return true;
    std::lock_guard lock(mutex_);
    elsewhere_.erase(player);
    return false;
}

void MatchServices::Announce(const OnlineMatch& match) {
    if (!cluster_) return;
    for (int seat = 0; seat < 2; ++seat)
        if (!match.seat(seat).robot()) cluster_->TellMoved(match.seat(seat).account, match.id());
}

std::shared_ptr<OnlineMatch> MatchServices::TakeOver(const std::string& id) {
    cluster::MatchOwnership& ownership = cluster_->ownership();
    // Instances may see the same orphan at once; the claim picks one, so it comes before the state
    // is read or a match is built.
    if (!ownership.Claim(id)) return nullptr;
    std::optional<std::string> saved = ownership.LoadState(id);
    const std::optional<Json> blob =
        saved ? engine::json::ParseQuietly(*saved).value : std::optional<Json>();
    std::string why = "no state was saved";
    std::shared_ptr<OnlineMatch> match;
    std::string previous;
    if (blob && blob->is_object() && blob->contains("match")) {
        match = OnlineMatch::Resume(Ports(), (*blob)["match"], why);
        auto owner = blob->find("owner");
        if (owner != blob->end() && owner->is_string()) previous = owner->get<std::string>();
    }
    if (!match) {
        engine::log::Error("cluster: match " + id + " cannot be taken over (" + why + ")");
        // The claim is already held, but no match will exist here to renew or end it, so it is
        // given up at once.
        ownership.Finish(id);
        return nullptr;
    }
    {
        std::lock_guard lock(mutex_);
        for (int seat = 0; seat < 2; ++seat) {
            const MatchSeat& player = match->seat(seat);
            if (player.robot()) continue;
            // Only for players who have not gone on to a newer match since.
            if (cluster_->PlayerMatch(player.account).value_or(id) != id) continue;
            // Reached when the cluster's record for the player names this match, or when there is
            // no record at all.
            matches_[player.account] = match;
            elsewhere_.erase(player.account);
        }
        // The entry does not keep the match alive; the players' entries do. If both players had
        // moved on, the next beat finds it unused and finishes it.
        owned_[id] = match;
    }
    engine::log::Info("cluster: match " + id + " taken over from instance " +
                      (previous.empty() ? std::string("(unknown)") : previous));
    return match;
}

void MatchServices::Beat() {
    // The leases of the matches refereed here, for as long as a player may still
    // ask something of them.
    std::vector<std::pair<std::string, std::shared_ptr<OnlineMatch>>> owned;
    std::vector<std::string> done;
    {
        std::lock_guard lock(mutex_);
        for (auto it = owned_.begin(); it != owned_.end();) {
            std::shared_ptr<OnlineMatch> match = it->second.lock();
            bool current = false;
            if (match)
                for (int seat = 0; seat < 2; ++seat) {
                    // The match counts as long as one seat's entry still points to it: with one
                    // player gone to a rematch and the other still on the result, the lease is
                    // kept.
                    auto player = matches_.find(match->seat(seat).account);
                    current = current || (player != matches_.end() && player->second == match);
                }
            if (!current) {
                done.push_back(it->first);
                it = owned_.erase(it);
                continue;
            }
            owned.emplace_back(it->first, std::move(match));
            ++it;
        }
    }
    cluster::MatchOwnership& ownership = cluster_->ownership();
    for (const std::string& id : done) ownership.Finish(id);
    for (const auto& [id, match] : owned) {
        if (ownership.Renew(id)) continue;
        // Stalled past the lease: another instance may referee it now.
        engine::log::Error("cluster: match " + id + " is no longer refereed here");
        // Called before the registry lock is taken, and first, so the match stops acting before
        // its players are unlinked.
        match->Relinquish();
        std::lock_guard lock(mutex_);
        owned_.erase(id);
        for (int seat = 0; seat < 2; ++seat) {
            auto player = matches_.find(match->seat(seat).account);
            if (player != matches_.end() && player->second == match) matches_.erase(player);
        }
    }

    // The matches of instances that stopped: their players may be back
    // already, here or on another instance.
    for (const std::string& id : ownership.Orphans()) {
        std::shared_ptr<OnlineMatch> match = TakeOver(id);
        if (!match) continue;
        // The players' instances learn the new referee before the state goes out, so the answers
        // to it find their way here.
        Announce(*match);
        for (int seat = 0; seat < 2; ++seat) {
            const MatchSeat& player = match->seat(seat);
            // TakeOver leaves out a player who has gone on to another match; they must not get
            // this one's state.
            if (player.robot() || MatchOf(player.account) != match) continue;
            // An unreachable player stays away, and the absence begun by the resume goes on.
            if (!cluster_->Reachable(player.account)) continue;
            if (std::optional<Json> state = match->Rejoin(player.account))
                hub_.SendToPlayer(player.account, std::move(*state));
        }
    }
}

}  // namespace server
