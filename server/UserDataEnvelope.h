#pragma once
// "user_data": the profile that answers a sign-in. The client reads its fields
// in this order and stops at the first one that is missing or of the wrong
// kind, so every field is always present and typed as it is read:
//
//   "ult" text        "guest" for a guest, "FBSignup" for a social account
//   "id" text         the account's id
//   "un" text         the name
//   "pp" text         the picture's address ("" for none)
//   "friend" text     number of friends, as text
//   "noticount" text  unread notifications, as text
//   "inboxcount" text unread inbox messages, as text
//   "coins" integer   "rackets" integer
//   "dailybonus" bool the daily bonus is due (none claimed yet this UTC day)
//   "rateus" int      "admincount" int    "feedback" bool
//   "rejoin" bool     an unfinished match follows as "RLRR"
//   "rfl" text        the referral link
//   "pac" [table int >= 1, bat int >= 1, "#rrggbb"]
//   "pushflag" bool
//   "secret" text     only in the answer that issued the player's secret

#include <cstdint>
#include <string>

#include "engine/Json.h"
#include "server/AccountStore.h"

namespace server {

// What the answer says beyond the account's own row; features that keep these
// counts fill them in.
struct ProfileExtras {
    int friends = 0;
    int notifications = 0;
    int inbox = 0;
    int rateUs = 0;
    int adminMessages = 0;
    bool feedbackSent = false;
    bool rejoin = false;
    std::string referralLink;
};

// As many table models and racket patterns as the game has; a stored choice
// outside them is sent as choice 1, a colour that is not "#rrggbb" as the
// game's default racket colour.
inline constexpr std::int64_t kTableChoices = 4;
inline constexpr std::int64_t kBatChoices = 8;
inline constexpr std::string_view kDefaultBatColor = "#d00a0c";

// The "pac" array of an account, in range.
engine::Json CustomisationOf(const Account& account);

// True when no daily bonus was claimed since the start of the UTC day of `now`.
bool DailyBonusDue(const Account& account, std::int64_t now);

// The whole envelope at `now` (unix seconds). `issuedSecret` non-empty adds
// "secret".
engine::Json UserDataEnvelope(const Account& account, std::int64_t now,
                              const ProfileExtras& extras = {},
                              const std::string& issuedSecret = "");

}  // namespace server
