/*
 * Builds the "user_data" envelope that answers a sign-in from an account row and the extras handed
 * in by the caller. Stored customisation is brought into range on the way out, without touching
 * the account, and the daily bonus flag is worked out from `now`, so the same inputs give the same
 * data.
 */
#include "server/UserDataEnvelope.h"

#include <cctype>

#include "protocol/Envelope.h"

namespace server {
namespace {

constexpr std::int64_t kDay = 24 * 60 * 60;

// A value outside 1..most becomes 1 rather than the nearest bound: with most = 4, both 0 and 9
// give 1.
std::int64_t InRange(std::int64_t value, std::int64_t most) {
    return value >= 1 && value <= most ? value : 1;
}

std::string CheckedColor(const std::string& color) {
    bool valid = color.size() == 7 && color[0] == '#';
    // Starts after the '#' and stops at the first character that is not a hex digit.
    for (size_t i = 1; valid && i < color.size(); ++i)
        valid = std::isxdigit(static_cast<unsigned char>(color[i])) != 0;
    if (!valid) return std::string(kDefaultBatColor);
    std::string lower = color;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

}  // namespace

engine::Json CustomisationOf(const Account& account) {
    return engine::Json::array({InRange(account.tableIndex, kTableChoices),
                                InRange(account.batIndex, kBatChoices),
                                CheckedColor(account.batColor)});
}

bool DailyBonusDue(const Account& account, std::int64_t now) {
    // The second modulo keeps the remainder in 0..kDay-1 for a negative `now` too, as % takes the
    // dividend's sign. For now = 90000 the day starts at 86400: a claim at 86399 makes the bonus
    // due, one at 86400 does not.
    std::int64_t dayStart = now - ((now % kDay) + kDay) % kDay;
    return !account.dailyBonusAt || *account.dailyBonusAt < dayStart;
}

engine::Json UserDataEnvelope(const Account& account, std::int64_t now, const ProfileExtras& extras,
                              const std::string& issuedSecret) {
    engine::Json data = engine::Json::object();
    data["ult"] = account.IsGuest() ? "guest" : "FBSignup";
    data["id"] = std::to_string(account.id);
    data["un"] = account.name;
    data["pp"] = account.picture;
    data["friend"] = std::to_string(extras.friends);
    data["noticount"] = std::to_string(extras.notifications);
    data["inboxcount"] = std::to_string(extras.inbox);
    data["coins"] = account.coins;
    data["rackets"] = account.rackets;
    data["dailybonus"] = DailyBonusDue(account, now);
    data["rateus"] = extras.rateUs;
    data["admincount"] = extras.adminMessages;
    data["feedback"] = extras.feedbackSent;
    data["rejoin"] = extras.rejoin;
    data["rfl"] = extras.referralLink;
    data["pac"] = CustomisationOf(account);
    data["pushflag"] = account.pushOn;
    if (!issuedSecret.empty()) data["secret"] = issuedSecret;
    return protocol::MakeEnvelope("user_data", std::move(data));
}

}  // namespace server
