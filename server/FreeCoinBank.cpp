#include "server/FreeCoinBank.h"

#include <algorithm>

#include "engine/Log.h"
#include "server/Bank.h"
#include "server/SqlStatement.h"

namespace server {
namespace {

struct Row {
    std::int64_t since = 0;
    std::int64_t coins = 0;
};

// Inside a transaction the account's row stays locked until it ends.
std::optional<Row> ReadRow(SqlConnection* db, std::int64_t player) {
    if (!db) return std::nullopt;
    SqlStatement s(
        db, "SELECT COALESCE(free_coins_since, created_at), coins FROM accounts WHERE id = $1" +
                std::string(db->ForUpdate()));
    s.Bind(1, player);
    if (!s.Step()) return std::nullopt;
    return Row{s.Int(0), s.Int(1)};
}

}  // namespace

FreeCoinState FreeCoinBank::Compute(const FreeCoinRules& rules, std::int64_t elapsed) {
    FreeCoinState state;
    if (rules.periodSeconds <= 0 || rules.mostPeriods <= 0) return state;
    elapsed = std::max<std::int64_t>(elapsed, 0);
    std::int64_t periods = elapsed / rules.periodSeconds;
    if (periods >= rules.mostPeriods) {
        state.waiting = rules.mostPeriods * rules.coinsPerPeriod;
        return state;
    }
    state.waiting = periods * rules.coinsPerPeriod;
    state.secondsToNext = rules.periodSeconds - elapsed % rules.periodSeconds;
    return state;
}

std::optional<FreeCoinState> FreeCoinBank::State(std::int64_t player, std::int64_t now) {
    return storage_.With([&](SqlConnection* db) -> std::optional<FreeCoinState> {
        std::optional<Row> row = ReadRow(db, player);
        if (!row) return std::nullopt;
        return Compute(rules_, now - row->since);
    });
}

std::optional<FreeCoinsCollected> FreeCoinBank::Collect(std::int64_t player, std::int64_t now) {
    std::optional<FreeCoinsCollected> collected;
    // One transaction: two collections racing on two connections of the
    // same player cannot both pay the same batch.
    bool committed = storage_.Transaction([&](SqlConnection& connection) {
        SqlConnection* db = &connection;
        collected.reset();
        std::optional<Row> row = ReadRow(db, player);
        if (!row) return false;
        std::int64_t elapsed = std::max<std::int64_t>(now - row->since, 0);
        FreeCoinState state = Compute(rules_, elapsed);
        std::int64_t periods = rules_.periodSeconds > 0 ? elapsed / rules_.periodSeconds : 0;
        std::int64_t since =
            periods >= rules_.mostPeriods ? now : row->since + periods * rules_.periodSeconds;
        if (state.waiting > 0) {
            // The key names the batches by when their accrual started, so the
            // same batches are never paid twice. Nothing waiting writes no row:
            // the key is then still free for the batches to come.
            BankOutcome paid = Bank::ApplyWithin(db,
                                                 {player, state.waiting, 0, LedgerReason::FreeCoins,
                                                  "free:" + std::to_string(row->since)},
                                                 now);
            if (paid.kind != BankOutcome::Kind::Applied) return false;
        }
        SqlStatement update(db, "UPDATE accounts SET free_coins_since = $1 WHERE id = $2");
        update.Bind(1, since).Bind(2, player);
        if (!update.Run()) {
            engine::log::Error("free coins: " + update.error());
            return false;
        }
        collected = FreeCoinsCollected{state.waiting, row->coins + state.waiting};
        return true;
    });
    if (!committed) return std::nullopt;
    return collected;
}

}  // namespace server
