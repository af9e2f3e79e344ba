#pragma once
// The requests that read or move a player's coins and rackets, always the
// session's own player's (never one named in the body), always through the bank:
//   "BETLIST"     -> "BETLISTR" {"array": the stakes offered (setting bet_list)}
//   "CHECKCOINS"  {"coins": stake} -> "CHECKCOINSR" {"coins": balance, "betCoins":
//                 stake, "offline": false, "flag": true when the stake is not
//                 offered or above the balance}; nothing is taken yet
//   "CTR"         {"coins", "rid"} -> rackets = coins / price (whole rackets, the
//                 rest of the coins stays), then "CTRR", "update_coins" and
//                 "update_rackets"; a repeated "rid" moves nothing and answers
//                 the same with the balances as they stand; a refusal (not a
//                 whole number, below the price, above the balance) is "OFR"
//                 {"coins": 0, "table": false}
//   "REFBAT"      -> "REFBATR" {"inf": referral coins waiting}: always 0, since
//                 referral rewards are not given yet
//   "CLAIM_BONUS" the daily bonus rackets, once per UTC day, then "update_rackets"
//                 (also when today's bonus was already taken: the balance as it is)
// Amounts in requests are whole numbers, as JSON integers or integer text;
// decimals, exponents, negatives and amounts above kMostAmount are refused.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/Json.h"
#include "server/Bank.h"
#include "server/RequestRouter.h"
#include "server/ServerSettings.h"

namespace server {

// A whole amount from a request: a JSON integer, or text of decimal digits only;
// nullopt for anything else, a negative, or above kMostAmount.
std::optional<std::int64_t> ReadAmount(const engine::Json& value);

// The request key of a day's bonus: "daily:" + the UTC date (YYYY-MM-DD) of `now`.
std::string DailyBonusKey(std::int64_t now);

class BankServices {
  public:
    using WallClock = std::function<std::int64_t()>;  // unix seconds

    BankServices(const ServerSettings& settings, Bank& bank, WallClock wallClock);
    void Register(RequestRouter& router);

  private:
    void CheckCoins(RequestContext& context, const engine::Json& envelope);
    void Convert(RequestContext& context, const engine::Json& envelope);
    void ClaimBonus(RequestContext& context);

    const ServerSettings& settings_;
    Bank& bank_;
    WallClock wallClock_;
};

}  // namespace server
