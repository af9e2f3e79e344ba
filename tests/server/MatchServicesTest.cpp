// Leaving a match, by asking or by losing the connection: "PRC" is always
// answered, a running match is lost and settled once, a match still in its toss
// is called off, and a player back within the rejoin window plays on.

#include <gtest/gtest.h>

#include <memory>

#include "MatchTable.h"
#include "TestDatabase.h"

namespace {

using namespace testing_support;

// Waits (bounded) until the server has seen `player`'s connection go and
// started its rejoin window: one more match task scheduled.
void Gone(MatchTable& table, std::unique_ptr<Player>& player) {
    const size_t before = table.timers->Scheduled();
    player.reset();
    ASSERT_TRUE(table.timers->WaitScheduled(before + 1));
}

// The server on each engine: its SQLite file in the data folder, as by
// default, or a fresh PostgreSQL database.
class MatchServicesOnEachEngine : public servertest::OnEachEngine {
  protected:
    Json On() const { return postgres() ? Json{{"database", database()}} : Json::object(); }
};

TEST_P(MatchServicesOnEachEngine, APlayerGoneForTheRejoinWindowLosesAndTheOtherIsPaid) {
    MatchTable table(On());
    Player a(table, "device-a");
    auto b = std::make_unique<Player>(table, "device-b");
    const std::string bId = b->id();
    StartMatch(a, *b);
    Gone(table, b);
    table.Advance(kRejoinWindow - 1);
    a.Send("FT", {{"FT", true}});
    EXPECT_EQ(a.CodesUntil("FTR"), std::vector<std::string>{"FTR"});  // still playing
    table.Advance(1);
    Json won = a.Await("HTHR")["data"];
    EXPECT_EQ(won["type"], "win");
    EXPECT_EQ(won["reason"], "2");
    EXPECT_EQ(won["dpf"], true);
    EXPECT_EQ(a.Await("update_coins")["data"]["coins"], 1100);
    EXPECT_EQ(table.Rows(a.id(), "win").size(), 1u);
    EXPECT_TRUE(table.Rows(bId, "win").empty());
    EXPECT_EQ(table.Rows(bId, "stake").size(), 1u);
}

TEST_P(MatchServicesOnEachEngine, APlayerBackWithinTheWindowPlaysOn) {
    MatchTable table(On());
    Player a(table, "device-a");
    auto b = std::make_unique<Player>(table, "device-b");
    const Guest bGuest = b->guest;
    StartMatch(a, *b);
    Gone(table, b);
    Line again(table.server);
    ASSERT_EQ((*again.Ask(RelogEnvelope(bGuest.id, bGuest.secret)))["en"], "user_data");
    table.Advance(kRejoinWindow);
    EXPECT_EQ(a.Drain(), std::vector<std::string>{});
    a.Send("FT", {{"FT", true}});
    a.Await("FTR");  // the match runs
    EXPECT_TRUE(table.Rows(a.id(), "win").empty());
}

TEST_P(MatchServicesOnEachEngine, GoneDuringTheTossTheMatchIsCalledOffWithNothingStaked) {
    MatchTable table(On());
    Player a(table, "device-a");
    auto b = std::make_unique<Player>(table, "device-b");
    const std::string bId = b->id();
    a.Play();
    b->Play();
    a.Await("TSR");
    Gone(table, b);
    table.Advance(kRejoinWindow);
    EXPECT_EQ(a.Await("NWCR")["data"], (Json{{"ID", bId}, {"flag", "0"}}));
    EXPECT_TRUE(table.Rows(a.id(), "stake").empty());
    // The toss is over for good.
    a.Send("TSP", {{"rUserId", bId}, {"select", "head"}, {"type", "1"}});
    EXPECT_EQ(a.Drain(), std::vector<std::string>{});
}

TEST_P(MatchServicesOnEachEngine, PrcIsAlwaysAnsweredAndARunningMatchIsLostByTheLeaver) {
    MatchTable table(On());
    Player a(table, "device-a"), b(table, "device-b");
    // Nothing to leave.
    a.Send("PRC", {{"ID", a.id()}});
    EXPECT_EQ(a.CodesUntil("PRCR"), std::vector<std::string>{"PRCR"});
    // Leaving the queue: the computer player does not come.
    a.Play();
    a.Send("PRC", {{"ID", a.id()}});
    a.Await("PRCR");
    EXPECT_EQ(table.server.server->matches().Waiting(), 0u);
    table.Advance(kRobotWait);
    EXPECT_EQ(a.Drain(), std::vector<std::string>{});

    StartedMatch m = StartMatch(a, b);
    Player& leaver = *m.server;
    Player& stayer = *m.receiver;
    leaver.Send("PRC", {{"ID", stayer.id()}});  // the id named is not read
    EXPECT_EQ(leaver.CodesUntil("PRCR"), (std::vector<std::string>{"HTHR", "PRCR"}));
    Json left = leaver.got[leaver.got.size() - 2]["data"];
    EXPECT_EQ(left["type"], "lose");
    EXPECT_EQ(left["dpf"], false);
    Json won = stayer.Await("HTHR")["data"];
    EXPECT_EQ(won["type"], "win");
    EXPECT_EQ(won["reason"], "2");
    EXPECT_EQ(stayer.Await("update_coins")["data"]["coins"], 1100);

    // The leaver's exit sends "HOME" twice more: nothing answers them. The
    // stayer leaves the result screen: one "PRCR".
    leaver.Send("HOME");
    leaver.Send("HOME");
    EXPECT_EQ(leaver.Drain(), std::vector<std::string>{});
    stayer.Send("HOME");
    stayer.Send("HOME");
    EXPECT_EQ(stayer.Drain(), std::vector<std::string>{"PRCR"});
    // Leaving again settles nothing again, and is still answered.
    leaver.Send("PRC", {{"ID", leaver.id()}});
    EXPECT_EQ(leaver.CodesUntil("PRCR"), std::vector<std::string>{"PRCR"});
    EXPECT_EQ(table.Rows(stayer.id(), "win").size(), 1u);
    EXPECT_TRUE(table.Rows(leaver.id(), "win").empty());
}

TEST_P(MatchServicesOnEachEngine, GoneWhileWaitingLeavesTheQueue) {
    MatchTable table(On());
    auto a = std::make_unique<Player>(table, "device-a");
    a->Play();
    Player b(table, "device-b");
    a.reset();
    // The hub tells the matches as the session ends; bounded wait for it.
    for (int i = 0; i < 500 && table.server.server->matches().Waiting() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(table.server.server->matches().Waiting(), 0u);
    b.Play();
    EXPECT_EQ(table.server.server->matches().Waiting(), 1u);  // waits, not paired with a
}

TEST_P(MatchServicesOnEachEngine, ANewSearchDuringARunningMatchLosesIt) {
    MatchTable table(On());
    Player a(table, "device-a"), b(table, "device-b");
    StartedMatch m = StartMatch(a, b);
    m.server->Play();
    Json left = m.server->got[m.server->got.size() - 2];
    EXPECT_EQ(left["en"], "HTHR");
    EXPECT_EQ(left["data"]["dpf"], false);
    EXPECT_EQ(m.receiver->Await("HTHR")["data"]["type"], "win");
    EXPECT_EQ(table.server.server->matches().Waiting(), 1u);
}

TEST_P(MatchServicesOnEachEngine, AServerThatStopsGivesTheStakesOfItsRunningMatchesBack) {
    MatchTable table(On());
    std::string aId, bId;
    {
        Player a(table, "device-a"), b(table, "device-b");
        aId = a.id();
        bId = b.id();
        StartMatch(a, b);
    }
    table.server.server->Stop();
    ASSERT_TRUE(table.server.server->Start());  // the same data, to read the books
    for (const std::string& id : {aId, bId}) {
        auto refunds = table.Rows(id, "refund");
        ASSERT_EQ(refunds.size(), 1u) << id;
        EXPECT_EQ(refunds[0].first, 100);
        EXPECT_EQ(refunds[0].second.rfind("refund:", 0), 0u);
        EXPECT_TRUE(table.Rows(id, "win").empty());
    }
    EXPECT_EQ(table.Rows(aId, "stake")[0].second.substr(6),
              table.Rows(aId, "refund")[0].second.substr(7));
}

TT_ON_EACH_ENGINE(MatchServicesOnEachEngine);

}  // namespace
