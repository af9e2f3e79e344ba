/*
 * Answers the clients' messages about stakes, coins, rackets and the daily bonus. Register ties
 * each message name to its handler; a handler reads the envelope's data, asks the Bank and replies
 * through the context. Balances change only through Bank::Apply, and a request key lets a resent
 * conversion or a second claim on the same day be answered without moving anything. The handlers
 * that read or change balances dereference the context's player id directly, so they must run only
 * for a session that has one.
 */
#include "server/BankServices.h"

#include <algorithm>
#include <charconv>
#include <ctime>

#include "engine/Log.h"
#include "protocol/Envelope.h"
#include "server/SqlStatement.h"

namespace server {
namespace {

using Kind = BankOutcome::Kind;

// A request id as clients make them (16 hexadecimal digits), with room to
// spare; anything else is not stored as a key.
bool UsableRequestId(const std::string& rid) {
    if (rid.empty() || rid.size() > 64) return false;
    return std::all_of(rid.begin(), rid.end(), [](char c) {
        // The cast is needed because isalnum is undefined for negative values, which a plain char
        // can hold for bytes above 127.
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
    });
}

// Missing data, or data that is not an object, becomes an empty object, so Field can search the
// result without a check.
engine::Json Data(const engine::Json& envelope) {
    auto data = envelope.find("data");
    return data != envelope.end() && data->is_object() ? *data : engine::Json::object();
}

// Null stands for a missing field, so a client that sends an explicit null is treated as if it had
// left the field out.
engine::Json Field(const engine::Json& data, const char* key) {
    auto it = data.find(key);
    return it != data.end() ? *it : engine::Json();
}

void SendBalances(RequestContext& context, const Balances& balances) {
    context.Reply(protocol::MakeEnvelope("update_coins", {{"coins", balances.coins}}));
    context.Reply(protocol::MakeEnvelope("update_rackets", {{"rackets", balances.rackets}}));
}

std::string Who(RequestContext& context, std::int64_t player) {
    return "session " + context.SessionId() + ": player " + std::to_string(player);
}

}  // namespace

std::optional<std::int64_t> ReadAmount(const engine::Json& value) {
    // Stays -1 for types that no branch below takes, such as fractions, booleans and null, so the
    // final range check refuses them. Thus 250 and "250" give 250, while 2.5, "2.5" and "-3" give
    // nullopt.
    std::int64_t amount = -1;
    // Unsigned values are tested first because the integer test also accepts them, and one above
    // the int64 range must be refused before the cast.
    if (value.is_number_unsigned()) {
        if (value.get<std::uint64_t>() > static_cast<std::uint64_t>(kMostAmount))
            return std::nullopt;
        amount = static_cast<std::int64_t>(value.get<std::uint64_t>());
    } else if (value.is_number_integer()) {
        amount = value.get<std::int64_t>();
    } else if (value.is_string()) {
        const std::string& text = value.get_ref<const std::string&>();
        // Digits only: no sign, no blanks, no decimal point, no exponent.
        if (text.empty() || text.size() > 16 ||
            !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return std::nullopt;
        // At most 16 digits reach this point, and these fit in int64, so the conversion cannot
        // overflow; the bound of 10^15 is applied below.
        std::from_chars(text.data(), text.data() + text.size(), amount);
    }
    if (amount < 0 || amount > kMostAmount) return std::nullopt;
    return amount;
}

// The day is counted in UTC, whatever the server's time zone: 86399 gives "daily:1970-01-01" and
// 86400 gives "daily:1970-01-02".
std::string DailyBonusKey(std::int64_t now) {
    std::time_t t = static_cast<std::time_t>(now);
    std::tm day{};
    gmtime_r(&t, &day);
    char text[32];
    std::strftime(text, sizeof text, "daily:%Y-%m-%d", &day);
    return text;
}

BankServices::BankServices(const ServerSettings& settings, Bank& bank, WallClock wallClock)
    : settings_(settings), bank_(bank), wallClock_(std::move(wallClock)) {}

// Only a check: no coins are taken or set aside here, so the balance may have changed by the time
// a stake is really paid.
void BankServices::CheckCoins(RequestContext& context, const engine::Json& envelope) {
    std::int64_t player = *context.PlayerId();
    std::optional<Balances> balances = bank_.Read(player);
    if (!balances) {
        context.Reply(RequestRouter::ErrorEnvelope("CHECKCOINS", "server error"));
        return;
    }
    std::optional<std::int64_t> stake = ReadAmount(Field(Data(envelope), "coins"));
    const auto& offered = settings_.betList;
    // The test for a missing stake comes first because the others dereference it. The stake must
    // equal one of the offered ones: with 100 and 500 offered and a balance of 300, 100 passes,
    // 200 is not offered and 500 is too much.
    bool refused = !stake || std::find(offered.begin(), offered.end(), *stake) == offered.end() ||
                   *stake > balances->coins;
    // "flag" is true when the stake is refused; "betCoins" is 0 when the amount could not be read.
    context.Reply(protocol::MakeEnvelope("CHECKCOINSR", {{"coins", balances->coins},
                                                         {"betCoins", stake.value_or(0)},
                                                         {"offline", false},
                                                         {"flag", refused}}));
}

void BankServices::Convert(RequestContext& context, const engine::Json& envelope) {
    std::int64_t player = *context.PlayerId();
    engine::Json data = Data(envelope);
    engine::Json rid = Field(data, "rid");
    std::string key;
    // A request without an id is still served, but with an empty key, so sending it twice converts
    // twice.
    if (!rid.is_null()) {
        if (!rid.is_string() || !UsableRequestId(rid.get<std::string>())) {
            context.LogRefusal(Who(context, player) + ": \"CTR\" refused (bad request id)");
            context.Reply(RequestRouter::ErrorEnvelope("CTR", "bad request id"));
            return;
        }
        // The prefix keeps client ids apart from the player's other keys, such as the daily bonus.
        // UsableRequestId refuses a colon, so a client cannot imitate another prefix.
        key = "ctr:" + rid.get<std::string>();
    }
    auto refuse = [&](const std::string& why) {
        context.LogRefusal(Who(context, player) + ": \"CTR\" refused (" + why + ")");
        context.Reply(protocol::MakeEnvelope("OFR", {{"coins", 0}, {"table", false}}));
    };
    const std::int64_t price = settings_.racketPrice;
    std::optional<std::int64_t> coins = ReadAmount(Field(data, "coins"));
    if (!coins) return refuse("coins are not a whole number");
    // The price check also protects the division below from a zero price.
    if (price <= 0 || *coins < price) return refuse("below the price of a racket");
    // Rounds down, and only whole rackets are paid for: at a price of 100, 250 coins buy 2 rackets
    // for 200, and 50 coins stay with the player.
    std::int64_t rackets = *coins / price;
    BankOutcome outcome =
        bank_.Apply({player, -rackets * price, rackets, LedgerReason::Convert, key});
    switch (outcome.kind) {
        case Kind::Applied:
            engine::log::Info(Who(context, player) + " converted " +
                              std::to_string(rackets * price) + " coins into " +
                              std::to_string(rackets) + " rackets");
            [[fallthrough]];
        // A repeat gets the same replies as the first time, so a client that missed them can catch
        // up. The key alone decides: the same id with another amount still converts nothing.
        case Kind::Repeat:
            context.Reply(protocol::MakeEnvelope("CTRR"));
            SendBalances(context, outcome.balances);
            return;
        case Kind::BelowZero:
        case Kind::TooLarge:
            return refuse("above the balance");
        case Kind::UnknownPlayer:
        case Kind::Failed:
            context.Reply(RequestRouter::ErrorEnvelope("CTR", "server error"));
            return;
    }
}

void BankServices::ClaimBonus(RequestContext& context) {
    std::int64_t player = *context.PlayerId();
    // Read once, so the stored time and the key name the same day even if midnight passes
    // meanwhile.
    std::int64_t now = wallClock_();
    // Runs inside the bank's transaction and only for an applied bonus: a second claim leaves the
    // first one's time in place, and a failed update takes the bonus back.
    auto stamp = [&](SqlConnection* db) {
        SqlStatement s(db, "UPDATE accounts SET daily_bonus_at = $1 WHERE id = $2");
        s.Bind(1, now).Bind(2, player);
        return s.Run();
    };
    BankOutcome outcome = bank_.Apply(
        {player, 0, settings_.dailyBonusRackets, LedgerReason::DailyBonus, DailyBonusKey(now)},
        stamp);
    if (!outcome.done()) {
        context.Reply(RequestRouter::ErrorEnvelope("CLAIM_BONUS", "server error"));
        return;
    }
    if (outcome.kind == Kind::Applied)
        engine::log::Info(Who(context, player) + " took the daily bonus of " +
                          std::to_string(settings_.dailyBonusRackets) + " rackets");
    // A second claim on the same day gets this reply too, with the racket count as it stands.
    context.Reply(
        protocol::MakeEnvelope("update_rackets", {{"rackets", outcome.balances.rackets}}));
}

// Handlers that capture `this` are handed to the router, so this object must live as long as the
// router may call them.
void BankServices::Register(RequestRouter& router) {
    router.Register("BETLIST", [this](RequestContext& context, const engine::Json&) {
        // Created as an array so that an empty list of stakes is sent as [] and not as null.
        engine::Json stakes = engine::Json::array();
        for (std::int64_t stake : settings_.betList) stakes.push_back(stake);
        context.Reply(protocol::MakeEnvelope("BETLISTR", {{"array", stakes}}));
    });
    router.Register("CHECKCOINS", [this](RequestContext& context, const engine::Json& envelope) {
        CheckCoins(context, envelope);
    });
    router.Register("CTR", [this](RequestContext& context, const engine::Json& envelope) {
        Convert(context, envelope);
    });
    // A fixed answer that reads neither the request nor any balance.
    router.Register("REFBAT", [](RequestContext& context, const engine::Json&) {
        context.Reply(protocol::MakeEnvelope("REFBATR", {{"inf", 0}}));
    });
    // The body is not read: clients send "data" as a string of their own making.
    router.Register("CLAIM_BONUS",
                    [this](RequestContext& context, const engine::Json&) { ClaimBonus(context); });
}

}  // namespace server
