// Leaving the lobby's matches end to end, with game clients signed in as
// guests on tt-server: the toss screen's home button during the search (the
// player leaves the queue and can search again) and during the toss after the
// pairing (the player is asked first; the opponent is told and nothing is
// staked), and the dashboard's back key, whose exit question quits the game.
// The computer player never steps in: it would wait ten minutes.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Json.h"
#include "net/OnlinePlay.h"
#include "net/ServerBooks.h"

namespace {

class LeaveEndToEnd : public nettest::OnlinePlay {
  protected:
    // A new guest on the dashboard, the daily racket's offer put away.
    static inline const std::string kOnTheDashboard =
        std::string(kGuestSignIn) +
        "until-visible Canvas/Dashboard/CoinToBatBtn 30\n"
        "until-visible MagicLater 10\n"
        "click MagicLater\n"
        "wait-real 2\n";
    // From the dashboard: live play of one game for 500 coins (the second
    // stake offered), searching for a random opponent.
    static inline const std::string kSearch =
        "click Canvas/Dashboard/OnlinePanel/OL\n"
        "until-visible SelectCoin/coin_bet_cointaner/contentRect/1/Select_play 20\n"
        "click SelectCoin/coin_bet_cointaner/contentRect/1/Select_play\n"
        "until-visible Canvas/TossSelection/Globle 20\n"
        "click Canvas/TossSelection/Globle\n";
    // A search with nobody else looking stays on the searching animation.
    static inline const std::string kSearchAlone =
        kSearch + "until-visible Canvas/TossSelection/SearchingOpp 10\n";
    // Both players face to face on the toss screen.
    static inline const std::string kPaired = "until-visible Canvas/TossSelection/VSLbl 60\n";
    static inline const std::string kBackOnTheDashboard =
        "until-visible Canvas/Dashboard/OnlinePanel/OL 30\n";
    // Back from a match: the more-games notice may come up, and goes.
    static inline const std::string kBackFromAMatch = kBackOnTheDashboard +
                                                      "wait-real 2\n"
                                                      "click-if-visible MoreClose\n"
                                                      "wait-real 1\n";

    // How many times the game logged sending `code`.
    static int Sent(const std::string& output, const std::string& code) {
        return Count(output, "SEND", "\"en\":\"" + code + "\"}");
    }
    static int Received(const std::string& output, const std::string& code) {
        return Count(output, "RECEIVE", "\"en\":\"" + code + "\"}");
    }
    static int Count(const std::string& output, const std::string& direction,
                     const std::string& fragment) {
        int n = 0;
        std::istringstream lines(output);
        for (std::string line; std::getline(lines, line);)
            if (line.find(direction) != std::string::npos &&
                line.find(fragment) != std::string::npos)
                ++n;
        return n;
    }

    // The header's coin text in the last "dump" answer ("" when there is none).
    static std::string HeaderCoins(const std::string& output) {
        std::istringstream lines(output);
        engine::Json dump;
        for (std::string line; std::getline(lines, line);)
            if (size_t at = line.find("ok ["); at != std::string::npos)
                dump = engine::Json::parse(line.substr(at + 3), nullptr, false);
        std::string found;
        FindText(dump, "Canvas/Header/TxtCoin", found);
        return found;
    }
    static void FindText(const engine::Json& node, const std::string& path, std::string& found) {
        if (node.is_array()) {
            for (const engine::Json& child : node) FindText(child, path, found);
        } else if (node.is_object()) {
            if (node.value("path", "") == path && node.contains("text")) found = node["text"];
            for (const char* key : {"root", "children"})
                if (node.contains(key)) FindText(node[key], path, found);
        }
    }
};

TEST_F(LeaveEndToEnd, LeavingTheSearchGoesBackToTheDashboardAndASecondSearchPairs) {
    StartServer({"--robot_wait_seconds=600"});
    nettest::ChildProcess& a = StartGame("alice", kOnTheDashboard + kSearchAlone +
                                                      "wait-real 1\n"
                                                      "click Canvas/TossSelection/HomeBtn\n" +
                                                      kBackOnTheDashboard + "wait-real 1\n" +
                                                      kSearch + kPaired + "quit 0\n");
    // Only once alice has left the queue does bob come to pair with her.
    ASSERT_FALSE(a.WaitForLine("\"en\":\"PRCR\"}", std::chrono::seconds(120)).empty())
        << a.output();
    nettest::ChildProcess& b = StartGame("bob", kOnTheDashboard + kSearch + kPaired + "quit 0\n");
    EXPECT_EQ(a.Wait(std::chrono::seconds(120)), 0) << a.output();
    EXPECT_EQ(b.Wait(std::chrono::seconds(30)), 0) << b.output();
    // No question before an opponent is found: "PRC" at once, then a new search.
    EXPECT_EQ(Sent(a.output(), "PRC"), 1);
    EXPECT_EQ(Sent(a.output(), "PR"), 2);
    EXPECT_EQ(Received(a.output(), "PD"), 1);
    EXPECT_EQ(Received(b.output(), "PD"), 1);
}

TEST_F(LeaveEndToEnd, LeavingTheTossAsksFirstTellsTheOpponentAndStakesNothing) {
    StartServer({"--robot_wait_seconds=600"});
    nettest::ChildProcess& a =
        StartGame("alice", kOnTheDashboard + kSearch + kPaired +
                               "wait-real 1\n"
                               "click Canvas/TossSelection/HomeBtn\n"
                               "until-visible BackToLobbyOk 5\n"
                               "expect-text \"You will lose 500 coins if you exit this match.\"\n"
                               "wait-real 1\n"
                               "click BackToLobbyOk\n" +
                               kBackOnTheDashboard +
                               "wait-real 2\n"
                               "dump\n"
                               "quit 0\n");
    // Bob only waits to be told: alice may leave before his face-to-face
    // view has come up.
    nettest::ChildProcess& b = StartGame(
        "bob", kOnTheDashboard + kSearch +
                   "until-text \"Opponent may have network problem.\" 60\n" + kBackOnTheDashboard +
                   "wait-real 2\n"
                   "dump\n"
                   "quit 0\n");
    EXPECT_EQ(a.Wait(std::chrono::seconds(180)), 0) << a.output();
    EXPECT_EQ(b.Wait(std::chrono::seconds(60)), 0) << b.output();
    EXPECT_EQ(Received(a.output(), "PD"), 1);
    EXPECT_EQ(Received(b.output(), "PD"), 1);
    EXPECT_EQ(Sent(a.output(), "PRC"), 1);
    EXPECT_EQ(Received(a.output(), "PRCR"), 1);
    EXPECT_EQ(Received(b.output(), "NWCR"), 1);
    EXPECT_EQ(Received(a.output(), "GCR") + Received(b.output(), "GCR"), 0);
    // The stakes are held only once the match exists: both keep their coins.
    EXPECT_EQ(HeaderCoins(a.output()), "1,000");
    EXPECT_EQ(HeaderCoins(b.output()), "1,000");
}

TEST_F(LeaveEndToEnd, TheBackKeyOnTheDashboardAsksAndOkQuitsTheGame) {
    StartServer({"--log_traffic=true"});
    nettest::ChildProcess& a =
        StartGame("alice", kOnTheDashboard +
                               "back\n"
                               "until-visible BackToLobbyOk 5\n"
                               "expect-text \"Are you sure you want to exit this game?\"\n"
                               "wait-real 1\n"
                               "click BackToLobbyOk\n"
                               // The game ends by itself before this runs out.
                               "wait-real 30\n"
                               "quit 3\n");
    EXPECT_EQ(a.Wait(std::chrono::seconds(120)), 0) << a.output();
    EXPECT_NE(a.output().find("the game asked to quit"), std::string::npos) << a.output();
    EXPECT_EQ(Sent(a.output(), "BCTP"), 1);
    // The server has it: the connection was still there when it left.
    EXPECT_FALSE(server.WaitForLine("\"en\":\"BCTP\"}", std::chrono::seconds(10)).empty())
        << server.output();
}

TEST_F(LeaveEndToEnd, LeavingAMatchLosesItOnceAndTheLeaversNextMatchEndsNormally) {
    StartServer({"--robot_wait_seconds=600"});
    const std::string playOn = "autoplay on\n" + kSearch + "until-scene TableTennis 120\n";
    const std::string toTheResult = "until-visible GameResult/BtnHome 500\nstate\nquit 0\n";
    // Alice is left alone and wins; then both meet again for a whole match.
    nettest::ChildProcess& a = StartGame("alice", kOnTheDashboard + playOn +
                                                      "until-visible GameResult/BtnHome 280\n"
                                                      "until-text LEFT 10\n"
                                                      "expect-text \"YOU WON\"\n"
                                                      "wait-real 1\n"
                                                      "click GameResult/BtnHome\n" +
                                                      kBackFromAMatch + playOn + toTheResult);
    // Bob leaves through the match's exit button once the rallies have begun.
    nettest::ChildProcess& b = StartGame("bob", kOnTheDashboard + playOn +
                                                    "wait-real 8\n"
                                                    "autoplay off\n"
                                                    "wait-real 1\n"
                                                    "click ExitBtn\n"
                                                    "until-visible AlertBoxObj/Ok 5\n"
                                                    "wait-real 1\n"
                                                    "click AlertBoxObj/Ok\n" +
                                                    kBackFromAMatch + playOn + toTheResult);
    const int aStatus = a.Wait(std::chrono::seconds(560));
    const int bStatus = b.Wait(std::chrono::seconds(60));
    ASSERT_EQ(aStatus, 0) << a.output();
    ASSERT_EQ(bStatus, 0) << b.output();
    EXPECT_EQ(Received(b.output(), "PRCR"), 1);

    // The leaver's next match shows its result like any other.
    const std::vector<engine::Json> states = States(b.output());
    ASSERT_EQ(states.size(), 1u) << b.output();
    EXPECT_EQ(states[0]["scene"], "TableTennis");
    EXPECT_EQ(states[0]["score"]["UserFinalPoint"].get<int>() +
                  states[0]["score"]["OppFinalPoint"].get<int>(),
              1);

    // Each of the two matches took two stakes and paid one pot; no coin was
    // made or lost, and every balance is its ledger's sum.
    std::map<std::string, int> stakes, pots;
    long long total = 0;
    for (const auto& [id, book] : nettest::ReadBooks(ServerData() + "/tt-server.db")) {
        EXPECT_EQ(book.coins, book.ledgerCoins) << "account " << id;
        total += book.coins;
        for (const nettest::LedgerRow& row : book.Rows("stake")) ++stakes[row.requestKey];
        for (const nettest::LedgerRow& row : book.Rows("win")) ++pots[row.requestKey];
    }
    EXPECT_EQ(total, 2000);
    ASSERT_EQ(stakes.size(), 2u);
    ASSERT_EQ(pots.size(), 2u);
    for (const auto& [key, count] : stakes) EXPECT_EQ(count, 2) << key;
    for (const auto& [key, count] : pots) EXPECT_EQ(count, 1) << key;
}

}  // namespace
