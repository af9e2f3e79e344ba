// The bank on its own: every change a balance and a ledger row together, the
// books always balanced, refusals that leave no trace, request keys used once,
// and many threads on one account neither losing nor doubling a change.

#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "TempDir.h"
#include "TestDatabase.h"
#include "engine/Log.h"
#include "server/Bank.h"
#include "server/FreeCoinBank.h"
#include "server/SqlStatement.h"

namespace {

using server::Balances;
using server::Bank;
using server::BankChange;
using server::BankOutcome;
using server::LedgerReason;
using Kind = BankOutcome::Kind;

// Every bank in these tests is given this constant as its clock, so no result depends on when the
// run happens.
constexpr std::int64_t kNow = 1'700'000'000;

// An account with empty balances, made the way no code path but the bank's would.
std::int64_t NewAccount(server::Storage& storage) {
    // RETURNING hands back the generated id from the insert itself, so one Step both writes the
    // account and fetches the row that Int(0) reads.
    return storage.With([](server::SqlConnection* db) {
        server::SqlStatement s(
            db, "INSERT INTO accounts (name, created_at) VALUES ('p', 0) RETURNING id");
        EXPECT_TRUE(s.Step()) << s.error();
        return s.Int(0);
    });
}

// A query that yields no row gives -1, which no row count can equal, so a failing query fails the
// test instead of passing for an empty ledger.
std::int64_t LedgerRows(server::Storage& storage, std::int64_t player) {
    return storage.With([&](server::SqlConnection* db) {
        server::SqlStatement s(db, "SELECT COUNT(*) FROM ledger WHERE account_id = $1");
        s.Bind(1, player);
        return s.Step() ? s.Int(0) : -1;
    });
}

// Member order matters: the bank is built from storage, so storage must be declared before it, and
// the database is opened only in the constructor body. The two accounts come last because
// inserting them needs the open database.
struct Books {
    engine::log::Capture capture;
    server::Storage storage;
    Bank bank{storage, [] { return kNow; }};
    std::int64_t a = 0, b = 0;
    explicit Books(const std::string& database) {
        EXPECT_TRUE(storage.Open(database));
        a = NewAccount(storage);
        b = NewAccount(storage);
    }
};

// The engine is the test parameter, so each test body below runs once for every engine and asks
// database() for the place to open.
class BankOnEachEngine : public servertest::OnEachEngine {};

// The cases run in order on the same two accounts, so each expected balance builds on the cases
// before it. Inserting or moving one shifts the later numbers.
TEST_P(BankOnEachEngine, EveryOperationKeepsTheBalanceTheSumOfTheLedger) {
    Books books(database());
    const std::int64_t a = books.a, b = books.b;
    constexpr std::int64_t kMost = server::kMostAmount;
    struct Case {
        const char* what;
        BankChange change;
        Kind kind;
        Balances after;  // of the change's player, applied or not
    };
    // For a the coins go 1000, then 500 after the convert. Taking 501 would leave -1 and is
    // refused, and since that refusal leaves "ctr:2" unused, the same key then takes the last 500.
    // From 0 coins a win of exactly kMost fits, and one coin more does not. INT64_MIN has no
    // positive counterpart, so a bound check that merely negated the amount would overflow on it.
    const Case cases[] = {
        {"welcome", {a, 1000, 0, LedgerReason::Welcome, ""}, Kind::Applied, {1000, 0}},
        {"convert", {a, -500, 1, LedgerReason::Convert, "ctr:1"}, Kind::Applied, {500, 1}},
        {"the same request again",
         {a, -500, 1, LedgerReason::Convert, "ctr:1"},
         Kind::Repeat,
         {500, 1}},
        {"the same key, other amounts",
         {a, -100, 9, LedgerReason::Convert, "ctr:1"},
         Kind::Repeat,
         {500, 1}},
        {"another player may use the key",
         {b, 0, 2, LedgerReason::DailyBonus, "ctr:1"},
         Kind::Applied,
         {0, 2}},
        {"coins below zero",
         {a, -501, 1, LedgerReason::Convert, "ctr:2"},
         Kind::BelowZero,
         {500, 1}},
        {"rackets below zero", {b, 0, -3, LedgerReason::Stake, ""}, Kind::BelowZero, {0, 2}},
        {"a refused key stays free",
         {a, -500, 1, LedgerReason::Convert, "ctr:2"},
         Kind::Applied,
         {0, 2}},
        {"down to exactly zero", {b, 0, -2, LedgerReason::Stake, ""}, Kind::Applied, {0, 0}},
        {"an amount above the bound",
         {a, kMost + 1, 0, LedgerReason::Win, ""},
         Kind::TooLarge,
         {0, 2}},
        {"up to the bound", {a, kMost, 0, LedgerReason::Win, ""}, Kind::Applied, {kMost, 2}},
        {"past the bound", {a, 1, 0, LedgerReason::Win, ""}, Kind::TooLarge, {kMost, 2}},
        {"a debit that could wrap",
         {a, INT64_MIN, 0, LedgerReason::Stake, ""},
         Kind::TooLarge,
         {kMost, 2}},
        {"an unknown player", {b + 100, 10, 0, LedgerReason::Win, ""}, Kind::UnknownPlayer, {}},
    };
    // Counts the applied changes only, so a refused or repeated change that still wrote a ledger
    // row shows up as a difference.
    std::int64_t rows = 0;
    for (const Case& c : cases) {
        BankOutcome outcome = books.bank.Apply(c.change);
        EXPECT_EQ(outcome.kind, c.kind) << c.what;
        EXPECT_EQ(outcome.balances, c.after) << c.what;
        // An unknown player has no account to read back. The outcome itself is still compared with
        // empty balances above.
        if (c.kind != Kind::UnknownPlayer) {
            EXPECT_EQ(books.bank.Read(c.change.player), c.after) << c.what;
        }
        if (outcome.kind == Kind::Applied) ++rows;
        EXPECT_EQ(LedgerRows(books.storage, a) + LedgerRows(books.storage, b), rows) << c.what;
        EXPECT_TRUE(books.bank.Audit().empty()) << c.what;
    }
}

TEST_P(BankOnEachEngine, WhatGoesAlongsideIsUndoneWithTheChange) {
    Books books(database());
    // Writes through the connection the bank hands to the companion, so the stamp belongs to the
    // same transaction as the change. Its result tells the bank whether to keep that transaction.
    auto stamp = [&](server::SqlConnection* db, std::int64_t at) {
        server::SqlStatement s(db, "UPDATE accounts SET daily_bonus_at = $1 WHERE id = $2");
        s.Bind(1, at).Bind(2, books.a);
        return s.Run();
    };
    // An account that was never stamped holds NULL, which COALESCE turns into 0. A missing row
    // gives -1, so the two can be told apart.
    auto stamped = [&] {
        return books.storage.With([&](server::SqlConnection* db) {
            server::SqlStatement s(
                db, "SELECT COALESCE(daily_bonus_at, 0) FROM accounts WHERE id = $1");
            s.Bind(1, books.a);
            return s.Step() ? s.Int(0) : -1;
        });
    };
    // The same change with the same key is applied three times. The first attempt fails and must
    // leave the key free, the second is applied, which proves it was free, and the third is a
    // repeat.
    BankChange bonus{books.a, 0, 1, LedgerReason::DailyBonus, "daily:2023-11-14"};
    // A failing companion undoes the balance and the row too.
    EXPECT_EQ(books.bank.Apply(bonus, [](server::SqlConnection*) { return false; }).kind,
              Kind::Failed);
    EXPECT_EQ(books.bank.Read(books.a), (Balances{0, 0}));
    EXPECT_EQ(LedgerRows(books.storage, books.a), 0);

    EXPECT_EQ(books.bank.Apply(bonus, [&](server::SqlConnection* db) { return stamp(db, 5); }).kind,
              Kind::Applied);
    EXPECT_EQ(stamped(), 5);
    // A repeat does not run it again.
    EXPECT_EQ(books.bank.Apply(bonus, [&](server::SqlConnection* db) { return stamp(db, 6); }).kind,
              Kind::Repeat);
    EXPECT_EQ(stamped(), 5);
    EXPECT_EQ(books.bank.Read(books.a), (Balances{0, 1}));
}

TEST_P(BankOnEachEngine, TheSelfCheckNamesAccountsThatDifferFromTheirLedger) {
    Books books(database());
    // Player a holds both coins and rackets and stays consistent, so the audit must pass over a
    // and report b alone.
    books.bank.Apply({books.a, 300, 2, LedgerReason::Welcome, ""});
    books.bank.Apply({books.b, 300, 0, LedgerReason::Welcome, ""});
    EXPECT_TRUE(books.bank.CheckBooks());
    // Changes the balance behind the bank's back: 300 + 7 makes 307 coins, while the ledger still
    // sums to 300.
    books.storage.Exec("UPDATE accounts SET coins = coins + 7 WHERE id = " +
                       std::to_string(books.b));
    auto mismatches = books.bank.Audit();
    ASSERT_EQ(mismatches.size(), 1u);
    EXPECT_EQ(mismatches[0].player, books.b);
    EXPECT_EQ(mismatches[0].balance, (Balances{307, 0}));
    EXPECT_EQ(mismatches[0].ledger, (Balances{300, 0}));
    EXPECT_FALSE(books.bank.CheckBooks());
    EXPECT_TRUE(
        books.capture.Contains("player " + std::to_string(books.b) +
                               " holds 307 coins and 0 rackets, the ledger says 300 and 0"));
}

TEST_P(BankOnEachEngine, FreeCoinsArePaidThroughTheBankOnceABatch) {
    Books books(database());
    // Accrual from the account's creation (0): a batch of 10 every 60 s, 5 at most.
    server::FreeCoinBank freeCoins(books.storage, {60, 10, 5});
    using Paid = std::pair<std::int64_t, std::int64_t>;  // rows, coins
    // SUM over no rows is NULL, so COALESCE is needed for the empty case to read as 0 coins.
    auto rows = [&] {
        return books.storage.With([&](server::SqlConnection* db) {
            server::SqlStatement s(db,
                                   "SELECT COUNT(*), COALESCE(SUM(coins), 0) FROM ledger "
                                   "WHERE account_id = $1 AND reason = 'free_coins'");
            s.Bind(1, books.a);
            return s.Step() ? std::pair(s.Int(0), s.Int(1))
                            : std::pair<std::int64_t, std::int64_t>();
        });
    };
    // At 30 s no batch of 60 s is complete. This call must not move the start of the accrual:
    // counted from 30, the call at 130 would find 100 s and pay one batch instead of two.
    EXPECT_EQ(freeCoins.Collect(books.a, 30)->coins, 0);  // nothing yet: no row
    EXPECT_EQ(rows(), (Paid{0, 0}));
    // The batch that was not yet due when nothing was paid is paid once due.
    EXPECT_EQ(freeCoins.Collect(books.a, 130)->coins, 20);
    // Asking again at the same moment finds the two batches already paid.
    EXPECT_EQ(freeCoins.Collect(books.a, 130)->coins, 0);
    // The 20 coins at 130 covered the time up to 120, so 65 s have passed by 185 and one more
    // batch is due. Had the accrual restarted at 130, only 55 s would have passed and nothing
    // would be paid.
    EXPECT_EQ(freeCoins.Collect(books.a, 185)->coins, 10);
    // Four calls leave two rows, because a call that pays nothing writes none.
    EXPECT_EQ(rows(), (Paid{2, 30}));
    EXPECT_EQ(books.bank.Read(books.a), (Balances{30, 0}));
    EXPECT_TRUE(books.bank.Audit().empty());
}

// On SQLite the threads share one file's storage; on PostgreSQL each thread
// has a connection of its own, as instances of the server sharing it would.
TEST_P(BankOnEachEngine, ThreadsOnOneAccountNeitherLoseNorDoubleAChange) {
    testing_support::TempDir dir("bank");
    engine::log::Capture capture;
    // The local variable hides the fixture's method of the same name already inside its own
    // initializer, hence this->.
    const std::string database = postgres() ? this->database() : dir / "bank.db";
    server::Storage storage;
    ASSERT_TRUE(storage.Open(database));
    Bank bank(storage, [] { return kNow; });
    const std::int64_t player = NewAccount(storage);
    // These 100 coins are a floor: each thread takes out 2 only after its own 3 went in, so no
    // "out" change can be refused for lack of coins. At most the account could hold 100 + 3 * 1200
    // + 5 * 20 = 3800, far below the million each round tries to take.
    ASSERT_EQ(bank.Apply({player, 100, 0, LedgerReason::Welcome, ""}).kind, Kind::Applied);

    // Each thread pays in 3 coins and takes out 2 under keys of its own, takes
    // 1000 coins that are never there, and every thread tries the same shared
    // keys, which must each be paid exactly once.
    constexpr int kThreads = 8, kRounds = 150, kShared = 20;
    std::vector<std::unique_ptr<server::Storage>> instances;
    // Declared after the storages they refer to, so the banks are destroyed first.
    std::vector<std::unique_ptr<Bank>> banks;
    // On SQLite the condition is false at once, both vectors stay empty and the threads use the
    // one bank above.
    for (int t = 0; t < kThreads && postgres(); ++t) {
        instances.push_back(std::make_unique<server::Storage>());
        ASSERT_TRUE(instances.back()->Open(database));
        banks.push_back(std::make_unique<Bank>(*instances.back(), [] { return kNow; }));
    }
    std::vector<std::thread> threads;
    std::atomic<int> applied{0}, sharedApplied{0};
    for (int t = 0; t < kThreads; ++t) {
        // The init capture binds a reference named bank that hides the outer one: the thread's own
        // bank on PostgreSQL, the shared one on SQLite. t is copied because the loop goes on
        // changing it while the thread runs.
        threads.emplace_back([&, t, &bank = postgres() ? *banks[t] : bank] {
            for (int i = 0; i < kRounds; ++i) {
                std::string own = std::to_string(t) + ":" + std::to_string(i);
                applied += bank.Apply({player, 3, 0, LedgerReason::Win, "in:" + own}).kind ==
                           Kind::Applied;
                applied += bank.Apply({player, -2, 1, LedgerReason::Convert, "out:" + own}).kind ==
                           Kind::Applied;
                EXPECT_EQ(bank.Apply({player, -1'000'000, 0, LedgerReason::Stake, ""}).kind,
                          Kind::BelowZero);
                // Eight threads try each of the 20 shared keys, 160 attempts in all, of which 20
                // may be applied.
                if (i < kShared)
                    sharedApplied += bank.Apply({player, 5, 0, LedgerReason::Refund,
                                                 "shared:" + std::to_string(i)})
                                         .kind == Kind::Applied;
            }
        });
    }
    // The counters and balances are final only once every thread has ended.
    for (auto& t : threads) t.join();
    EXPECT_EQ(applied, 2 * kThreads * kRounds);
    EXPECT_EQ(sharedApplied, kShared);
    // With 8 * 150 = 1200 rounds this is 100 + 1200 + 100 = 1400 coins and 1200 rackets.
    EXPECT_EQ(bank.Read(player),
              (Balances{100 + kThreads * kRounds * (3 - 2) + 5 * kShared, kThreads * kRounds}));
    // One welcome row, 2400 rows under the threads' own keys and 20 shared ones make 2421. Refused
    // takings and repeats add nothing.
    EXPECT_EQ(LedgerRows(storage, player), 1 + 2 * kThreads * kRounds + kShared);
    EXPECT_TRUE(bank.Audit().empty());
}

TT_ON_EACH_ENGINE(BankOnEachEngine);

}  // namespace
