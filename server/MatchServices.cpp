#include "server/MatchServices.h"

#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <cstdio>

#include "engine/Log.h"
#include "protocol/Envelope.h"
#include "server/BankServices.h"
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

std::shared_ptr<OnlineMatch> MatchServices::MakeMatch(MatchSeat first, MatchSeat second,
                                                      MatchChoice choice, bool tossWhenReady) {
    std::string id = NewMatchId();
    if (id.empty()) return nullptr;
    MatchPorts ports{settings_, hub_, storage_, bank_, *timers_, wallClock_};
    auto match = std::make_shared<OnlineMatch>(ports, std::move(id), std::move(first),
                                               std::move(second), choice, tossWhenReady);
    for (const MatchSeat* seat : {&match->seat(0), &match->seat(1)})
        if (!seat->robot()) matches_[seat->account] = match;
    return match;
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
    if (std::shared_ptr<OnlineMatch> previous = MatchOf(player)) previous->Forfeit(player);

    const MatchChoice choice{*games, *stake};
    std::shared_ptr<OnlineMatch> match;
    std::uint64_t ticket = 0;
    {
        std::lock_guard lock(mutex_);
        matches_.erase(player);
        std::optional<Matchmaking::Pairing> pairing = queue_.Enqueue(player, choice, ticket);
        if (pairing) {
            std::optional<MatchSeat> opponent = SeatOf(pairing->opponent);
            // The one who waited calls the toss.
            if (opponent) match = MakeMatch(std::move(*opponent), std::move(*me), choice);
            if (!match) engine::log::Error("matchmaking: a match could not be made");
        }
    }
    if (ticket != 0)
        timers_->After(std::chrono::seconds(settings_.robotWaitSeconds),
                       [this, player, ticket] { RobotComes(player, ticket); });
    SendTo(context, MakeEnvelope("PRR"));
    if (match) match->Start();
}

void MatchServices::RobotComes(std::int64_t player, std::uint64_t ticket) {
    std::shared_ptr<OnlineMatch> match;
    {
        std::lock_guard lock(mutex_);
        std::optional<MatchChoice> choice = queue_.TakeIfWaiting(player, ticket);
        if (!choice) return;  // paired, gone or searching with another choice meanwhile
        std::optional<MatchSeat> human = SeatOf(player);
        if (human) match = MakeMatch(std::move(*human), RobotSeat(), *choice);
    }
    if (match) match->Start();
}

void MatchServices::Leave(RequestContext& context) {
    const std::int64_t player = *context.PlayerId();
    bool wasWaiting = false;
    std::shared_ptr<OnlineMatch> match;
    {
        std::lock_guard lock(mutex_);
        wasWaiting = queue_.Remove(player);
        auto it = matches_.find(player);
        if (it != matches_.end()) match = it->second;
    }
    if (!wasWaiting && match) return match->Leave(player);  // answers "PRCR" itself
    SendTo(context, MakeEnvelope("PRCR"));
}

void MatchServices::PlayerLeft(std::int64_t player) {
    std::shared_ptr<OnlineMatch> match;
    {
        std::lock_guard lock(mutex_);
        queue_.Remove(player);
        auto it = matches_.find(player);
        if (it != matches_.end()) match = it->second;
    }
    if (match) match->ConnectionLost(player);
}

std::optional<Json> MatchServices::Rejoin(std::int64_t player) {
    std::shared_ptr<OnlineMatch> match = MatchOf(player);
    return match ? match->Rejoin(player) : std::nullopt;
}

void MatchServices::Rematch(RequestContext& context) {
    const std::int64_t player = *context.PlayerId();
    std::shared_ptr<OnlineMatch> last = MatchOf(player);
    if (!last) {
        SendTo(context, MakeEnvelope("REMATCHC"));  // nobody to play it with
        return;
    }
    if (!last->AskRematch(player)) return;
    // Both asked. The toss of the new match is called by the one who did not
    // call the last one's.
    const MatchSeat& first = last->seat(1);
    const MatchSeat& second = last->seat(0);
    std::shared_ptr<OnlineMatch> next;
    {
        std::lock_guard lock(mutex_);
        auto still = [&](const MatchSeat& seat) {
            auto it = matches_.find(seat.account);
            return it != matches_.end() && it->second == last;
        };
        // Either may have gone elsewhere since asking; their names and rackets
        // are read afresh.
        std::optional<MatchSeat> caller = SeatOf(first.account);
        std::optional<MatchSeat> other = SeatOf(second.account);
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
    next->Start();
}

void MatchServices::Register(RequestRouter& router) {
    router.Register(
        "PR", [this](RequestContext& context, const Json& envelope) { Play(context, envelope); });
    router.Register("PRC", [this](RequestContext& context, const Json&) { Leave(context); });
    // Each of these goes to the sender's own match, whatever ids the body names.
    using Step = void (OnlineMatch::*)(std::int64_t, const Json&);
    auto toMatch = [this](Step step) {
        return [this, step](RequestContext& context, const Json& envelope) {
            const std::int64_t player = *context.PlayerId();
            if (std::shared_ptr<OnlineMatch> match = MatchOf(player))
                ((*match).*step)(player, Data(envelope));
        };
    };
    router.Register("TSP", toMatch(&OnlineMatch::Toss));
    router.Register("FINALTABLE", toMatch(&OnlineMatch::Choose));
    router.Register("CLR", toMatch(&OnlineMatch::Stroke));
    router.Register("SLR", toMatch(&OnlineMatch::Point));
    using Plain = void (OnlineMatch::*)(std::int64_t);
    auto plain = [this](Plain step) {
        return [this, step](RequestContext& context, const Json&) {
            const std::int64_t player = *context.PlayerId();
            if (std::shared_ptr<OnlineMatch> match = MatchOf(player)) ((*match).*step)(player);
        };
    };
    router.Register("FT", plain(&OnlineMatch::FinishedTurn));
    router.Register("LET", plain(&OnlineMatch::Let));
    router.Register("HOME", plain(&OnlineMatch::Home));
    router.Register("REMATCH", [this](RequestContext& context, const Json&) { Rematch(context); });
    // Answered elsewhere; the matches only listen.
    router.Watch("REFBAT", plain(&OnlineMatch::Ready));
    router.Watch("BCTP", plain(&OnlineMatch::Away));
    hub_.OnPlayerLeft([this](std::int64_t player) { PlayerLeft(player); });
}

}  // namespace server
