// The bank through a crash: the real tt-server converts coins into rackets for
// a player over a socket and is killed (SIGKILL) in the middle of a stream of
// conversions, after a set number of answers. Started again on the same data,
// every account's balance is still the sum of its ledger rows, every answered
// conversion is kept, none is counted twice, and sending the whole stream
// again pays each request id exactly once. On SQLite the books are the
// server's file in its data folder; on PostgreSQL a database of the test's
// own, where the kill leaves a transaction cut off for PostgreSQL to undo.

#include <gtest/gtest.h>

#include <regex>

#include "TempDir.h"
#include "TestDatabase.h"
#include "WireClient.h"
#include "net/ChildProcess.h"
#include "protocol/Envelope.h"
#include "server/Bank.h"
#include "server/SqlStatement.h"
#include "server/Storage.h"

namespace {

using engine::Json;
using nettest::ChildProcess;

const std::string kKey = "k3y-for-tests-only-0123456789abc";
const std::string kIv = "iv-tests-only-16";
constexpr int kConversions = 1000;
constexpr int kKillAfter = 400;  // answers seen before the server is killed
constexpr int kInFlight = 32;    // requests sent ahead of their answers
constexpr std::int64_t kPrice = 7;

// A request id of the client's form: 16 hexadecimal digits.
std::string Rid(int i) {
    char text[17];
    std::snprintf(text, sizeof text, "%016x", i + 1);
    return text;
}

// The program with its books in `database`: a SQLite file or a PostgreSQL address.
class RunningServer {
  public:
    RunningServer(const std::string& dataDir, const std::string& database) {
        std::vector<std::string> args = {"--plain", "--port", "0", "--threads", "2"};
        args.insert(args.end(), {"--data_dir", dataDir, "--database", database});
        args.insert(args.end(), {"--aes_key", kKey, "--aes_iv", kIv});
        args.insert(args.end(), {"--racket_price", std::to_string(kPrice), "--starting_coins",
                                 std::to_string(kPrice * kConversions + 5)});
        if (!program_.Start(TT_SERVER_PROGRAM, args)) return;
        // What it says before it listens includes the books' self check.
        while (auto line = program_.ReadLine()) {
            startLines_ += *line + "\n";
            std::smatch port;
            if (line->find("listening on") != std::string::npos &&
                std::regex_search(*line, port, std::regex(R"(:(\d+) )"))) {
                port_ = std::stoi(port[1]);
                break;
            }
        }
    }
    int port() const { return port_; }
    const std::string& startLines() const { return startLines_; }
    ChildProcess& program() { return program_; }
    // Reads what the server has written so far, so that it never waits on a
    // full pipe while it logs.
    void Drain() { program_.Drain(); }

  private:
    ChildProcess program_;
    std::string startLines_;
    int port_ = 0;
};

// One player's connection.
struct Player {
    testing_support::WireClient client;
    protocol::EnvelopeCodec codec{kKey, kIv};

    explicit Player(int port) : client(port) { EXPECT_TRUE(client.Connect()); }
    void Send(const std::string& code, const Json& data) {
        EXPECT_TRUE(client.Emit("req", *codec.Seal(protocol::MakeEnvelope(code, data))));
    }
    // The next envelope the server sends, pushes included; nullopt on a close
    // or when nothing comes.
    std::optional<Json> Next() {
        for (;;) {
            auto event = client.NextEvent(std::chrono::seconds(10));
            if (!event) return std::nullopt;
            if (event->name == "res") return codec.Open(event->argument);
        }
    }
    // The next envelope with `code`, skipping others.
    std::optional<Json> NextOf(const std::string& code) {
        for (int i = 0; i < 50; ++i) {
            std::optional<Json> envelope = Next();
            if (!envelope) return std::nullopt;
            if ((*envelope)["en"] == code) return envelope;
        }
        return std::nullopt;
    }
};

struct Conversions {
    int answered = 0;                   // "CTRR" seen
    std::vector<std::int64_t> rackets;  // each "update_rackets" in order
    std::int64_t lastCoins = -1;        // the last "update_coins"
};

// Sends CTR for request ids from..to, at most kInFlight ahead, until `stopAt`
// answers are in (then returns at once, with requests still on their way).
Conversions Convert(Player& player, RunningServer& server, int from, int to, int stopAt) {
    Conversions seen;
    int sent = from;
    while (seen.answered < stopAt) {
        while (sent < to && sent - from < seen.answered + kInFlight)
            player.Send("CTR", {{"coins", std::to_string(kPrice)}, {"rid", Rid(sent++)}});
        std::optional<Json> envelope = player.Next();
        if (!envelope) {
            ADD_FAILURE() << "no answer after " << seen.answered;
            break;
        }
        std::string code = (*envelope)["en"];
        EXPECT_NE(code, "OFR");
        EXPECT_NE(code, "ERROR") << engine::json::Print(*envelope);
        if (code == "CTRR") ++seen.answered;
        if (code == "update_rackets") seen.rackets.push_back((*envelope)["data"]["rackets"]);
        if (code == "update_coins") seen.lastCoins = (*envelope)["data"]["coins"];
        if (seen.answered % 50 == 0) server.Drain();
    }
    // The balances of the last answer come after its "CTRR".
    for (int more = 0; more < 2 && seen.answered == to - from; ++more) {
        std::optional<Json> envelope = player.Next();
        if (!envelope) break;
        if ((*envelope)["en"] == "update_rackets")
            seen.rackets.push_back((*envelope)["data"]["rackets"]);
        if ((*envelope)["en"] == "update_coins") seen.lastCoins = (*envelope)["data"]["coins"];
    }
    return seen;
}

struct SignedIn {
    std::string id, secret;
    std::int64_t coins = 0, rackets = 0;
};

std::optional<SignedIn> Read(const std::optional<Json>& userData) {
    if (!userData) return std::nullopt;
    const Json& d = (*userData)["data"];
    SignedIn s;
    s.id = engine::json::Text(d["id"]);
    s.secret = d.value("secret", "");
    s.coins = d["coins"].get<std::int64_t>();
    s.rackets = engine::json::ParseLong(engine::json::Text(d["rackets"])).value_or(-1);
    return s;
}

class BankCrashOnEachEngine : public servertest::OnEachEngine {};

TEST_P(BankCrashOnEachEngine, AKilledServerKeepsEveryAnsweredConversionAndPaysEachRequestOnce) {
    testing_support::TempDir dir("bank-crash");
    const std::string data = dir / "data";
    // Where the server keeps its books, and where they are read back.
    const std::string books = postgres() ? database() : data + "/tt-server.db";
    SignedIn start;
    Conversions beforeKill;
    {
        RunningServer server(data, books);
        ASSERT_GT(server.port(), 0) << server.startLines();
        Player player(server.port());
        player.Send("GuestSignup", {{"ult", "guest"},
                                    {"det", "android"},
                                    {"sno", "crash-device"},
                                    {"dids", ""},
                                    {"os", ""},
                                    {"ver", 1.0f},
                                    {"speed", 2.5f},
                                    {"dc", ""}});
        auto signedIn = Read(player.NextOf("user_data"));
        ASSERT_TRUE(signedIn && !signedIn->secret.empty());
        start = *signedIn;
        ASSERT_EQ(start.coins, kPrice * kConversions + 5);

        beforeKill = Convert(player, server, 0, kConversions, kKillAfter);
        EXPECT_EQ(server.program().Kill(), -1);  // killed, not ended
    }
    ASSERT_EQ(beforeKill.answered, kKillAfter);
    // Each answer told the balance one racket up, in order.
    for (size_t i = 0; i < beforeKill.rackets.size(); ++i)
        EXPECT_EQ(beforeKill.rackets[i], start.rackets + static_cast<std::int64_t>(i) + 1);

    RunningServer server(data, books);
    ASSERT_GT(server.port(), 0) << server.startLines();
    EXPECT_EQ(server.startLines().find("the ledger says"), std::string::npos)
        << server.startLines();
    Player player(server.port());
    player.Send("RLR", {{"UserId", start.id},
                        {"det", "android"},
                        {"tableId", false},
                        {"speed", 2.5f},
                        {"secret", start.secret}});
    auto again = Read(player.NextOf("user_data"));
    ASSERT_TRUE(again);
    // Every answered conversion was kept; those cut off may or may not have
    // been, but each that was is whole: a racket for exactly its price.
    std::int64_t kept = again->rackets - start.rackets;
    EXPECT_GE(kept, kKillAfter);
    EXPECT_LE(kept, kKillAfter + kInFlight);
    EXPECT_EQ(again->coins, start.coins - kept * kPrice);

    // The whole stream again: what was kept is a repeat, the rest is paid now.
    Conversions resent = Convert(player, server, 0, kConversions, kConversions);
    EXPECT_EQ(resent.answered, kConversions);
    ASSERT_FALSE(resent.rackets.empty());
    EXPECT_EQ(resent.rackets.back(), start.rackets + kConversions);
    EXPECT_EQ(resent.lastCoins, 5);

    EXPECT_EQ(server.program().Stop(), 0);

    server::Storage storage;
    ASSERT_TRUE(storage.Open(books));
    server::Bank bank(storage, [] { return std::int64_t{0}; });
    EXPECT_TRUE(bank.Audit().empty());
    std::int64_t conversions = storage.With([&](server::SqlConnection* db) {
        server::SqlStatement s(db,
                               "SELECT COUNT(DISTINCT request_key) FROM ledger "
                               "WHERE account_id = $1 AND reason = 'convert'");
        s.Bind(1, std::stoll(start.id));
        return s.Step() ? s.Int(0) : -1;
    });
    EXPECT_EQ(conversions, kConversions);
}

TT_ON_EACH_ENGINE(BankCrashOnEachEngine);

}  // namespace
