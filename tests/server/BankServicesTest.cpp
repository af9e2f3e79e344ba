// The bank's requests through the router, as a signed-in session sends them:
// the answers printed exactly (field names and JSON types: a stake printed 500.0
// where 500 belongs is a fault), the refusals, the request id used once, the
// daily bonus once per UTC day, and the player always the session's own.

#include <gtest/gtest.h>

#include "TestDatabase.h"
#include "TestServer.h"
#include "engine/Log.h"
#include "protocol/Envelope.h"
#include "server/BankServices.h"
#include "server/SqlStatement.h"

namespace {

using engine::Json;
using server::Balances;

constexpr std::int64_t kNow = 1'700'000'000;      // 2023-11-14 22:13:20 UTC
// A multiple of 86400, so the UTC day turns exactly here, 6400 seconds after kNow.
constexpr std::int64_t kNextDay = 1'700'006'400;  // 2023-11-15 00:00:00 UTC
// The answer to a refused conversion. Its "coins" is 0 whatever the balance: the tests expect it
// with 1000 coins in hand as well as with none.
const std::string kOfr = R"({"data":{"coins":0,"table":false},"en":"OFR"})";

// Plays the connection's part for the handlers. The player is an open field, so a test can sign
// the session out by resetting it.
class SessionContext : public server::RequestContext {
  public:
    const std::string& SessionId() const override { return id; }
    std::optional<std::int64_t> PlayerId() const override { return player; }
    void BindPlayer(std::int64_t playerId) override { player = playerId; }
    // Printed at once, because the text keeps 500 and 500.0 apart and fixes the order of the
    // fields.
    void Reply(const Json& envelope) override { replies.push_back(engine::json::Print(envelope)); }

    std::string id = "s1";
    std::optional<std::int64_t> player;
    std::vector<std::string> replies;
};

// Inserts the row directly and names no balance in it. Coins are entered afterwards through the
// bank, so that the ledger accounts for them and Audit finds nothing.
std::int64_t NewAccount(server::Storage& storage) {
    return storage.With([](server::SqlConnection* db) {
        server::SqlStatement s(
            db, "INSERT INTO accounts (name, created_at) VALUES ('p', 0) RETURNING id");
        EXPECT_TRUE(s.Step()) << s.error();
        return s.Int(0);
    });
}

// The bank and the services read wallClock through lambdas that hold `this`: setting it moves both
// clocks together, and a Counter must stay where it was built. Storage and settings are declared
// before the members constructed from them.
struct Counter {
    engine::log::Capture capture;
    server::Storage storage;
    std::int64_t wallClock = kNow;
    server::Bank bank{storage, [this] { return wallClock; }};
    // The numbers the expected replies rest on: a racket costs 250 coins, three stakes are
    // offered, and a daily bonus is 2 rackets.
    server::ServerSettings settings = server::SettingsFromJson({{"aes_key", "k"},
                                                                {"aes_iv", "i"},
                                                                {"racket_price", 250},
                                                                {"bet_list", {100, 500, 2500}},
                                                                {"daily_bonus_rackets", 2}})
                                          .settings;
    server::BankServices services{settings, bank, [this] { return wallClock; }};
    server::RequestRouter router;
    SessionContext session;
    std::int64_t player = 0, other = 0;

    explicit Counter(const std::string& database) {
        EXPECT_TRUE(storage.Open(database));
        player = NewAccount(storage);
        // A second account with the same 1000 coins; a payment booked to the wrong player would
        // show in its balance.
        other = NewAccount(storage);
        bank.Apply({player, 1000, 0, server::LedgerReason::Welcome, ""});
        bank.Apply({other, 1000, 0, server::LedgerReason::Welcome, ""});
        services.Register(router);
        session.BindPlayer(player);
    }
    std::vector<std::string> Send(const std::string& code, const Json& data) {
        // Clears the last request's replies first, so the result holds just what this request
        // brought about.
        session.replies.clear();
        router.Dispatch(session, protocol::MakeEnvelope(code, data), protocol::Carrier::Req);
        return session.replies;
    }
};

// The three envelopes of a conversion in their order: the acknowledgement, then both balances as
// they stand afterwards. A repeated request id is answered with the same three.
std::vector<std::string> Converted(std::int64_t coins, std::int64_t rackets) {
    return {R"({"data":{},"en":"CTRR"})",
            R"({"data":{"coins":)" + std::to_string(coins) + R"(},"en":"update_coins"})",
            R"({"data":{"rackets":)" + std::to_string(rackets) + R"(},"en":"update_rackets"})"};
}

// A flag of true means the stake is refused. The balance is sent either way, and a stake that
// could not be read is printed as 0.
std::string CheckCoinsR(std::int64_t balance, std::int64_t stake, bool refused) {
    return R"({"data":{"betCoins":)" + std::to_string(stake) + R"(,"coins":)" +
           std::to_string(balance) + R"(,"flag":)" + (refused ? "true" : "false") +
           R"(,"offline":false},"en":"CHECKCOINSR"})";
}

class BankServicesOnEachEngine : public servertest::OnEachEngine {};

TEST_P(BankServicesOnEachEngine, AnswersFieldForFieldInTheirTypes) {
    Counter c(database());
    struct Case {
        const char* what;
        std::string code;
        Json data;
        std::vector<std::string> replies;
    };
    // The rows run in order on one account. From 1000 coins, 600 buy two rackets for 500, leaving
    // 500 and 2; the repeated id changes nothing; 250 more leave 250 and 3; 250 without an id
    // leave 0 and 4. The bonus then makes 6 rackets, and the second claim leaves them at 6.
    const Case cases[] = {
        {"the stakes, bare integers in order",
         "BETLIST",
         Json::object(),
         {R"({"data":{"array":[100,500,2500]},"en":"BETLISTR"})"}},
        {"a stake offered and covered",
         "CHECKCOINS",
         {{"coins", 500}, {"flag", 0}},
         {CheckCoinsR(1000, 500, false)}},
        {"the stake as text",
         "CHECKCOINS",
         {{"coins", "100"}, {"flag", 0}},
         {CheckCoinsR(1000, 100, false)}},
        {"a stake not offered",
         "CHECKCOINS",
         {{"coins", 250}, {"flag", 0}},
         {CheckCoinsR(1000, 250, true)}},
        {"a stake above the balance",
         "CHECKCOINS",
         {{"coins", 2500}, {"flag", 0}},
         {CheckCoinsR(1000, 2500, true)}},
        {"a stake in exponent form",
         "CHECKCOINS",
         {{"coins", "1E+02"}, {"flag", 0}},
         {CheckCoinsR(1000, 0, true)}},
        {"no stake", "CHECKCOINS", Json::object(), {CheckCoinsR(1000, 0, true)}},
        {"600 coins buy two rackets, 100 stay",
         "CTR",
         {{"coins", "600"}, {"rid", "00aa11bb22cc33dd"}},
         Converted(500, 2)},
        {"the same request id again",
         "CTR",
         {{"coins", "600"}, {"rid", "00aa11bb22cc33dd"}},
         Converted(500, 2)},
        {"coins as a JSON integer, the body naming someone else",
         "CTR",
         {{"coins", 250}, {"rid", "2"}, {"UserId", "other"}, {"ID", 2}},
         Converted(250, 3)},
        {"no request id", "CTR", {{"coins", "250"}}, Converted(0, 4)},
        {"nothing left to convert", "CTR", {{"coins", "250"}, {"rid", "3"}}, {kOfr}},
        {"the daily bonus",
         "CLAIM_BONUS",
         "\"{}\"",
         {R"({"data":{"rackets":6},"en":"update_rackets"})"}},
        {"the daily bonus again the same day",
         "CLAIM_BONUS",
         Json::object(),
         {R"({"data":{"rackets":6},"en":"update_rackets"})"}},
        {"no referral rewards yet",
         "REFBAT",
         Json::object(),
         {R"({"data":{"inf":0},"en":"REFBATR"})"}},
    };
    for (const Case& k : cases) EXPECT_EQ(c.Send(k.code, k.data), k.replies) << k.what;
    EXPECT_EQ(c.bank.Read(c.player), (Balances{0, 6}));
    EXPECT_EQ(c.bank.Read(c.other), (Balances{1000, 0}));  // never the body's player
    EXPECT_TRUE(c.bank.Audit().empty());
}

TEST_P(BankServicesOnEachEngine, ConversionsThatAreNotWholeCoinsWithinTheBalanceAreRefused) {
    Counter c(database());
    // Each value fails for a reason of its own: 249 is below the price of one racket, 250.0f is a
    // JSON float though whole, and "1000000000000001" is one above the largest amount taken for a
    // stake. "1250" is a clean five rackets, but 250 more than the account holds.
    const Json refused[] = {"249",
                            "250.0",
                            "2.5e2",
                            "1E+03",
                            "-250",
                            "+250",
                            " 250",
                            "",
                            "abc",
                            "0x100",
                            "99999999999999999999",
                            250.0f,
                            -250,
                            0,
                            true,
                            nullptr,
                            Json::array({250}),
                            "1000000000000001",
                            "1250"};  // the last: above the balance
    // Each attempt uses the same id "ab", which the last check of this test depends on.
    for (const Json& coins : refused) {
        EXPECT_EQ(c.Send("CTR", {{"coins", coins}, {"rid", "ab"}}), std::vector{kOfr})
            << engine::json::Print(coins);
    }
    EXPECT_EQ(c.Send("CTR", "\"{}\""), std::vector{kOfr});  // "data" that is no object
    // The amount is good here, so the refusal rests on the id: path characters, 65 letters, a
    // number instead of text, and empty text. An empty id is not the same as a missing one, which
    // converts. The answer is an ERROR envelope, not OFR.
    for (const Json& rid : {Json("../../x"), Json(std::string(65, 'a')), Json(7), Json("")}) {
        auto replies = c.Send("CTR", {{"coins", "250"}, {"rid", rid}});
        ASSERT_EQ(replies.size(), 1u);
        EXPECT_EQ(replies[0], R"({"data":{"code":"CTR","message":"bad request id"},"en":"ERROR"})");
    }
    EXPECT_EQ(c.bank.Read(c.player), (Balances{1000, 0}));
    // The refused id was never used: the same id converts now.
    EXPECT_EQ(c.Send("CTR", {{"coins", "1000"}, {"rid", "ab"}}), Converted(0, 4));
}

TEST_P(BankServicesOnEachEngine, TheDailyBonusOncePerUtcDayAndStamped) {
    Counter c(database());
    // The time of the last bonus as stored: 0 when there was none, -1 if the account is not found.
    auto stamp = [&] {
        return c.storage.With([&](server::SqlConnection* db) {
            server::SqlStatement s(
                db, "SELECT COALESCE(daily_bonus_at, 0) FROM accounts WHERE id = $1");
            s.Bind(1, c.player);
            return s.Step() ? s.Int(0) : -1;
        });
    };
    auto rackets = [&] { return c.bank.Read(c.player)->rackets; };
    // The key carries the UTC date, so a claim belongs to a calendar day and not to a span of 24
    // hours.
    EXPECT_EQ(server::DailyBonusKey(kNow), "daily:2023-11-14");
    c.Send("CLAIM_BONUS", "\"{}\"");
    EXPECT_EQ(rackets(), 2);
    EXPECT_EQ(stamp(), kNow);
    c.wallClock = kNextDay - 1;  // the last second of the same day
    c.Send("CLAIM_BONUS", "\"{}\"");
    EXPECT_EQ(rackets(), 2);
    // The claim that paid nothing must not move the stamp to its own time.
    EXPECT_EQ(stamp(), kNow);
    // One second after the refused claim and 6400 after the first, a new day pays again.
    c.wallClock = kNextDay;
    c.Send("CLAIM_BONUS", "\"{}\"");
    EXPECT_EQ(rackets(), 4);
    EXPECT_EQ(stamp(), kNextDay);
}

TEST(BankServices, TheStakesOfferedAreWholeNumbersNoneTwice) {
    // Gives the list as read, or nullopt when an error names bet_list; errors about other settings
    // are passed over. A null value leaves the key out altogether, which brings the default list.
    auto read = [](const Json& value) {
        Json values = {{"aes_key", "k"}, {"aes_iv", "i"}};
        if (!value.is_null()) values["bet_list"] = value;
        auto outcome = server::SettingsFromJson(values);
        bool refused = false;
        for (const std::string& e : outcome.errors) refused |= e.find("bet_list") != e.npos;
        return refused ? std::nullopt : std::optional(outcome.settings.betList);
    };
    using List = std::vector<std::int64_t>;
    EXPECT_EQ(read(nullptr), (List{100, 500, 1000, 2500, 5000}));
    EXPECT_EQ(read(Json::array({5000, 100})), (List{5000, 100}));  // in the order given
    EXPECT_EQ(read("250, 750"), (List{250, 750}));                 // as on the command line
    // Ten to the fifteenth is still taken; one more is among the refused values below.
    EXPECT_EQ(read("[1,1000000000000000]"), (List{1, 1'000'000'000'000'000}));
    // An empty list is accepted as it is and not replaced by the default.
    EXPECT_EQ(read(Json::array()), List{});
    // The numbers 1 to 33 are distinct and in range, so their count is the one thing that can be
    // refused.
    Json tooMany = Json::array();
    for (int i = 1; i <= 33; ++i) tooMany.push_back(i);
    // Also refused: a repeated stake, zero, a negative, a fraction, exponent form, an empty item
    // between commas and a nested list.
    for (const Json& bad : {Json::array({100, 100}), Json::array({0}), Json::array({-5}),
                            Json::array({100.5f}), Json("1e3"), Json("100,,500"), Json("abc"),
                            Json::array({Json::array({1})}), Json("1000000000000001"), tooMany})
        EXPECT_FALSE(read(bad)) << engine::json::Print(bad);
}

TEST_P(BankServicesOnEachEngine, NothingWithoutASignedInPlayer) {
    Counter c(database());
    // Signs the session out. The bodies below still name a real account in UserId, which must not
    // take the place of the session's player.
    c.session.player.reset();
    for (const char* code : {"BETLIST", "CHECKCOINS", "CTR", "REFBAT", "CLAIM_BONUS"}) {
        auto replies = c.Send(code, {{"coins", "500"}, {"UserId", std::to_string(c.player)}});
        ASSERT_EQ(replies.size(), 1u) << code;
        EXPECT_NE(replies[0].find(R"("en":"ERROR")"), std::string::npos) << replies[0];
    }
    // Neither the conversion nor the bonus request touched the account they named.
    EXPECT_EQ(c.bank.Read(c.player), (Balances{1000, 0}));
}

// The client writes the bonus request's "data" as "{}" in quotes without
// escaping them: that text is no JSON. Over a real connection it is dropped
// and the session goes on; the same request escaped is taken.
TEST(BankServices, TheBonusRequestInTheClientsUnescapedFormLeavesTheSessionStanding) {
    testing_support::TestServer running;
    testing_support::WireClient client(running.port());
    ASSERT_TRUE(client.Connect());
    // Passes over other envelopes, up to 20 answers in all, until `code` arrives. The result is
    // empty when no answer comes or the wanted one is not among them.
    auto next = [&](const std::string& code) -> std::optional<Json> {
        for (int i = 0; i < 20; ++i) {
            auto answer = testing_support::NextAnswer(client, running.codec);
            if (!answer || (*answer)["en"] == code) return answer;
        }
        return std::nullopt;
    };
    ASSERT_TRUE(client.Emit(
        "req", *running.codec.Seal(protocol::MakeEnvelope("GuestSignup", {{"ult", "guest"},
                                                                          {"det", "android"},
                                                                          {"sno", "bonus-device"},
                                                                          {"dids", ""},
                                                                          {"os", ""},
                                                                          {"ver", 1.0f},
                                                                          {"speed", 2.5f},
                                                                          {"dc", ""}}))));
    // Waits for the sign-in before claiming, since a bonus request without a player is answered
    // with an error. The count read here is the base for the sum below.
    auto signedIn = next("user_data");
    ASSERT_TRUE(signedIn);
    std::int64_t rackets =
        engine::json::ParseLong(engine::json::Text((*signedIn)["data"]["rackets"])).value_or(-1);

    // Encrypts raw text, because Seal takes an envelope already built as JSON and could not
    // produce this malformed one.
    auto sealed = running.codec.EncryptText(R"({"en":"CLAIM_BONUS","data":""{}""})");
    ASSERT_TRUE(sealed.ok());
    ASSERT_TRUE(client.Emit("req", Json{{"data", sealed.text}}));
    // Here "data" is a proper string of four characters, quote, two braces, quote, and is escaped
    // when printed.
    ASSERT_TRUE(client.Emit(
        "req", *running.codec.Seal(protocol::MakeEnvelope("CLAIM_BONUS", std::string("\"{}\"")))));
    auto bonus = next("update_rackets");
    ASSERT_TRUE(bonus);
    EXPECT_EQ((*bonus)["data"]["rackets"], rackets + running.server->settings().dailyBonusRackets);
    EXPECT_FALSE(client.closed());
    // The sum cannot tell which of the two requests was paid, as a day pays once; this log line
    // shows that the first was dropped as text.
    EXPECT_TRUE(running.capture.Contains("plain text is not JSON"));
}

// Bodies written with TEST_P run only for an instantiated suite, so the engine tests above depend
// on this line; the two plain TESTs do not.
TT_ON_EACH_ENGINE(BankServicesOnEachEngine);

}  // namespace
