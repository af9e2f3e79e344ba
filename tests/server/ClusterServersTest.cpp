// Two instances of the server in one process, sharing one PostgreSQL and one
// Redis, as two instances behind a load balancer: players on different
// instances are paired and their match carried both ways, a sign-in on the
// other instance takes the player over, and a player who comes back on the
// other instance rejoins there.

#include <gtest/gtest.h>

#include <memory>

#include "MatchTable.h"
#include "TestDatabase.h"
#include "cluster/ThrowAwayRedis.h"

namespace {

using namespace testing_support;

class ClusterServers : public ::testing::Test {
  protected:
    void SetUp() override {
        if (std::string why = clustertest::ThrowAwayRedis::Unavailable(); !why.empty())
            GTEST_SKIP() << why;
        std::string skip, error;
        database_ = servertest::FreshDatabase(server::SqlEngine::PostgreSQL, skip, error);
        if (!skip.empty()) GTEST_SKIP() << skip;
        ASSERT_TRUE(error.empty()) << error;
        ASSERT_TRUE(redis_.Start(error)) << error;
        const Json shared = {{"database", database_},
                             {"redis", redis_.address()},
                             {"redis_prefix", "cluster-test:"}};
        one_ = std::make_unique<MatchTable>(shared);
        two_ = std::make_unique<MatchTable>(shared);
    }

    // A player back on a new connection to `table`'s instance ("RLR"), with
    // everything it is sent from now on read through `player`.
    static void SignInOn(MatchTable& table, Player& player) {
        player.line = std::make_unique<Line>(table.server);
        player.got.clear();
        player.Send("RLR", RelogEnvelope(player.id(), player.guest.secret)["data"]);
    }

    // Waits (bounded) until the match refereed by `table` has scheduled one more
    // task than `before`: a player's rejoin window, started by their connection's end.
    static void WindowStarted(MatchTable& table, size_t before) {
        ASSERT_TRUE(table.timers->WaitScheduled(before + 1));
    }

    clustertest::ThrowAwayRedis redis_;
    std::string database_;
    std::unique_ptr<MatchTable> one_, two_;
};

TEST_F(ClusterServers, PlayersOnTwoInstancesArePairedAndTheirMatchIsCarriedBothWays) {
    Player a(*one_, "device-a");
    Player b(*two_, "device-b");
    StartedMatch match = StartMatch(a, b);
    // One stake each, taken once, seen alike by both instances: one bank.
    for (MatchTable* table : {one_.get(), two_.get()}) {
        EXPECT_EQ(table->Rows(a.id(), "stake").size(), 1u);
        EXPECT_EQ(table->Rows(b.id(), "stake").size(), 1u);
    }
    // Strokes both ways and the point decided once for both phones.
    Json first = PlayRally(*match.server, *match.receiver, *match.receiver);
    Json second = PlayRally(*match.server, *match.receiver, *match.server);
    EXPECT_EQ(first["ID"], match.server->id());
    EXPECT_EQ(second["ID"], match.receiver->id());
}

TEST_F(ClusterServers, ASignInOnAnotherInstanceEndsTheFirstSessionsSignIn) {
    Player a(*one_, "device-a");
    Line elsewhere(two_->server);
    std::optional<Json> answer = elsewhere.Ask(RelogEnvelope(a.id(), a.guest.secret));
    ASSERT_TRUE(answer);
    EXPECT_EQ((*answer)["en"], "user_data");
    a.Await("AnotherLogin");
    EXPECT_FALSE(a.line->SignedIn());
    EXPECT_TRUE(elsewhere.SignedIn());
}

TEST_F(ClusterServers, APlayerGoneFromTheOtherInstanceLosesByTheRefereesWindow) {
    Player a(*one_, "device-a");  // waits, so the match is refereed where b is paired
    Player b(*two_, "device-b");
    StartMatch(a, b);
    const size_t before = two_->timers->Scheduled();
    a.Drop();  // a's instance tells the referee
    WindowStarted(*two_, before);
    two_->Advance(kRejoinWindow);
    Json won = b.Await("HTHR")["data"];
    EXPECT_EQ(won["type"], "win");
    EXPECT_EQ(two_->Rows(b.id(), "win").size(), 1u);
    EXPECT_TRUE(one_->Rows(a.id(), "win").empty());
}

TEST_F(ClusterServers, APlayerBackOnTheOtherInstanceRejoinsAndPlaysOn) {
    Player a(*one_, "device-a");
    Player b(*two_, "device-b");  // on the referee's instance
    StartedMatch match = StartMatch(a, b);
    PlayRally(*match.server, *match.receiver, *match.receiver);
    const size_t before = two_->timers->Scheduled();
    b.Drop();
    WindowStarted(*two_, before);

    // b comes back through the other instance: the referee sends the state there.
    SignInOn(*one_, b);
    Json profile = b.Await("user_data");
    EXPECT_EQ(profile["data"]["rejoin"], true);
    Json state = b.Await("RLRR")["data"];
    EXPECT_EQ(state.dump().find(a.id()) != std::string::npos, true) << state.dump();

    // Both now on the instance that does not referee: every message goes over Redis.
    Json next = PlayRally(*match.server, *match.receiver, *match.server);
    EXPECT_EQ(next["ID"], match.receiver->id());
    // The window that started when b went is over: b is back, so nobody lost.
    two_->Advance(kRejoinWindow);
    EXPECT_TRUE(two_->Rows(a.id(), "win").empty());
    EXPECT_TRUE(two_->Rows(b.id(), "win").empty());
}

}  // namespace
