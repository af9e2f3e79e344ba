#pragma once
// The free coins of each player: a batch of coins accrues every period, up to a
// cap of periods, and waits until the player collects it. The bank keeps only
// when accrual started (in the accounts table), so the state survives a restart
// of the server and of the client, and the clock decides the rest.

#include <cstdint>
#include <optional>

#include "server/Storage.h"

namespace server {

struct FreeCoinRules {
    std::int64_t periodSeconds = 120;  // one batch accrues each period
    std::int64_t coinsPerPeriod = 10;
    std::int64_t mostPeriods = 5;  // batches that can wait at most
};

struct FreeCoinState {
    std::int64_t waiting = 0;        // coins ready to collect
    std::int64_t secondsToNext = 0;  // until the next batch; 0 once the cap is reached
};

struct FreeCoinsCollected {
    std::int64_t coins = 0;    // moved to the balance now
    std::int64_t balance = 0;  // the balance after it
};

class FreeCoinBank {
  public:
    FreeCoinBank(Storage& storage, FreeCoinRules rules) : storage_(storage), rules_(rules) {}

    const FreeCoinRules& rules() const { return rules_; }

    // At `now` (unix seconds); nullopt for an unknown player or a storage error.
    std::optional<FreeCoinState> State(std::int64_t player, std::int64_t now);
    // Moves the waiting coins to the balance in one transaction, through the
    // bank (a "free_coins" ledger row); the time spent towards the next batch is
    // kept unless the cap was reached.
    std::optional<FreeCoinsCollected> Collect(std::int64_t player, std::int64_t now);

    // The state after `elapsed` seconds of accrual (elapsed below 0 counts as 0).
    static FreeCoinState Compute(const FreeCoinRules& rules, std::int64_t elapsed);

  private:
    Storage& storage_;
    FreeCoinRules rules_;
};

}  // namespace server
