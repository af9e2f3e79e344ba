#include "server/MatchServices.h"

#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <cstdio>

#include "engine/Log.h"
#include "protocol/Envelope.h"
#include "server/BankServices.h"
#include "server/ClusterNode.h"
#include "server/UserDataEnvelope.h"

namespace server {
namespace {

using Json = engine::Json;
using protocol::MakeEnvelope;

constexpr std::array<const char*, 8> kRobotNames = {"Alex", "Mia",   "Kenji", "Lena",
                                                    "Omar", "Sofia", "Ravi",  "Noor"};

Json Data(const Json& envelope) {
    auto data = envelope.find("data");
    return data != envelope.end() && data->is_object() ? *data : Json::object();
}

// Games to play as the client writes them: "1", "3" or "5" (or the number).
std::optional<int> ReadGames(const Json& data) {
    auto it = data.find("type");
    if (it == data.end()) return std::nullopt;
    std::optional<std::int64_t> games = ReadAmount(*it);
    if (!games || (*games != 1 && *games != 3 && *games != 5)) return std::nullopt;
    return static_cast<int>(*games);
}

// Unique across restarts: the bank's request keys "stake:<id>" and "win:<id>"
// must never repeat for a player.
std::string NewMatchId() {
    unsigned char bytes[8];
    if (RAND_bytes(bytes, sizeof bytes) != 1) return "";
    char text[17];
    for (int i = 0; i < 8; ++i) std::snprintf(text + 2 * i, 3, "%02x", bytes[i]);
    return text;
}

}  // namespace

MatchServices::MatchServices(const ServerSettings& settings, SessionHub& hub, Storage& storage,
                             Bank& bank, WallClock wallClock)
    : settings_(settings),
      hub_(hub),
      storage_(storage),
      bank_(bank),
      accounts_(storage),
      wallClock_(std::move(wallClock)) {}

void MatchServices::EnsureTimers() {
    if (!timers_) timers_ = MakeSteadyMatchTimers();
}

std::shared_ptr<OnlineMatch> MatchServices::MatchOf(std::int64_t player) const {
    std::lock_guard lock(mutex_);
    auto it = matches_.find(player);
    return it == matches_.end() ? nullptr : it->second;
}

void MatchServices::AbandonAll() {
    std::map<std::int64_t, std::shared_ptr<OnlineMatch>> matches;
    {
        std::lock_guard lock(mutex_);
        matches.swap(matches_);
        queue_ = Matchmaking();
    }
    for (auto& [player, match] : matches) match->Abandon();  // twice for two players: once counts
}

size_t MatchServices::Waiting() const {
    std::lock_guard lock(mutex_);
    return queue_.Waiting();
}

void MatchServices::SendTo(RequestContext& context, Json envelope) {
    // Through the hub like everything a match sends, so that it keeps its place
    // among the match's messages.
    hub_.SendToSession(context.SessionId(), std::move(envelope));
}

std::optional<MatchSeat> MatchServices::SeatOf(std::int64_t player) {
    std::optional<Account> account = accounts_.FindById(player);
    if (!account) return std::nullopt;
    return MatchSeat{account->id, std::to_string(account->id), account->name, account->picture,
                     CustomisationOf(*account)};
}

MatchSeat MatchServices::RobotSeat() {
    const std::uint64_t n = ++robots_;
    return MatchSeat{0, "robot-" + std::to_string(n), kRobotNames[n % kRobotNames.size()], "",
                     Json::array({1, 1, std::string(kDefaultBatColor)})};
}

MatchPorts MatchServices::Ports() {
    MatchPorts ports{settings_, hub_, storage_, bank_, *timers_, wallClock_};
    if (cluster_)
        ports.saved = [node = cluster_](const std::string& id, const Json& snapshot) {
            // With the owner's id, for the log of whoever takes it over.
            const Json state = {{"owner", node->instance()}, {"match", snapshot}};
            if (node->ownership().SaveState(id, state.dump())) return true;
            engine::log::Error("cluster: match " + id +
                               ": its state was not saved (the lease is lost or Redis away)");
            return false;
        };
    return ports;
}

std::shared_ptr<OnlineMatch> MatchServices::MakeMatch(MatchSeat first, MatchSeat second,
                                                      MatchChoice choice, bool tossWhenReady) {
    std::string id = NewMatchId();
    if (id.empty()) return nullptr;
    // Refereed here: a new id has no owner yet, so the claim fails only when
    // Redis is away, and then nobody could referee it.
    if (cluster_ && !cluster_->ownership().Claim(id)) return nullptr;
    auto match = std::make_shared<OnlineMatch>(Ports(), std::move(id), std::move(first),
                                               std::move(second), choice, tossWhenReady);
    for (const MatchSeat* seat : {&match->seat(0), &match->seat(1)}) {
        if (seat->robot()) continue;
        matches_[seat->account] = match;
        elsewhere_.erase(seat->account);
        if (cluster_) cluster_->SetPlayerMatch(seat->account, match->id());
    }
    if (cluster_) owned_[match->id()] = match;
    return match;
}

std::optional<Matchmaking::Pairing> MatchServices::Enqueue(std::int64_t player, MatchChoice choice,
                                                           std::uint64_t& ticket, bool& answered) {
    answered = true;
    if (!cluster_) {
        std::lock_guard lock(mutex_);
        return queue_.Enqueue(player, choice, ticket);
    }
    cluster::SharedQueue::Joined joined =
        cluster_->queue().Enqueue(player, cluster::QueueChoice{choice.games, choice.stake});
    answered = joined.answered;
    ticket = joined.ticket;
    if (!joined.opponent) return std::nullopt;
    return Matchmaking::Pairing{joined.opponent->player};
}

bool MatchServices::Dequeue(std::int64_t player) {
    if (cluster_) return cluster_->queue().Remove(player);
    std::lock_guard lock(mutex_);
    return queue_.Remove(player);
}

std::optional<MatchChoice> MatchServices::TakeIfWaiting(std::int64_t player, std::uint64_t ticket) {
    if (!cluster_) {
        std::lock_guard lock(mutex_);
        return queue_.TakeIfWaiting(player, ticket);
    }
    std::optional<cluster::QueueChoice> choice = cluster_->queue().TakeIfWaiting(player, ticket);
    if (!choice) return std::nullopt;
    return MatchChoice{choice->games, choice->stake};
}

void MatchServices::Play(RequestContext& context, const Json& envelope) {
    const std::int64_t player = *context.PlayerId();
    const Json data = Data(envelope);
    auto refuse = [&](const std::string& why) {
        context.LogRefusal("session " + context.SessionId() + ": player " + std::to_string(player) +
                           ": \"PR\" refused (" + why + ")");
        SendTo(context, MakeEnvelope("OFR", {{"coins", 0}, {"table", false}}));
    };
    std::optional<int> games = ReadGames(data);
    if (!games) {
        context.Reply(RequestRouter::ErrorEnvelope("PR", "games are 1, 3 or 5"));
        return;
    }
    auto coins = data.find("coins");
    std::optional<std::int64_t> stake = coins == data.end() ? std::nullopt : ReadAmount(*coins);
    const auto& offered = settings_.betList;
    if (!stake || std::find(offered.begin(), offered.end(), *stake) == offered.end())
        return refuse("the stake is not offered");
    std::optional<MatchSeat> me = SeatOf(player);
    std::optional<Balances> balances = bank_.Read(player);
    if (!me || !balances) {
        context.Reply(RequestRouter::ErrorEnvelope("PR", "server error"));
        return;
    }
    if (*stake > balances->coins) return refuse("the stake is above the balance");

    // A match of this player's that has not ended is lost before the next one.
    if (std::shared_ptr<OnlineMatch> previous = MatchOf(player))
        previous->Forfeit(player);
    else if (cluster_)
        Forward(player, "forfeit");
    {
        std::lock_guard lock(mutex_);
        matches_.erase(player);
        elsewhere_.erase(player);
    }

    const MatchChoice choice{*games, *stake};
    std::uint64_t ticket = 0;
    bool answered = true;
    std::optional<Matchmaking::Pairing> pairing = Enqueue(player, choice, ticket, answered);
    if (!answered) {
        context.Reply(RequestRouter::ErrorEnvelope("PR", "server error"));
        return;
    }
    std::shared_ptr<OnlineMatch> match;
    if (pairing) {
        std::optional<MatchSeat> opponent = SeatOf(pairing->opponent);
        std::lock_guard lock(mutex_);
        // The one who waited calls the toss.
        if (opponent) match = MakeMatch(std::move(*opponent), std::move(*me), choice);
        if (!match) engine::log::Error("matchmaking: a match could not be made");
    }
    if (ticket != 0)
        timers_->After(std::chrono::seconds(settings_.robotWaitSeconds),
                       [this, player, ticket] { RobotComes(player, ticket); });
    SendTo(context, MakeEnvelope("PRR"));
    if (match) {
        Announce(*match);
        match->Start();
    }
}

void MatchServices::RobotComes(std::int64_t player, std::uint64_t ticket) {
    // Paired, gone or searching with another choice meanwhile: nothing.
    std::optional<MatchChoice> choice = TakeIfWaiting(player, ticket);
    if (!choice) return;
    std::optional<MatchSeat> human = SeatOf(player);
    std::shared_ptr<OnlineMatch> match;
    {
        std::lock_guard lock(mutex_);
        if (human) match = MakeMatch(std::move(*human), RobotSeat(), *choice);
    }
    if (match) match->Start();
}

void MatchServices::Leave(RequestContext& context) {
    const std::int64_t player = *context.PlayerId();
    const bool wasWaiting = Dequeue(player);
    std::shared_ptr<OnlineMatch> match = MatchOf(player);
    if (!wasWaiting && match) return match->Leave(player);  // answers "PRCR" itself
    if (!wasWaiting && !match && cluster_ && Forward(player, "PRC")) return;
    SendTo(context, MakeEnvelope("PRCR"));
}

void MatchServices::PlayerLeft(std::int64_t player) {
    Dequeue(player);
    if (std::shared_ptr<OnlineMatch> match = MatchOf(player))
        match->ConnectionLost(player);
    else if (cluster_)
        Forward(player, "left");
}

RejoinRoute MatchServices::Rejoin(std::int64_t player) {
    if (std::shared_ptr<OnlineMatch> match = MatchOf(player)) return {match->Rejoin(player), {}};
    if (!cluster_) return {};
    // The match may be refereed by the instance the player was on, or have
    // been left by one that stopped.
    std::optional<std::string> id = cluster_->PlayerMatch(player);
    if (!id || id->empty()) return {};
    const std::string owner = cluster_->ownership().Owner(*id);
    if (owner.empty()) {
        std::shared_ptr<OnlineMatch> match = TakeOver(*id);
        if (!match) return {};
        Announce(*match);
        return {match->Rejoin(player), {}};
    }
    // A referee that was killed is not asked; once its lease has run out the
    // match is taken over and offered to the player wherever they are.
    if (owner == cluster_->instance() || !cluster_->Listening(owner)) return {};
    {
        std::lock_guard lock(mutex_);
        elsewhere_[player] = Elsewhere{*id, owner};
    }
    return {std::nullopt, [this, player, owner] {
                if (!cluster_->SendRequest(owner, player, "rejoin", Json::object()))
                    engine::log::Warning("cluster: the referee of player " +
                                         std::to_string(player) + "'s match cannot be reached");
            }};
}

void MatchServices::Rematch(std::int64_t player) {
    std::shared_ptr<OnlineMatch> last = MatchOf(player);
    if (!last) {
        hub_.SendToPlayer(player, MakeEnvelope("REMATCHC"));  // nobody to play it with
        return;
    }
    // The toss of the new match is called by the one who did not call the last
    // one's. Their names and rackets are read afresh (either may have changed
    // them since), before the ask: once it completes the agreement the new match
    // is made under the registry's lock, so that the other player, who is told
    // at once, finds it for their next request ("REFBAT").
    const MatchSeat first = last->seat(1);
    const MatchSeat second = last->seat(0);
    std::optional<MatchSeat> caller = SeatOf(first.account);
    std::optional<MatchSeat> other = SeatOf(second.account);
    std::shared_ptr<OnlineMatch> next;
    {
        std::lock_guard lock(mutex_);
        if (!last->AskRematch(player)) return;
        // Either may have gone elsewhere since asking.
        auto still = [&](const MatchSeat& seat) {
            auto it = matches_.find(seat.account);
            return it != matches_.end() && it->second == last;
        };
        if (still(first) && still(second) && caller && other)
            next = MakeMatch(std::move(*caller), std::move(*other), last->choice(), true);
    }
    if (!next) {
        engine::log::Error("match " + last->id() + ": the agreed rematch could not be made");
        for (const MatchSeat* seat : {&first, &second})
            if (MatchOf(seat->account) == last)
                hub_.SendToPlayer(seat->account, MakeEnvelope("REMATCHC"));
        return;
    }
    Announce(*next);
    next->Start();
}

void MatchServices::Route(std::int64_t player, const std::string& code, const Json& data) {
    std::shared_ptr<OnlineMatch> match = MatchOf(player);
    if (!match && cluster_ && Forward(player, code, data)) return;
    Apply(player, code, data, match);
}

void MatchServices::Apply(std::int64_t player, const std::string& code, const Json& data,
                          const std::shared_ptr<OnlineMatch>& match) {
    // Each goes to the sender's own match, whatever ids the body names.
    if (code == "REMATCH") return Rematch(player);
    if (!match) {
        if (code == "PRC") hub_.SendToPlayer(player, MakeEnvelope("PRCR"));
        return;
    }
    if (code == "TSP") return match->Toss(player, data);
    if (code == "FINALTABLE") return match->Choose(player, data);
    if (code == "CLR") return match->Stroke(player, data);
    if (code == "SLR") return match->Point(player, data);
    if (code == "FT") return match->FinishedTurn(player);
    if (code == "LET") return match->Let(player);
    if (code == "HOME") return match->Home(player);
    if (code == "REFBAT") return match->Ready(player);
    if (code == "BCTP") return match->Away(player);
    // What another instance asks for its player.
    if (code == "PRC") return match->Leave(player);
    if (code == "forfeit") return match->Forfeit(player);
    if (code == "left") return match->ConnectionLost(player);
    if (code == "rejoin") {
        if (std::optional<Json> state = match->Rejoin(player))
            hub_.SendToPlayer(player, std::move(*state));
    }
}

void MatchServices::Register(RequestRouter& router) {
    router.Register(
        "PR", [this](RequestContext& context, const Json& envelope) { Play(context, envelope); });
    router.Register("PRC", [this](RequestContext& context, const Json&) { Leave(context); });
    auto toMatch = [this](const char* code) {
        return [this, code = std::string(code)](RequestContext& context, const Json& envelope) {
            Route(*context.PlayerId(), code, Data(envelope));
        };
    };
    for (const char* code : {"TSP", "FINALTABLE", "CLR", "SLR", "FT", "LET", "HOME", "REMATCH"})
        router.Register(code, toMatch(code));
    // Answered elsewhere; the matches only listen.
    router.Watch("REFBAT", toMatch("REFBAT"));
    router.Watch("BCTP", toMatch("BCTP"));
    hub_.OnPlayerLeft([this](std::int64_t player) { PlayerLeft(player); });
}

}  // namespace server
