// The rematch end to end: two game clients with the built-in player play a
// game through tt-server; on the result screen both ask to play again and
// get a new toss and a second match at the same stake, or one asks while the
// other goes home and the asker is told the other is busy.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "engine/Json.h"
#include "net/OnlinePlay.h"

namespace {

class RematchEndToEnd : public nettest::OnlinePlay {
  protected:
    static bool Won(const engine::Json& result) { return result["score"]["UserFinalPoint"] == 1; }
    // The server's "match ... started: A against B, G games, stake S" lines, as
    // "A B G S" with the two ids in order.
    static std::vector<std::string> MatchStarts(const std::string& log) {
        static const std::regex line(R"(started: (\S+) against (\S+), (\d+) games, stake (\d+))");
        std::vector<std::string> starts;
        for (auto it = std::sregex_iterator(log.begin(), log.end(), line);
             it != std::sregex_iterator(); ++it) {
            std::string a = (*it)[1], b = (*it)[2];
            if (b < a) std::swap(a, b);
            starts.push_back(a + " " + b + " " + std::string((*it)[3]) + " " +
                             std::string((*it)[4]));
        }
        return starts;
    }
};

TEST_F(RematchEndToEnd, BothAskAndASecondMatchStartsAtTheSameStake) {
    StartServer({"--robot_wait_seconds=600"});
    // After the first result both ask; the lobby comes, then the toss face to
    // face, then the second match, played to its result.
    const std::string script = SearchThen(
        "until-visible GameResult/BtnUserRematch 400\n"
        "state\n"
        "click GameResult/BtnUserRematch\n"
        "until-scene Menu 60\n"
        "until-scene TableTennis 120\n"
        "until-visible GameResult/BtnHome 400\n"
        "state\n"
        "quit 0\n");
    nettest::ChildProcess& a = StartGame("alice", script);
    nettest::ChildProcess& b = StartGame("bob", script);
    const int aStatus = a.Wait(std::chrono::seconds(580));
    const int bStatus = b.Wait(std::chrono::seconds(30));
    EXPECT_EQ(aStatus, 0) << a.output();
    EXPECT_EQ(bStatus, 0) << b.output();
    if (aStatus != 0 || bStatus != 0) return;

    const std::vector<engine::Json> sa = States(a.output()), sb = States(b.output());
    ASSERT_EQ(sa.size(), 2u) << a.output();
    ASSERT_EQ(sb.size(), 2u) << b.output();
    // Each game was won by one of the two; the second match was of one game
    // at the stake of the first.
    EXPECT_NE(Won(sa[0]), Won(sb[0]));
    EXPECT_NE(Won(sa[1]), Won(sb[1]));
    for (const auto* states : {&sa, &sb}) {
        const engine::Json &first = (*states)[0], &second = (*states)[1];
        EXPECT_EQ(second["scene"], "TableTennis");
        EXPECT_EQ(second["gameMode"], "Online");
        EXPECT_EQ(second["match"]["targetSets"], 1);
        EXPECT_EQ(second["match"]["bet_coin"], first["match"]["bet_coin"]);
    }
    // The server made two matches of the same two players, one game each, at
    // the same stake.
    server.Drain();
    const std::vector<std::string> starts = MatchStarts(server.output());
    ASSERT_EQ(starts.size(), 2u) << server.output();
    EXPECT_EQ(starts[0], starts[1]);
    const std::string aId = sa[1]["user"]["id"], bId = sb[1]["user"]["id"];
    EXPECT_EQ(starts[0].rfind(std::min(aId, bId) + " " + std::max(aId, bId) + " 1 ", 0), 0u)
        << starts[0];
}

TEST_F(RematchEndToEnd, OneAsksWhileTheOtherGoesHomeAndHearsTheOtherIsBusy) {
    StartServer({"--robot_wait_seconds=600"});
    nettest::ChildProcess& asker =
        StartGame("asker", SearchThen("until-visible GameResult/BtnUserRematch 400\n"
                                      "click GameResult/BtnUserRematch\n"
                                      "until-text \"I'm busy now\" 30\n"
                                      "until-visible GameResult/BtnNewMatch 10\n"
                                      "state\n"
                                      "quit 0\n"));
    nettest::ChildProcess& home =
        StartGame("home", SearchThen("until-visible GameResult/BtnHome 400\n"
                                     "until-text \"I want to play\" 30\n"
                                     "click GameResult/BtnHome\n"
                                     "until-scene Menu 60\n"
                                     "quit 0\n"));
    const int askerStatus = asker.Wait(std::chrono::seconds(480));
    const int homeStatus = home.Wait(std::chrono::seconds(60));
    EXPECT_EQ(askerStatus, 0) << asker.output();
    EXPECT_EQ(homeStatus, 0) << home.output();
    // One match only: nothing was played again.
    server.Drain();
    EXPECT_EQ(MatchStarts(server.output()).size(), 1u) << server.output();
    const std::vector<engine::Json> states = States(asker.output());
    ASSERT_EQ(states.size(), 1u) << asker.output();
    EXPECT_EQ(states[0]["scene"], "TableTennis");
}

}  // namespace
