// Online matches end to end: game clients with the built-in player signed in
// as guests, paired by tt-server (with each other, or with its computer
// player), tossing and playing a whole match of one game over TLS. The server
// keeps the score; both phones must show its numbers after every point and
// reach the result screen with the same final score.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/Json.h"
#include "net/OnlinePlay.h"

namespace {

using Score = std::pair<int, int>;  // this phone's points, the opponent's

class OnlineMatchEndToEnd : public nettest::OnlinePlay {
  protected:
    // A new guest in the lobby with the built-in player on; it asks for a
    // match of one game at the first stake, plays it and stops on the result
    // screen with the final state.
    static inline const std::string kPlayOneGame =
        "until-scene Login 90\n"
        "click GuestBtn\n"
        "until-visible GuestPlayBtn 5\n"
        "click GuestPlayBtn\n"
        "until-scene Menu 60\n"
        "until-visible Canvas/Dashboard/CoinToBatBtn 30\n"
        "until-visible MagicLater 10\n"
        "click MagicLater\n"
        "wait-real 2\n"
        "autoplay on\n"
        "click Canvas/Dashboard/OnlinePanel/OL\n"
        "until-visible SelectCoin/coin_bet_cointaner/contentRect/1/Select_play 20\n"
        "click SelectCoin/coin_bet_cointaner/contentRect/1/Select_play\n"
        "until-visible Canvas/TossSelection/Globle 20\n"
        "expect-text \"Play Live Match ONE SET\"\n"
        "click Canvas/TossSelection/Globle\n"
        "until-scene TableTennis 120\n"
        "until-visible GameResult/BtnHome 280\n"
        "state\n"
        "quit 0\n";

    // The server's score after each point, as the phone logged it on applying it.
    static std::vector<Score> Points(const std::string& output) {
        static const std::regex line(R"(point: (\d+):(\d+) games)");
        std::vector<Score> points;
        for (auto it = std::sregex_iterator(output.begin(), output.end(), line);
             it != std::sregex_iterator(); ++it)
            points.push_back({std::stoi((*it)[1]), std::stoi((*it)[2])});
        return points;
    }
    // The last "state" answer.
    static engine::Json FinalState(const std::string& output) {
        const std::string mark = "ok {";
        size_t at = output.rfind(mark);
        if (at == std::string::npos) return engine::Json::object();
        size_t end = output.find('\n', at);
        return engine::Json::parse(output.substr(at + 3, end - at - 3), nullptr, false);
    }
};

TEST_F(OnlineMatchEndToEnd, TwoPlayersArePairedTossAndPlayAWholeGameWithTheSameScores) {
    StartServer({"--robot_wait_seconds=600"});
    nettest::ChildProcess& a = StartGame("alice", kPlayOneGame);
    nettest::ChildProcess& b = StartGame("bob", kPlayOneGame);
    const int aStatus = a.Wait(std::chrono::seconds(290));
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
    const engine::Json sa = FinalState(a.output()), sb = FinalState(b.output());
    ASSERT_TRUE(sa.contains("score")) << a.output();
    ASSERT_TRUE(sb.contains("score")) << b.output();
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
}

TEST_F(OnlineMatchEndToEnd, APlayerAloneIsPairedWithTheComputerPlayerAndPlaysToTheResult) {
    // A computer player that misses more keeps the game short.
    StartServer({"--robot_wait_seconds=2", "--robot_speed=8"});
    nettest::ChildProcess& a = StartGame("alone", kPlayOneGame);
    ASSERT_EQ(a.Wait(std::chrono::seconds(290)), 0) << a.output();
    const std::vector<Score> points = Points(a.output());
    ASSERT_GE(points.size(), 11u);
    // The score only ever grows by one point for one side within the game.
    for (size_t i = 1; i < points.size(); ++i)
        EXPECT_EQ(points[i].first + points[i].second,
                  points[i - 1].first + points[i - 1].second + 1)
            << "point " << i + 1;
    const engine::Json s = FinalState(a.output());
    ASSERT_TRUE(s.contains("score")) << a.output();
    EXPECT_EQ(s["score"]["UserFinalPoint"].get<int>() + s["score"]["OppFinalPoint"].get<int>(), 1);
}

}  // namespace
