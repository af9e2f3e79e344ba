#pragma once
// The bank: the one place a player's coins and rackets change. Every change is
// one transaction that updates the account and writes one ledger row with its
// reason, so a balance is always the sum of its ledger rows. A change may carry
// a request key (a client's request id, a match, a day's bonus): a key is used
// once per player, and a change that repeats it moves nothing and reports the
// balances as they stand.
//
// Amounts are whole numbers (int64). A change that would take a balance below
// zero, or beyond the largest amount the bank keeps, is refused and leaves no
// trace.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/Storage.h"

namespace server {

// Why a balance changed; stored as its word in the ledger.
enum class LedgerReason {
    Opening,    // the balance an account held before the ledger existed
    Welcome,    // the starting coins of a new account
    Convert,    // coins turned into rackets
    FreeCoins,  // the free-coin batches collected
    DailyBonus,
    Referral,
    Stake,   // coins put on a match
    Win,     // a match's prize
    Refund,  // a stake given back
};
std::string_view ReasonWord(LedgerReason reason);

struct Balances {
    std::int64_t coins = 0;
    std::int64_t rackets = 0;
    bool operator==(const Balances&) const = default;
};

struct BankChange {
    std::int64_t player = 0;
    std::int64_t coins = 0;  // added (negative: taken)
    std::int64_t rackets = 0;
    LedgerReason reason = LedgerReason::Opening;
    std::string requestKey;  // "" for none
};

struct BankOutcome {
    enum class Kind {
        Applied,        // balances are the new ones
        Repeat,         // the key was used before: nothing moved, balances as they stand
        BelowZero,      // refused; balances as they stand
        TooLarge,       // refused: a balance would pass kMostAmount; balances as they stand
        UnknownPlayer,  // refused
        Failed,         // storage error; nothing moved
    };
    Kind kind = Kind::Failed;
    Balances balances;
    // The change happened now or before (a repeat).
    bool done() const { return kind == Kind::Applied || kind == Kind::Repeat; }
};

// The largest balance and the largest single amount the bank handles: far
// above any economy of the game, far below where int64 arithmetic could wrap.
inline constexpr std::int64_t kMostAmount = 1'000'000'000'000'000;  // 10^15

// An account whose balance differs from the sum of its ledger rows.
struct LedgerMismatch {
    std::int64_t player = 0;
    Balances balance;  // on the account
    Balances ledger;   // the sum of its rows
};

class Bank {
  public:
    using WallClock = std::function<std::int64_t()>;  // unix seconds, for the rows' "at"

    Bank(Storage& storage, WallClock wallClock);

    // One transaction. `alongside`, when given, runs inside it after a change
    // that is applied (not for a repeat or a refusal), with the same connection;
    // returning false undoes the whole change (Failed). The account's row is
    // locked first, so two changes of one account at once, from two instances
    // of the server, end as one after the other, and a repeated key still
    // moves nothing.
    BankOutcome Apply(const BankChange& change,
                      const std::function<bool(SqlConnection* db)>& alongside = {});

    // The same inside a transaction the caller runs (Storage::Transaction), so
    // that other tables' changes go with the balance's. A refusal writes
    // nothing; the caller decides whether to commit the rest.
    static BankOutcome ApplyWithin(SqlConnection* db, const BankChange& change, std::int64_t now);

    std::optional<Balances> Read(std::int64_t player);

    // Every account whose balance is not the sum of its ledger rows.
    std::vector<LedgerMismatch> Audit();
    // The start-up self check: a log line for each mismatch (the first few),
    // none when the books agree. Never stops the server; true when they agree.
    bool CheckBooks();

  private:
    Storage& storage_;
    WallClock wallClock_;
};

}  // namespace server
