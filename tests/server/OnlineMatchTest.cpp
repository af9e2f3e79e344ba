// One online match on the wire, from the toss to the settlement: both phones
// see the same coin and the same "GCR" with the stakes held; strokes are
// relayed to both with their fields at the top level and drive the shot clock;
// the referee answers each rally once, whoever reports it twice or falsely;
// the match played to its end pays the winner once.

#include <gtest/gtest.h>

#include "MatchTable.h"
#include "TestDatabase.h"

namespace {

using namespace testing_support;

// Every table on its engine: the server's SQLite file in its data folder, as
// by default, or a PostgreSQL database of its own.
class OnlineMatchOnEachEngine : public servertest::OnEachEngine {};

// Waits until both phones have everything sent before: each asks something the
// match answers to the asker alone ("FT" -> "FTR", during play).
void Sync(Player& a, Player& b) {
    a.Send("FT", {{"FT", true}});
    a.Await("FTR");
    b.Send("FT", {{"FT", true}});
    b.Await("FTR");
}

std::vector<std::string> ReadUntilFtr(Player& p) {
    p.Send("FT", {{"FT", true}});
    std::vector<std::string> codes = p.CodesUntil("FTR");
    if (!codes.empty() && codes.back() == "FTR") codes.pop_back();
    return codes;
}

TEST_P(OnlineMatchOnEachEngine, BothPhonesSeeTheSameCoinAndTheSameMatchWithTheStakesHeld) {
    MatchTable table(ServerOn());
    Player a(table, "device-a"), b(table, "device-b");
    a.Play("3", "500");
    b.Play("3", "500");
    a.Await("TSR");
    b.Await("TSR");
    // Only the caller (a, who waited) calls.
    b.Send("TSP", {{"rUserId", a.id()}, {"select", "head"}, {"type", "3"}});
    EXPECT_EQ(b.Drain(), std::vector<std::string>{});
    a.Send("TSP", {{"rUserId", b.id()}, {"select", "head"}, {"type", "3"}});
    Json tossed = a.Await("TSPR");
    EXPECT_EQ(b.Await("TSPR"), tossed);
    const std::string face = tossed["data"]["face"];
    ASSERT_TRUE(face == "head" || face == "tail");
    // A head caller wins on heads.
    Player& winner = face == "head" ? a : b;
    Player& loser = face == "head" ? b : a;
    EXPECT_EQ(tossed["data"]["ID"], winner.id());
    EXPECT_EQ(tossed["data"]["rUserId"], loser.id());
    EXPECT_EQ(tossed["data"]["flag"], "1");

    loser.Send("FINALTABLE", {{"rUserId", winner.id()}, {"type", "3"}, {"select", "service"}});
    EXPECT_EQ(loser.Drain(), std::vector<std::string>{});
    winner.Send("FINALTABLE", {{"rUserId", loser.id()}, {"type", "3"}, {"select", "pass"}});
    for (Player* p : {&a, &b}) {
        EXPECT_EQ(p->Await("FINALTABLER")["data"], (Json{{"ID", winner.id()}, {"select", "pass"}}));
        EXPECT_EQ(p->Await("update_coins")["data"]["coins"], 500);
    }
    Json created = a.Await("GCR");
    EXPECT_EQ(b.Await("GCR"), created);
    const Json& data = created["data"];
    EXPECT_EQ(data["tournament"], false);
    EXPECT_EQ(data["is_robot"], false);
    EXPECT_EQ(data["service"], loser.id());  // the winner passed
    EXPECT_EQ(data["userDetail"]["id"], a.id());
    EXPECT_EQ(data["compUserDetail"]["id"], b.id());
    EXPECT_EQ(data["userDetail"]["pac"], a.guest.userData["pac"]);
    for (const char* field : {"id", "un", "pp", "cc", "wp", "nmp", "win", "pac"})
        EXPECT_TRUE(data["compUserDetail"].contains(field)) << field;

    auto stakeA = table.Rows(a.id(), "stake"), stakeB = table.Rows(b.id(), "stake");
    ASSERT_EQ(stakeA.size(), 1u);
    ASSERT_EQ(stakeB.size(), 1u);
    EXPECT_EQ(stakeA[0].first, -500);
    EXPECT_EQ(stakeA[0].second, stakeB[0].second);
    EXPECT_EQ(stakeA[0].second.rfind("stake:", 0), 0u);
}

TEST_P(OnlineMatchOnEachEngine, StrokesReachBothPhonesAtTheTopLevelAndPassTheShotClock) {
    MatchTable table(ServerOn());
    Player a(table, "device-a"), b(table, "device-b");
    StartedMatch m = StartMatch(a, b);
    Player& server = *m.server;
    Player& receiver = *m.receiver;

    server.Send("CLR", StartPositions(server.id(), receiver.id()));
    for (Player* p : {&a, &b}) {
        Json positions = p->Await("CLR");
        EXPECT_EQ(positions["up"], "(0.0, 1.0, -8.0)");
        EXPECT_EQ(positions["UID"], server.id());
        EXPECT_FALSE(positions.contains("data"));
        Json clock = p->Await("TIME_START");
        EXPECT_EQ(clock, (Json{{"en", "TIME_START"}, {"UID", server.id()}, {"st", kShotClock}}));
    }
    // A stroke that names the other player as its striker is still the sender's.
    server.Send("CLR", StrokeData(receiver.id(), server.id(), true));
    for (Player* p : {&a, &b}) {
        Json serve = p->Await("CLR");
        EXPECT_EQ(serve["UID"], server.id());
        EXPECT_EQ(serve["OID"], receiver.id());
        EXPECT_EQ(serve["FS"], true);
        EXPECT_EQ(serve["FSS"], true);  // bare booleans and numbers, as sent
        EXPECT_EQ(serve["spd"], 12.5);
        EXPECT_EQ(serve["vel"], "(0.1, 2.0, 9.5)");
        EXPECT_EQ(serve["is_robot"], false);
        EXPECT_EQ(p->CodesUntil("TIME_START"),
                  (std::vector<std::string>{"TIME_STOP", "TIME_START"}));
    }
    receiver.Send("CLR", StrokeData(receiver.id(), server.id()));
    Json back = server.Await("CLR");
    EXPECT_EQ(back["UID"], receiver.id());
    EXPECT_FALSE(back.contains("FS"));  // tested by presence: never added
    EXPECT_EQ(server.CodesUntil("TIME_START"),
              (std::vector<std::string>{"TIME_STOP", "TIME_START"}));
    // A stroke out of turn passes nothing.
    receiver.Send("CLR", StrokeData(receiver.id(), server.id()));
    EXPECT_EQ(ReadUntilFtr(receiver),
              (std::vector<std::string>{"CLR", "TIME_STOP", "TIME_START", "CLR"}));
    Sync(a, b);

    // The server's clock runs out: the point is the receiver's.
    table.Advance(kShotClock);
    for (Player* p : {&a, &b}) {
        EXPECT_EQ(p->CodesUntil("SLRR").front(), "TIME_OUT");
        Json point = p->got.back();
        EXPECT_EQ(point["ID"], receiver.id());
        EXPECT_EQ(point["data1"]["text"], "TIME OUT");
        EXPECT_EQ(point["u_score"], 1);
    }
    // The clock stopped with the decision: nothing more comes.
    table.Advance(kShotClock);
    EXPECT_EQ(ReadUntilFtr(a), std::vector<std::string>{});
}

TEST_P(OnlineMatchOnEachEngine, EachRallyIsDecidedOnceWhoeverReportsIt) {
    MatchTable table(ServerOn());
    Player a(table, "device-a"), b(table, "device-b"), c(table, "device-c"), d(table, "device-d");
    StartedMatch m = StartMatch(a, b);
    StartedMatch other = StartMatch(c, d);
    Player& server = *m.server;
    Player& receiver = *m.receiver;

    // Before the serve no rally is in play.
    receiver.Send("SLR", PointReport(server.id(), receiver.id()));
    Sync(a, b);
    auto decisions = [](Player& p) {
        return std::count_if(p.got.begin(), p.got.end(),
                             [](const Json& e) { return e.value("en", "") == "SLRR"; });
    };
    EXPECT_EQ(decisions(a) + decisions(b), 0);

    // Both phones report the rally, one twice: one "SLRR" each.
    server.Send("CLR", StartPositions(server.id(), receiver.id()));
    server.Send("CLR", StrokeData(server.id(), receiver.id(), true));
    Sync(a, b);
    // The receiver's reports come first (two connections have no order of
    // their own), then the server's, for a rally already decided.
    receiver.Send("SLR", PointReport(server.id(), receiver.id()));
    receiver.Send("SLR", PointReport(server.id(), receiver.id()));
    Sync(receiver, server);
    server.Send("SLR", PointReport(receiver.id(), server.id()));
    Sync(a, b);
    EXPECT_EQ(decisions(a), 1);
    EXPECT_EQ(decisions(b), 1);
    // The receiver lost: its report is its own point, whatever it names.
    auto first = std::find_if(a.got.begin(), a.got.end(),
                              [](const Json& e) { return e.value("en", "") == "SLRR"; });
    EXPECT_EQ((*first)["ID"], server.id());

    // A let, then reports of the other match: this match hears none of it.
    server.Send("CLR", StrokeData(server.id(), receiver.id(), true));
    server.Send("LET", {{"UID", server.id()}, {"OID", receiver.id()}, {"is_robot", false}});
    server.Send("LET", {{"UID", server.id()}, {"OID", receiver.id()}, {"is_robot", false}});
    other.server->Send("CLR", StrokeData(other.server->id(), other.receiver->id(), true));
    Sync(*other.server, *other.receiver);
    other.receiver->Send("SLR", PointReport(server.id(), receiver.id()));
    other.server->Await("SLRR");
    Sync(a, b);
    EXPECT_EQ(decisions(a), 1);
    EXPECT_EQ(std::count_if(b.got.begin(), b.got.end(),
                            [](const Json& e) { return e.value("en", "") == "LETR"; }),
              1);
}

TEST_P(OnlineMatchOnEachEngine, PlayedToTheEndTheWinnerIsPaidOnce) {
    MatchTable table(ServerOn());
    Player a(table, "device-a"), b(table, "device-b");
    StartedMatch m = StartMatch(a, b);
    Player& winner = *m.receiver;  // the receiver wins every point
    Player& loser = *m.server;
    std::string serving = m.created["data"]["service"];
    for (int point = 1; point <= 11; ++point) {
        Player& server = serving == a.id() ? a : b;
        Player& receiver = serving == a.id() ? b : a;
        Json decided = PlayRally(server, receiver, loser);
        EXPECT_EQ(decided["ID"], winner.id());
        serving = decided["service"];
    }
    Json won = winner.Await("HTHR")["data"], lost = loser.Await("HTHR")["data"];
    EXPECT_EQ(won["type"], "win");
    EXPECT_EQ(won["reason"], "3");
    EXPECT_EQ(won["dpf"], true);
    EXPECT_EQ(won["userInfo"]["tp"], 11);
    EXPECT_EQ(won["userInfo"]["winset"], 1);
    EXPECT_EQ(lost["type"], "lose");
    EXPECT_EQ(lost["compInfo"]["tp"], 11);
    EXPECT_EQ(winner.Await("update_coins")["data"]["coins"], 1100);

    // Reports after the end change nothing.
    loser.Send("SLR", PointReport(winner.id(), loser.id()));
    winner.Send("SLR", PointReport(loser.id(), winner.id()));
    EXPECT_EQ(loser.Drain(), std::vector<std::string>{});
    EXPECT_EQ(winner.Drain(), std::vector<std::string>{});
    auto rows = table.Rows(winner.id(), "win");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].first, 200);
    EXPECT_EQ(rows[0].second.rfind("win:", 0), 0u);
    EXPECT_TRUE(table.Rows(loser.id(), "win").empty());
}

TEST_P(OnlineMatchOnEachEngine, AgainstTheComputerPlayerTheHumanReportsEveryPointAndWinsThePot) {
    MatchTable table(ServerOn());
    Player a(table, "device-a");
    a.Play();
    table.Advance(kRobotWait);
    const std::string robot = a.Await("PD")["data"]["compInfo"]["id"];
    a.Await("TSR");
    a.Send("TSP", {{"rUserId", robot}, {"select", "tail"}, {"type", "1"}});
    Json tossed = a.Await("TSPR");
    if (tossed["data"]["ID"] == a.id())
        a.Send("FINALTABLE", {{"rUserId", robot}, {"type", "1"}, {"select", "pass"}});
    // Whoever chose, the computer player serves first.
    EXPECT_EQ(a.Await("FINALTABLER")["data"]["select"],
              tossed["data"]["ID"] == a.id() ? "pass" : "service");
    EXPECT_EQ(a.Await("update_coins")["data"]["coins"], 900);
    Json created = a.Await("GCR")["data"];
    EXPECT_EQ(created["is_robot"], true);
    EXPECT_EQ(created["service"], robot);
    EXPECT_EQ(created["compUserDetail"]["id"], robot);

    // The human's phone sends the computer player's strokes too, and its clock runs.
    a.Send("CLR", StartPositions(a.id(), robot));
    EXPECT_EQ(a.Await("TIME_START")["UID"], robot);
    Json serve = StrokeData(robot, a.id(), true);
    serve["is_robot"] = true;
    a.Send("CLR", serve);
    EXPECT_EQ(a.Await("CLR")["UID"], robot);
    EXPECT_EQ(a.Await("TIME_START")["UID"], a.id());
    // A winner who does not play here is refused.
    a.Send("SLR", PointReport("999999", robot));
    EXPECT_EQ(ReadUntilFtr(a), std::vector<std::string>{});
    for (int point = 1; point <= 11; ++point) {
        if (point > 1) a.Send("CLR", StrokeData(a.id(), robot, true));
        a.Send("SLR", PointReport(a.id(), robot));
        EXPECT_EQ(a.Await("SLRR")["ID"], a.id());
    }
    EXPECT_EQ(a.Await("HTHR")["data"]["type"], "win");
    EXPECT_EQ(a.Await("update_coins")["data"]["coins"], 1100);
    EXPECT_EQ(table.Rows(a.id(), "win").size(), 1u);
}

TT_ON_EACH_ENGINE(OnlineMatchOnEachEngine);

}  // namespace
