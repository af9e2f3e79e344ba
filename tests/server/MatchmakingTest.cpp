// Finding an opponent: the queue pairs the same choice only, and the computer
// player comes for a player left alone, once the wait is over and only for the
// stay it was called for. Then the same through the server: "PRR", "PD" and
// "TSR" as both phones get them, the stake refusals, the computer player.

#include <gtest/gtest.h>

#include "MatchTable.h"
#include "TestDatabase.h"
#include "server/Matchmaking.h"

namespace {

using namespace testing_support;
using server::MatchChoice;
using server::Matchmaking;

TEST(Matchmaking, PairsOnlyTheSameGamesAndStake) {
    struct Case {
        MatchChoice waiting, asking;
        bool paired;
    } cases[] = {
        {{1, 100}, {1, 100}, true},
        {{1, 100}, {1, 500}, false},
        {{1, 100}, {3, 100}, false},
        {{5, 500}, {5, 500}, true},
    };
    for (const Case& c : cases) {
        Matchmaking queue;
        std::uint64_t first = 0, second = 0;
        EXPECT_FALSE(queue.Enqueue(1, c.waiting, first));
        auto pairing = queue.Enqueue(2, c.asking, second);
        ASSERT_EQ(pairing.has_value(), c.paired) << c.waiting.games << "/" << c.waiting.stake;
        if (c.paired) {
            EXPECT_EQ(pairing->opponent, 1);
            EXPECT_EQ(queue.Waiting(), 0u);
        } else {
            EXPECT_EQ(queue.Waiting(), 2u);
        }
    }
}

TEST(Matchmaking, TheComputerPlayerComesOnlyForTheStayItWasCalledFor) {
    Matchmaking queue;
    std::uint64_t first = 0, again = 0, other = 0;
    queue.Enqueue(1, {1, 100}, first);
    // A new choice replaces the old stay: the first call finds nobody.
    queue.Enqueue(1, {3, 100}, again);
    EXPECT_NE(first, again);
    EXPECT_EQ(queue.Waiting(), 1u);
    EXPECT_FALSE(queue.TakeIfWaiting(1, first));
    EXPECT_EQ(queue.TakeIfWaiting(1, again), (MatchChoice{3, 100}));
    EXPECT_FALSE(queue.TakeIfWaiting(1, again));  // taken once
    // A player paired meanwhile or gone is not waiting any more.
    queue.Enqueue(2, {1, 100}, other);
    std::uint64_t unused = 0;
    queue.Enqueue(3, {1, 100}, unused);
    EXPECT_FALSE(queue.TakeIfWaiting(2, other));
    queue.Enqueue(4, {1, 500}, other);
    EXPECT_TRUE(queue.Remove(4));
    EXPECT_FALSE(queue.Remove(4));
    EXPECT_FALSE(queue.TakeIfWaiting(4, other));
}

// Through the in-process server, on each engine.
class MatchmakingOnTheWire : public servertest::OnEachEngine {};

TEST_P(MatchmakingOnTheWire, TheSameChoicePairsTheTwoFaceToFace) {
    MatchTable table(ServerOn());
    Player a(table, "device-a"), b(table, "device-b");
    a.Play("3", "500");
    b.Play("3", "500");
    Json aSees = a.Await("PD"), bSees = b.Await("PD");
    EXPECT_EQ(aSees["data"]["compInfo"]["id"], b.id());
    EXPECT_EQ(aSees["data"]["compInfo"]["un"], b.guest.userData["un"]);
    EXPECT_EQ(bSees["data"]["compInfo"]["id"], a.id());
    // The one who waited calls the toss; both phones are told the same.
    const Json call = {{"flag", "1"}, {"ID", a.id()}, {"rUserId", b.id()}};
    EXPECT_EQ(a.Await("TSR")["data"], call);
    EXPECT_EQ(b.Await("TSR")["data"], call);
    EXPECT_EQ(table.server.server->matches().Waiting(), 0u);
}

TEST_P(MatchmakingOnTheWire, DifferentStakesOrGamesAreNeverPaired) {
    MatchTable table(ServerOn());
    Player a(table, "device-a"), b(table, "device-b"), c(table, "device-c");
    a.Play("1", "100");
    b.Play("1", "500");
    c.Play("3", "100");
    EXPECT_EQ(table.server.server->matches().Waiting(), 3u);
    // Each gets the computer player once the wait is over, never one another.
    table.Advance(kRobotWait);
    for (Player* p : {&a, &b, &c}) {
        std::string opponent = p->Await("PD")["data"]["compInfo"]["id"];
        EXPECT_EQ(opponent.rfind("robot-", 0), 0u) << opponent;
    }
}

TEST_P(MatchmakingOnTheWire, AlonePastTheWaitTheComputerPlayerComesAndTheHumanCalls) {
    MatchTable table(ServerOn());
    Player a(table, "device-a");
    a.Play();
    table.Advance(kRobotWait - 1);
    EXPECT_EQ(table.server.server->matches().Waiting(), 1u);
    table.Advance(1);
    EXPECT_EQ(table.server.server->matches().Waiting(), 0u);
    Json found = a.Await("PD");
    const std::string robot = found["data"]["compInfo"]["id"];
    EXPECT_EQ(robot.rfind("robot-", 0), 0u);
    EXPECT_FALSE(found["data"]["compInfo"].value("un", "").empty());
    EXPECT_EQ(a.Await("TSR")["data"], (Json{{"flag", "1"}, {"ID", a.id()}, {"rUserId", robot}}));
}

TEST_P(MatchmakingOnTheWire, AStakeNotOfferedOrAboveTheBalanceIsRefused) {
    MatchTable table(ServerOn());
    Player a(table, "device-a");
    const Json ofr = MakeEnvelope("OFR", {{"coins", 0}, {"table", false}});
    // 5000 is offered but above the 1000 coins a guest starts with.
    for (const char* coins : {"250", "5000", "-100", "1e2", ""}) {
        a.Send("PR", {{"speed", 3}, {"type", "1"}, {"coins", coins}});
        EXPECT_EQ(a.Await("OFR"), ofr) << coins;
    }
    a.Send("PR", {{"speed", 3}, {"type", "2"}, {"coins", "100"}});
    Json refused = a.Await("ERROR");
    EXPECT_EQ(refused["data"]["code"], "PR");
    EXPECT_EQ(table.server.server->matches().Waiting(), 0u);
    EXPECT_EQ(a.Drain(), std::vector<std::string>{});  // no "PRR" after a refusal
}

TT_ON_EACH_ENGINE(MatchmakingOnTheWire);

}  // namespace
