/*
 * Moves coins and rackets and keeps the ledger in step with them. Apply opens a transaction around
 * ApplyWithin, which locks and reads the account, looks for the request key, works out both new
 * balances and only then writes the account and its ledger row. An outcome other than Applied
 * makes the transaction roll back. Audit recomputes the sums from the ledger, and CheckBooks logs
 * where they differ.
 */
#include "server/Bank.h"

#include "engine/Log.h"
#include "server/SqlStatement.h"

namespace server {
namespace {

using Kind = BankOutcome::Kind;

// Inside a transaction the account's row stays locked until it ends.
std::optional<Balances> ReadBalances(SqlConnection* db, std::int64_t player) {
    if (!db) return std::nullopt;
    // The lock matters because ApplyWithin writes back absolute balances: two transactions that
    // both read 100 would otherwise each store their own result, and one change would be lost.
    SqlStatement s(
        db, "SELECT coins, rackets FROM accounts WHERE id = $1" + std::string(db->ForUpdate()));
    s.Bind(1, player);
    if (!s.Step()) return std::nullopt;
    return Balances{s.Int(0), s.Int(1)};
}

// Call it after ReadBalances in the same transaction: the row lock taken there keeps another
// change of this player from storing the same key between this look and the insert.
bool KeyUsed(SqlConnection* db, std::int64_t player, const std::string& key) {
    SqlStatement s(db, "SELECT 1 FROM ledger WHERE account_id = $1 AND request_key = $2");
    s.Bind(1, player).Bind(2, key);
    return s.Step();
}

// The balance after adding `delta`, or the refusal.
std::optional<Kind> Refusal(std::int64_t balance, std::int64_t delta, std::int64_t& after) {
    // Example: balance 50 and delta -80 give -30, so BelowZero. `after` may be written even when
    // the change is refused, so use it only on nullopt.
    if (delta > kMostAmount || delta < -kMostAmount) return Kind::TooLarge;
    if (__builtin_add_overflow(balance, delta, &after)) return Kind::TooLarge;
    if (after < 0) return Kind::BelowZero;
    // A balance above the bound (from older data) may still be spent.
    if (delta > 0 && after > kMostAmount) return Kind::TooLarge;
    return std::nullopt;
}

}  // namespace

// These words are stored in ledger rows, so altering one separates new rows from those already
// written. The switch has no default, which lets a compiler warn about an enumerator without a
// word.
std::string_view ReasonWord(LedgerReason reason) {
    switch (reason) {
        case LedgerReason::Opening:
            return "opening";
        case LedgerReason::Welcome:
            return "welcome";
        case LedgerReason::Convert:
            return "convert";
        case LedgerReason::FreeCoins:
            return "free_coins";
        case LedgerReason::DailyBonus:
            return "daily_bonus";
        case LedgerReason::Referral:
            return "referral";
        case LedgerReason::Stake:
            return "stake";
        case LedgerReason::Win:
            return "win";
        case LedgerReason::Refund:
            return "refund";
    }
    return "unknown";
}

Bank::Bank(Storage& storage, WallClock wallClock)
    : storage_(storage), wallClock_(std::move(wallClock)) {}

// Refusals and repeats return before the first write. Failed can come after the account row was
// updated, so a caller running its own transaction must roll back on it, or the balance would part
// from its ledger.
BankOutcome Bank::ApplyWithin(SqlConnection* db, const BankChange& change, std::int64_t now) {
    if (!db) return {Kind::Failed, {}};
    std::optional<Balances> before = ReadBalances(db, change.player);
    if (!before) return {Kind::UnknownPlayer, {}};
    // The key is checked before the amounts. If a player with 100 coins spends all 100 and the
    // request comes again, the answer is Repeat with 0 coins, not BelowZero.
    if (!change.requestKey.empty() && KeyUsed(db, change.player, change.requestKey))
        return {Kind::Repeat, *before};
    Balances after;
    // Both balances are worked out before either is written, so a refusal over rackets leaves the
    // coins alone too.
    if (auto refused = Refusal(before->coins, change.coins, after.coins))
        return {*refused, *before};
    if (auto refused = Refusal(before->rackets, change.rackets, after.rackets))
        return {*refused, *before};

    SqlStatement update(db, "UPDATE accounts SET coins = $1, rackets = $2 WHERE id = $3");
    update.Bind(1, after.coins).Bind(2, after.rackets).Bind(3, change.player);
    SqlStatement row(db,
                     "INSERT INTO ledger (account_id, coins, rackets, reason, request_key, at) "
                     "VALUES ($1, $2, $3, $4, $5, $6)");
    row.Bind(1, change.player).Bind(2, change.coins).Bind(3, change.rackets);
    row.Bind(4, ReasonWord(change.reason)).Bind(6, now);
    // NULL equals nothing in SQL, so the key lookup cannot match a row written without a key.
    if (change.requestKey.empty())
        row.BindNull(5);
    else
        row.Bind(5, change.requestKey);
    // An update that runs but touches no row counts as a failure, so no ledger row is written for
    // it.
    if (!update.Run() || update.changes() != 1) {
        engine::log::Error("bank: cannot change the balance of player " +
                           std::to_string(change.player) + ": " + update.error());
        return {Kind::Failed, *before};
    }
    if (!row.Run()) {
        engine::log::Error("bank: cannot write the ledger row of player " +
                           std::to_string(change.player) + ": " + row.error());
        return {Kind::Failed, *before};
    }
    return {Kind::Applied, after};
}

BankOutcome Bank::Apply(const BankChange& change,
                        const std::function<bool(SqlConnection* db)>& alongside) {
    std::int64_t now = wallClock_();
    // Stays Failed if the transaction cannot start and the function below is not run.
    BankOutcome outcome{Kind::Failed, {}};
    bool committed = storage_.Transaction([&](SqlConnection& db) {
        outcome = ApplyWithin(&db, change, now);
        // Turning the outcome into Failed also makes the function return false, which undoes the
        // balance change already made. The zero balances in it are placeholders, not the player's.
        if (outcome.kind == Kind::Applied && alongside && !alongside(&db))
            outcome = {Kind::Failed, {}};
        return outcome.kind == Kind::Applied;
    });
    // Applied is only provisional until the commit succeeds; without this check the caller would
    // report balances that were not kept.
    if (outcome.kind == Kind::Applied && !committed) {
        engine::log::Error("bank: the change of player " + std::to_string(change.player) +
                           " could not be committed");
        return {Kind::Failed, {}};
    }
    return outcome;
}

std::optional<Balances> Bank::Read(std::int64_t player) {
    return storage_.With([&](SqlConnection* db) -> std::optional<Balances> {
        if (!db) return std::nullopt;
        return ReadBalances(db, player);
    });
}

std::vector<LedgerMismatch> Bank::Audit() {
    return storage_.With([](SqlConnection* db) {
        std::vector<LedgerMismatch> found;
        if (!db) return found;
        // The left join keeps accounts without ledger rows, and COALESCE makes their sum 0: such
        // an account is reported if it holds 100 coins, but not if it holds nothing.
        SqlStatement s(db,
                       "SELECT a.id, a.coins, a.rackets, "
                       "COALESCE(SUM(l.coins), 0), COALESCE(SUM(l.rackets), 0) "
                       "FROM accounts a LEFT JOIN ledger l ON l.account_id = a.id "
                       "GROUP BY a.id, a.coins, a.rackets "
                       "HAVING a.coins <> COALESCE(SUM(l.coins), 0) "
                       "OR a.rackets <> COALESCE(SUM(l.rackets), 0) "
                       "ORDER BY a.id");
        while (s.Step()) found.push_back({s.Int(0), {s.Int(1), s.Int(2)}, {s.Int(3), s.Int(4)}});
        // Step returns false at the end of the rows as well as on an error; the error text tells
        // the two apart.
        if (!s.error().empty()) engine::log::Error("bank: the books cannot be read: " + s.error());
        return found;
    });
}

bool Bank::CheckBooks() {
    constexpr size_t kMostLines = 10;
    std::vector<LedgerMismatch> mismatches = Audit();
    for (size_t i = 0; i < mismatches.size() && i < kMostLines; ++i) {
        const LedgerMismatch& m = mismatches[i];
        engine::log::Error("bank: player " + std::to_string(m.player) + " holds " +
                           std::to_string(m.balance.coins) + " coins and " +
                           std::to_string(m.balance.rackets) + " rackets, the ledger says " +
                           std::to_string(m.ledger.coins) + " and " +
                           std::to_string(m.ledger.rackets));
    }
    // With 13 mismatches, ten get their own line and this one says 3 more.
    if (mismatches.size() > kMostLines)
        engine::log::Error("bank: " + std::to_string(mismatches.size() - kMostLines) +
                           " more accounts differ from their ledger");
    return mismatches.empty();
}

}  // namespace server
