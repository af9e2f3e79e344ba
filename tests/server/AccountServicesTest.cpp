// Signing in and out against the whole server over real sockets: the guest's
// secret signs it in again on a new connection, nothing else does, a newer
// sign-in takes the player from the older connection, and "user_data" carries
// every field as the client reads it.

#include <gtest/gtest.h>

#include "SignInLine.h"
#include "TestDatabase.h"
#include "TestServer.h"
#include "protocol/Envelope.h"
#include "server/SqlStatement.h"
#include "server/UserDataEnvelope.h"

namespace {

using engine::Json;
using protocol::MakeEnvelope;
using testing_support::Guest;
using testing_support::GuestSignupEnvelope;
using testing_support::IsRefusal;
using testing_support::Line;
using testing_support::RelogEnvelope;
using testing_support::SignUp;
using Running = testing_support::TestServer;

// The server on each engine: its SQLite file in the data folder, as by
// default, or a fresh PostgreSQL database.
class AccountServicesOnEachEngine : public servertest::OnEachEngine {
  protected:
    // On PostgreSQL the "database" entry is added to whatever settings the test passes; otherwise
    // they go through unchanged and the server uses its default.
    Json On(Json settings = Json::object()) const {
        if (postgres()) settings["database"] = database();
        return settings;
    }
};

// Signs up on one connection, closes it, and signs in on a second with nothing but the id and the
// secret. The coins and rackets must come back as they were at sign-up.
TEST_P(AccountServicesOnEachEngine, AGuestsSecretSignsItInAgainOnANewConnection) {
    Running r(On(Json{{"starting_coins", 750}}));
    Guest guest;
    {
        Line first(r);
        guest = SignUp(first, "device-7");
        EXPECT_EQ(guest.userData["ult"], "guest");
        EXPECT_EQ(guest.userData["coins"], 750);
        EXPECT_EQ(guest.userData["rackets"], 0);
        EXPECT_EQ(guest.userData["un"], "Guest" + guest.id);
        EXPECT_GE(guest.secret.size(), 32u);
        EXPECT_TRUE(first.SignedIn());
    }
    // The starting coins are the account's first ledger row, so the books add up.
    auto welcome = r.server->storage().With([&](server::SqlConnection* db) {
        // The join yields a row only if the account has a ledger entry. Without one the lambda
        // returns an empty string, and the comparison fails instead of reading a column that is
        // not there.
        server::SqlStatement s(db,
                               "SELECT a.device_id, l.coins, l.reason FROM accounts a "
                               "JOIN ledger l ON l.account_id = a.id WHERE a.id = $1");
        // The id travels as text in the envelopes but is a number in the table, so it is converted
        // before binding.
        s.Bind(1, std::stoll(guest.id));
        return s.Step() ? s.Text(0) + " " + std::to_string(s.Int(1)) + " " + s.Text(2) : "";
    });
    EXPECT_EQ(welcome, "device-7 750 welcome");

    Line again(r);
    std::optional<Json> answer = again.Ask(RelogEnvelope(guest.id, guest.secret));
    // Ask() may come back without an answer, so this stops the test before the optional is
    // dereferenced.
    ASSERT_TRUE(answer);
    ASSERT_EQ((*answer)["en"], "user_data") << answer->dump();
    const Json& data = (*answer)["data"];
    EXPECT_EQ(data["id"], guest.id);
    EXPECT_EQ(data["coins"], guest.userData["coins"]);
    EXPECT_EQ(data["rackets"], guest.userData["rackets"]);
    EXPECT_FALSE(data.contains("secret"));  // the client keeps the one it has
    EXPECT_TRUE(again.SignedIn());
    // The login handlers ran: "config" and the free coins follow the profile.
    auto after = [&](std::string_view code) {
        // Searches everything the line has gathered, so the test needs both messages to arrive but
        // does not fix their order.
        return std::any_of(again.seen.begin(), again.seen.end(),
                           [&](const Json& e) { return e["en"] == code; });
    };
    EXPECT_TRUE(after("config"));
    EXPECT_TRUE(after("BCTR"));
}

// Two real accounts are needed, so that a secret valid for one can be tried with the other's id.
// Both sign-up connections are closed before the attempts begin.
TEST_P(AccountServicesOnEachEngine, ForgedRelogsSignNobodyIn) {
    Running r(On());
    Guest mine, theirs;
    {
        Line a(r), b(r);
        mine = SignUp(a, "mine");
        theirs = SignUp(b, "theirs");
    }
    // Each row spoils the id, the secret or how they pair. The wrong secret keeps a real one's
    // length with its characters moved along by one, and the object id comes with the right
    // secret, so only the id's type can refuse it. The digest row makes sure that the digested
    // form is not accepted in place of the secret itself.
    const struct {
        const char* what;
        Json userId;
        Json secret;  // null: no "secret" field
    } cases[] = {
        {"another player's id with my secret", theirs.id, mine.secret},
        {"no secret", theirs.id, nullptr},
        {"an empty secret", theirs.id, ""},
        {"a wrong secret", theirs.id, mine.secret.substr(1) + "A"},
        {"the secret's digest", theirs.id, r.server->storage().SecretDigest(theirs.secret)},
        {"no such account", "999999", mine.secret},
        {"an id that is no number", "me", mine.secret},
        {"an id that is an object", Json{{"id", theirs.id}}, theirs.secret},
        {"a secret that is a number", theirs.id, 12345},
    };
    for (const auto& c : cases) {
        // A new connection for each row keeps one refusal from influencing the next. The text is
        // the same for an unknown account as for a wrong secret, so the answer does not tell which
        // ids exist.
        Line probe(r);
        EXPECT_TRUE(IsRefusal(probe.Ask(RelogEnvelope(c.userId, c.secret)), "RLR", "not signed in"))
            << c.what;
        EXPECT_FALSE(probe.SignedIn()) << c.what;
    }

    // Signed out by its own logout, a connection cannot sign back in with RLR,
    // even with the right secret; a new sign-up on it still works.
    Line out(r);
    // A missing answer turns into an empty Json value, which fails the comparison instead of being
    // dereferenced.
    ASSERT_EQ(out.Ask(RelogEnvelope(mine.id, mine.secret)).value_or(Json())["en"], "user_data");
    out.Send(MakeEnvelope("LOGOUT"));
    EXPECT_FALSE(out.SignedIn());
    EXPECT_TRUE(IsRefusal(out.Ask(RelogEnvelope(mine.id, mine.secret)), "RLR", "not signed in"));
    EXPECT_FALSE(out.SignedIn());
    // The device name is the one "mine" signed up with, yet the id must be new: the device does
    // not identify a guest, only the secret leads back to an account.
    Guest fresh = SignUp(out, "mine");
    EXPECT_NE(fresh.id, mine.id);
    EXPECT_TRUE(out.SignedIn());

    // The logout ended that connection only: the secret still works elsewhere.
    Line elsewhere(r);
    EXPECT_EQ(elsewhere.Ask(RelogEnvelope(mine.id, mine.secret)).value_or(Json())["en"],
              "user_data");
}

TEST_P(AccountServicesOnEachEngine, AStorageErrorIsNoRefusalOfTheSession) {
    Running r(On());
    Guest guest;
    {
        Line first(r);
        guest = SignUp(first, "device-1");
    }
    // "not signed in" would make the client forget its session for good.
    ASSERT_TRUE(r.server->storage().Exec("ALTER TABLE accounts RENAME TO accounts_away"));
    // With the table renamed, the lookup of the account fails while the server keeps running. The
    // reply must carry a text other than the refusal's, and the connection must not count as
    // signed in.
    Line during(r);
    EXPECT_TRUE(IsRefusal(during.Ask(RelogEnvelope(guest.id, guest.secret)), "RLR",
                          "storage error, try again"));
    EXPECT_FALSE(during.SignedIn());
    ASSERT_TRUE(r.server->storage().Exec("ALTER TABLE accounts_away RENAME TO accounts"));
    // The same secret works once the table is back, so the failed attempt has cost the guest
    // nothing.
    Line after(r);
    EXPECT_EQ(after.Ask(RelogEnvelope(guest.id, guest.secret)).value_or(Json())["en"], "user_data");
}

// Follows one player over three connections. Each new sign-in must notify the connection it
// displaces and leave exactly the newest one signed in.
TEST_P(AccountServicesOnEachEngine, ANewerSignInDisplacesTheOlderConnection) {
    Running r(On());
    Line older(r);
    Guest guest = SignUp(older);
    ASSERT_TRUE(older.SignedIn());

    Line newer(r);
    ASSERT_EQ(newer.Ask(RelogEnvelope(guest.id, guest.secret)).value_or(Json())["en"], "user_data");
    // The older line has asked for nothing here; the notice is pushed to it by the other
    // connection's sign-in.
    std::optional<Json> notice = older.Next();
    ASSERT_TRUE(notice);
    EXPECT_EQ((*notice)["en"], "AnotherLogin");
    EXPECT_TRUE((*notice)["data"].empty());

    // Still open, but served nothing that needs a login, and its own RLR (the
    // client reconnecting by itself) cannot take the player back.
    EXPECT_FALSE(older.SignedIn());
    EXPECT_TRUE(
        IsRefusal(older.Ask(RelogEnvelope(guest.id, guest.secret)), "RLR", "not signed in"));
    EXPECT_FALSE(older.client.closed());
    // Asked after the older line's attempt, because a refused RLR that still moved the player
    // would show here.
    EXPECT_TRUE(newer.SignedIn());

    // The reconnect button opens a new connection, which signs in again and
    // displaces the one in between.
    Line reconnected(r);
    ASSERT_EQ(reconnected.Ask(RelogEnvelope(guest.id, guest.secret)).value_or(Json())["en"],
              "user_data");
    // The displaced line gets its own notice, which shows that the rule holds along a chain of
    // sign-ins and not just for the first connection.
    std::optional<Json> second = newer.Next();
    ASSERT_TRUE(second);
    EXPECT_EQ((*second)["en"], "AnotherLogin");
    EXPECT_TRUE(reconnected.SignedIn());
    EXPECT_FALSE(newer.SignedIn());
}

TEST_P(AccountServicesOnEachEngine, MalformedLoginsAreRefusedAndTheConnectionStays) {
    Running r(On());
    Line line(r);
    // The rows go wrong at different depths: no data, data of another type, and nested fields
    // missing or of another type. The refusal names the code that was sent, so the client can
    // match it to its request.
    const struct {
        const char* what;
        Json envelope;
        const char* code;
        const char* message;
    } cases[] = {
        {"RLR with no data", Json{{"en", "RLR"}}, "RLR", "not signed in"},
        {"RLR with text as data", Json{{"en", "RLR"}, {"data", "UserId=1"}}, "RLR",
         "not signed in"},
        {"RLR with a list as data", Json{{"en", "RLR"}, {"data", Json::array({1, 2})}}, "RLR",
         "not signed in"},
        {"RLR whose fdata is text",
         MakeEnvelope("RLR", {{"UserId", "1"}, {"fdata", "{\"en\":\"FBSignup\"}"}}), "RLR",
         "not signed in"},
        {"RLR whose fdata has no data", MakeEnvelope("RLR", {{"fdata", {{"en", "FBSignup"}}}}),
         "RLR", "not signed in"},
        {"FBSignup with no data", Json{{"en", "FBSignup"}}, "FBSignup", "social sign-in refused"},
        {"FBSignup with a number as token", MakeEnvelope("FBSignup", {{"id", "x"}, {"at", 5}}),
         "FBSignup", "social sign-in refused"},
    };
    // All rows share one connection, so every answer also shows that the malformed envelope before
    // it did not close the line.
    for (const auto& c : cases)
        EXPECT_TRUE(IsRefusal(line.Ask(c.envelope), c.code, c.message)) << c.what;
    EXPECT_FALSE(line.SignedIn());
    // A sign-up with odd fields still makes a guest: none of them is needed.
    std::optional<Json> odd = line.Ask(MakeEnvelope("GuestSignup", {{"sno", Json::array()}}));
    ASSERT_TRUE(odd);
    EXPECT_EQ((*odd)["en"], "user_data");
    // TRACKREPO is accepted without a login, and answered with nothing.
    Line fresh(r);
    fresh.Send(MakeEnvelope("TRACKREPO", {{"gt", 1}, {"start", 0}, {"comp", 0}, {"exit", 0}}));
    EXPECT_FALSE(fresh.SignedIn());
    // Looks for any reply that names TRACKREPO as its code. The test for an object comes first
    // because reading a key with a default from a value that is not an object throws.
    EXPECT_TRUE(std::none_of(fresh.seen.begin(), fresh.seen.end(), [](const Json& e) {
        return e.value("data", Json()).is_object() && e["data"].value("code", "") == "TRACKREPO";
    }));
}

TEST(AccountServices, MaintenanceRefusesEveryLogin) {
    Running r(Json{{"maintenance", true}});
    Line line(r);
    // Without maintenance these three would part ways: the sign-up would succeed, and the other
    // two would be refused with texts of their own. Here all must get the same error, so the mode
    // has to be looked at before the login's own data.
    for (const Json& login :
         {GuestSignupEnvelope(), RelogEnvelope("1", "x"), MakeEnvelope("FBSignup")}) {
        std::optional<Json> answer = line.Ask(login);
        ASSERT_TRUE(answer);
        EXPECT_EQ((*answer)["en"], "ERROR");
        EXPECT_EQ((*answer)["data"]["message"], "maintenance");
    }
    EXPECT_FALSE(line.SignedIn());
}

// ---- "user_data" --------------------------------------------------------

enum class Kind { Text, Integer, IntegerText, Boolean, Pac };

// Tells whether a value has the JSON type the client expects; a number sent as text and a number
// sent as a number are different kinds here.
bool HasKind(const Json& value, Kind kind) {
    switch (kind) {
        case Kind::Text:
            return value.is_string();
        case Kind::Integer:
            return value.is_number_integer();
        case Kind::IntegerText: {
            // The empty string needs its own refusal, since all_of is true for an empty range.
            // After that "42" passes, while "-1" and "4.0" fail on a character that is no digit.
            if (!value.is_string() || value.get<std::string>().empty()) return false;
            const std::string text = value.get<std::string>();
            return std::all_of(text.begin(), text.end(),
                               [](char c) { return c >= '0' && c <= '9'; });
        }
        case Kind::Boolean:
            return value.is_boolean();
        case Kind::Pac:
            // The order matters: the length is known before any element is indexed, and each type
            // before its value is fetched, as fetching the wrong type throws. [4, 8, "#d00a0c"]
            // passes; the upper limits of the two indices are not looked at here.
            return value.is_array() && value.size() == 3 && value[0].is_number_integer() &&
                   value[0].get<int>() >= 1 && value[1].is_number_integer() &&
                   value[1].get<int>() >= 1 && value[2].is_string() &&
                   value[2].get<std::string>().size() == 7 && value[2].get<std::string>()[0] == '#';
    }
    return false;
}

TEST(UserData, EveryFieldIsTypedAsTheClientReadsIt) {
    const struct {
        const char* key;
        Kind kind;
    } fields[] = {
        {"ult", Kind::Text},
        {"id", Kind::IntegerText},
        {"un", Kind::Text},
        {"pp", Kind::Text},
        {"friend", Kind::IntegerText},
        {"noticount", Kind::IntegerText},
        {"inboxcount", Kind::IntegerText},
        {"coins", Kind::Integer},
        {"rackets", Kind::Integer},
        {"dailybonus", Kind::Boolean},
        {"rateus", Kind::Integer},
        {"admincount", Kind::Integer},
        {"feedback", Kind::Boolean},
        {"rejoin", Kind::Boolean},
        {"rfl", Kind::Text},
        {"pac", Kind::Pac},
        {"pushflag", Kind::Boolean},
    };
    server::Account account;
    account.id = 42;
    account.name = "Zoë";
    account.coins = 12'345'678'901;  // beyond what a 32-bit float holds exactly
    account.rackets = 3;
    account.batColor = "#D00A0C";
    Json envelope = server::UserDataEnvelope(account, 1'700'000'000, {}, "s3cret");
    ASSERT_EQ(envelope["en"], "user_data");
    const Json& data = envelope["data"];
    for (const auto& f : fields) {
        ASSERT_TRUE(data.contains(f.key)) << f.key;
        EXPECT_TRUE(HasKind(data[f.key], f.kind)) << f.key << " = " << data[f.key].dump();
    }
    // Read back as 64 bits, because the amount is above 4,294,967,295 and would not fit a 32-bit
    // integer.
    EXPECT_EQ(data["coins"].get<std::int64_t>(), 12'345'678'901);
    EXPECT_EQ(data["ult"], "guest");
    EXPECT_EQ(data["rejoin"], false);
    EXPECT_EQ(data["secret"], "s3cret");
    // The one extra entry is "secret", so a field added to the envelope fails here until it is
    // listed in the table with its kind.
    EXPECT_EQ(data.size(), std::size(fields) + 1);
    // Without the secret argument the key is left out altogether, not sent empty; signing in again
    // relies on this.
    EXPECT_FALSE(server::UserDataEnvelope(account, 0)["data"].contains("secret"));
    account.socialId = "dev-1";
    // The login type follows from the account: a social id turns "guest" into "FBSignup".
    EXPECT_EQ(server::UserDataEnvelope(account, 0)["data"]["ult"], "FBSignup");
}

TEST(UserData, TheCustomisationIsSentInRange) {
    const struct {
        std::int64_t table, bat;
        std::string color;
        Json expected;
    } cases[] = {
        {1, 1, "#ffffff", Json::array({1, 1, "#ffffff"})},
        {4, 8, "#D00A0C", Json::array({4, 8, "#d00a0c"})},
        {0, -1, "#12345", Json::array({1, 1, "#d00a0c"})},
        {5, 9, "red", Json::array({1, 1, "#d00a0c"})},
        {2, 3, "#12345g", Json::array({2, 3, "#d00a0c"})},
    };
    for (const auto& c : cases) {
        server::Account account;
        account.tableIndex = c.table;
        account.batIndex = c.bat;
        account.batColor = c.color;
        EXPECT_EQ(server::CustomisationOf(account), c.expected) << c.table << " " << c.color;
    }
}

TEST(UserData, TheDailyBonusIsDueOncePerUtcDay) {
    // A multiple of 86,400 (19,676 days), so the offsets in the rows are seconds since midnight
    // UTC.
    constexpr std::int64_t kDayStart = 1'700'006'400;  // 2023-11-15 00:00:00 UTC
    const struct {
        std::optional<std::int64_t> claimedAt;
        std::int64_t now;
        bool due;
    } cases[] = {
        {std::nullopt, kDayStart + 10, true},
        {kDayStart - 1, kDayStart, true},
        {kDayStart, kDayStart + 86'399, false},
        {kDayStart + 5'000, kDayStart + 6'000, false},
        {kDayStart + 5'000, kDayStart + 86'400, true},
    };
    for (const auto& c : cases) {
        server::Account account;
        account.dailyBonusAt = c.claimedAt;
        EXPECT_EQ(server::DailyBonusDue(account, c.now), c.due) << c.now - kDayStart;
    }
}

// The TEST_P bodies above only define a pattern; they run once the suite is instantiated with its
// engines.
TT_ON_EACH_ENGINE(AccountServicesOnEachEngine);

}  // namespace
