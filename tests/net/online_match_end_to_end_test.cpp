// Online matches end to end: game clients with the built-in player signed in
// as guests, paired by tt-server (with each other, or with its computer
// player), tossing and playing a whole match of one game over TLS. The server
// keeps the score; both phones must show its numbers after every point and
// reach the result screen with the same final score.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "engine/Json.h"
#include "net/OnlinePlay.h"
#include "net/ServerBooks.h"

namespace {

using Score = std::pair<int, int>;  // this phone's points, the opponent's

class OnlineMatchEndToEnd : public nettest::OnlinePlay {
  protected:
    // From the result screen back to the lobby: the state on both, then quits.
    static inline const std::string kResultThenLobby =
        "state\n"
        "wait-real 1\n"
        "click GameResult/BtnHome\n"
        "until-scene Menu 60\n"
        "until-visible Canvas/Header/TxtCoin 30\n"
        "wait-real 2\n"
        "state\n"
        "quit 0\n";
    // Plays the match to its result.
    static inline const std::string kPlayOneGame =
        SearchThen("until-visible GameResult/BtnHome 500\n" + kResultThenLobby);

    // The server's score after each point, as the phone logged it on applying it.
    static std::vector<Score> Points(const std::string& output) {
        static const std::regex line(R"(point: (\d+):(\d+) games)");
        std::vector<Score> points;
        for (auto it = std::sregex_iterator(output.begin(), output.end(), line);
             it != std::sregex_iterator(); ++it)
            points.push_back({std::stoi((*it)[1]), std::stoi((*it)[2])});
        return points;
    }
    // A balance as the header shows it ("1,100") as a number.
    static long long HeaderCoins(const engine::Json& state) {
        std::string digits;
        for (char c : state["header"]["coins"].get<std::string>())
            if (c != ',') digits += c;
        return std::stoll(digits);
    }
    // The stakes went from the loser to the winner once: one stake row each,
    // one pot of both stakes paid to the winner, balances equal to their
    // ledgers. Returns the books for further checks.
    std::map<std::string, nettest::AccountBook> ExpectStakeMovedOnce(const std::string& winner,
                                                                     const std::string& loser) {
        std::map<std::string, nettest::AccountBook> books =
            nettest::ReadBooks(ServerData() + "/tt-server.db");
        if (!books.count(winner) || !books.count(loser)) {
            ADD_FAILURE() << "no accounts " << winner << " and " << loser;
            return books;
        }
        const nettest::AccountBook &w = books.at(winner), &l = books.at(loser);
        if (w.Rows("stake").size() != 1 || l.Rows("stake").size() != 1) {
            ADD_FAILURE() << "not one stake each";
            return books;
        }
        const long long stake = -l.Rows("stake")[0].coins;
        EXPECT_GT(stake, 0);
        EXPECT_EQ(w.Rows("stake")[0].coins, -stake);
        EXPECT_EQ(w.Rows("stake")[0].requestKey, l.Rows("stake")[0].requestKey);
        EXPECT_EQ(w.Rows("win").size(), 1u);
        if (!w.Rows("win").empty()) {
            EXPECT_EQ(w.Rows("win")[0].coins, 2 * stake);
        }
        EXPECT_TRUE(l.Rows("win").empty());
        EXPECT_EQ(w.coins, w.ledgerCoins);
        EXPECT_EQ(l.coins, l.ledgerCoins);
        EXPECT_EQ(w.coins - l.coins, 2 * stake);
        return books;
    }
    static std::string Id(const engine::Json& state) { return state["user"]["id"]; }
};

TEST_F(OnlineMatchEndToEnd, TwoPlayersArePairedTossAndPlayAWholeGameWithTheSameScores) {
    StartServer({"--robot_wait_seconds=600"});
    nettest::ChildProcess& a = StartGame("alice", kPlayOneGame);
    nettest::ChildProcess& b = StartGame("bob", kPlayOneGame);
    // The limits are safety nets: a close game of one between two built-in
    // players takes about three minutes, more on a loaded or sanitized build.
    const int aStatus = a.Wait(std::chrono::seconds(540));
    const int bStatus = b.Wait(std::chrono::seconds(30));
    EXPECT_EQ(aStatus, 0) << a.output();
    EXPECT_EQ(bStatus, 0) << b.output();
    if (aStatus != 0 || bStatus != 0) return;

    // After every point both phones hold the same score, each from its own side.
    const std::vector<Score> pa = Points(a.output()), pb = Points(b.output());
    ASSERT_GE(pa.size(), 11u);
    ASSERT_EQ(pa.size(), pb.size());
    for (size_t i = 0; i < pa.size(); ++i) {
        EXPECT_EQ(pa[i].first, pb[i].second) << "point " << i + 1;
        EXPECT_EQ(pa[i].second, pb[i].first) << "point " << i + 1;
    }
    // The same final score on both result screens: one game, won by one of them.
    const std::vector<engine::Json> sta = States(a.output()), stb = States(b.output());
    ASSERT_EQ(sta.size(), 2u) << a.output();
    ASSERT_EQ(stb.size(), 2u) << b.output();
    const engine::Json &sa = sta[0], &sb = stb[0];
    EXPECT_EQ(sa["scene"], "TableTennis");
    EXPECT_EQ(sa["gameMode"], "Online");
    EXPECT_EQ(sa["score"]["UserFinalPoint"], sb["score"]["OppFinalPoint"]);
    EXPECT_EQ(sa["score"]["OppFinalPoint"], sb["score"]["UserFinalPoint"]);
    EXPECT_EQ(sa["score"]["UserFinalPoint"].get<int>() + sa["score"]["OppFinalPoint"].get<int>(),
              1);
    EXPECT_NE(sa["rally"]["win_loss"], sb["rally"]["win_loss"]);
    const Score last = pa.back();
    EXPECT_GE(std::max(last.first, last.second), 11);
    EXPECT_GE(std::abs(last.first - last.second), 2);

    // Back in the lobby, the bank has moved the stake once and both headers say so.
    const bool aWon = sa["score"]["UserFinalPoint"] == 1;
    const auto books = ExpectStakeMovedOnce(Id(aWon ? sta[1] : stb[1]), Id(aWon ? stb[1] : sta[1]));
    if (!books.count(Id(sta[1])) || !books.count(Id(stb[1]))) return;
    EXPECT_EQ(HeaderCoins(sta[1]), books.at(Id(sta[1])).coins);
    EXPECT_EQ(HeaderCoins(stb[1]), books.at(Id(stb[1])).coins);
}

TEST_F(OnlineMatchEndToEnd, APlayerGoneForTheRejoinWindowLosesAndTheStakesAreSettledOnce) {
    StartServer({"--robot_wait_seconds=600", "--rejoin_window_seconds=3"});
    // The one who stays sees the opponent leave and wins.
    nettest::ChildProcess& a =
        StartGame("stays", SearchThen("until-visible GameResult/BtnHome 500\n"
                                      "until-text LEFT 10\n"
                                      "expect-text \"YOU WON\"\n" +
                                      kResultThenLobby));
    nettest::ChildProcess& b = StartGame("gone", SearchThen("wait-real 600\n"));
    // Once a point has been played, the second phone dies without a word.
    ASSERT_FALSE(b.WaitForLine("point: ", std::chrono::seconds(200)).empty()) << b.output();
    b.Kill();
    ASSERT_EQ(a.Wait(std::chrono::seconds(120)), 0) << a.output();

    const std::vector<engine::Json> states = States(a.output());
    ASSERT_EQ(states.size(), 2u) << a.output();
    // The player who went: the other account with a stake.
    std::string gone;
    for (const auto& [id, book] : nettest::ReadBooks(ServerData() + "/tt-server.db"))
        if (id != Id(states[1]) && !book.Rows("stake").empty()) gone = id;
    ASSERT_FALSE(gone.empty());
    const auto books = ExpectStakeMovedOnce(Id(states[1]), gone);
    EXPECT_EQ(HeaderCoins(states[1]), books.at(Id(states[1])).coins);
}

TEST_F(OnlineMatchEndToEnd, APlayerAloneIsPairedWithTheComputerPlayerAndPlaysToTheResult) {
    // The weakest computer player aims every return astray, which keeps the game short:
    // the guest's built-in player wins its serves and half of the others.
    StartServer({"--robot_wait_seconds=2", "--robot_speed=1"});
    nettest::ChildProcess& a = StartGame("alone", kPlayOneGame);
    ASSERT_EQ(a.Wait(std::chrono::seconds(540)), 0) << a.output();
    const std::vector<Score> points = Points(a.output());
    ASSERT_GE(points.size(), 11u);
    // The score only ever grows by one point for one side within the game.
    for (size_t i = 1; i < points.size(); ++i)
        EXPECT_EQ(points[i].first + points[i].second,
                  points[i - 1].first + points[i - 1].second + 1)
            << "point " << i + 1;
    const std::vector<engine::Json> states = States(a.output());
    ASSERT_EQ(states.size(), 2u) << a.output();
    const engine::Json& s = states[0];
    EXPECT_EQ(s["score"]["UserFinalPoint"].get<int>() + s["score"]["OppFinalPoint"].get<int>(), 1);
}

}  // namespace
