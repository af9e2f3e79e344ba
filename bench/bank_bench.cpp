// The bank's transfer rate on each engine: one transaction takes a stake from
// one account and pays it to another, each with its ledger row, under a key of
// its own. SQLite is a file in /tmp; PostgreSQL is the database named by
// TT_BENCH_POSTGRES (a postgresql:// address whose tables may be dropped), and
// the case is skipped without it.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/Log.h"
#include "server/Bank.h"
#include "server/SqlStatement.h"
#include "server/Storage.h"

namespace {

using server::BankChange;
using server::BankOutcome;
using server::LedgerReason;

std::int64_t NewAccount(server::Storage& storage) {
    return storage.With([](server::SqlConnection* db) {
        server::SqlStatement s(
            db, "INSERT INTO accounts (name, created_at) VALUES ('bench', 0) RETURNING id");
        return s.Step() ? s.Int(0) : 0;
    });
}

void Transfer(benchmark::State& state, server::Storage& storage) {
    server::Bank bank(storage, [] { return std::int64_t{1'700'000'000}; });
    const std::int64_t from = NewAccount(storage), to = NewAccount(storage);
    bank.Apply({from, 1'000'000'000, 0, LedgerReason::Welcome, ""});
    std::int64_t n = 0;
    for (auto _ : state) {
        const std::string key = "bench:" + std::to_string(++n);
        bool moved = storage.Transaction([&](server::SqlConnection& db) {
            return server::Bank::ApplyWithin(&db, {from, -1, 0, LedgerReason::Stake, key}, 0)
                           .kind == BankOutcome::Kind::Applied &&
                   server::Bank::ApplyWithin(&db, {to, 1, 0, LedgerReason::Win, key}, 0).kind ==
                       BankOutcome::Kind::Applied;
        });
        if (!moved) {
            state.SkipWithError("a transfer failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}

void BankTransferSqlite(benchmark::State& state) {
    engine::log::SetConsole(false);
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("tt-bank-bench-" + std::to_string(::getpid()));
    {
        server::Storage storage;
        if (storage.Open((folder / "bank.db").string()))
            Transfer(state, storage);
        else
            state.SkipWithError("cannot open the SQLite file");
    }
    std::filesystem::remove_all(folder);
    engine::log::SetConsole(true);
}
BENCHMARK(BankTransferSqlite)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BankTransferPostgres(benchmark::State& state) {
    const char* address = std::getenv("TT_BENCH_POSTGRES");
    if (!address || !*address) {
        state.SkipWithError("TT_BENCH_POSTGRES names no PostgreSQL");
        return;
    }
    engine::log::SetConsole(false);
    server::Storage storage;
    if (storage.Open(address))
        Transfer(state, storage);
    else
        state.SkipWithError("cannot open the PostgreSQL database");
    engine::log::SetConsole(true);
}
BENCHMARK(BankTransferPostgres)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
