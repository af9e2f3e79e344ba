// Coming back to an unfinished match: a player away (the connection gone, the
// app in the background, or the connection cut by the administrator) signs in
// again within the rejoin window and gets the match's state right after the
// profile; the rally they walked out of is played again; the shot clock runs
// on while they are away; a toss they come back to is sent again when their
// lobby is up. Past the window the match is lost and nothing is rejoined.

#include <gtest/gtest.h>

#include "MatchTable.h"
#include "TestDatabase.h"

namespace {

using namespace testing_support;
using Codes = std::vector<std::string>;

// Every table on its engine: the server's SQLite file in its data folder, as
// by default, or a PostgreSQL database of its own.
class RejoinOnEachEngine : public servertest::OnEachEngine {};

enum class Away { ConnectionGone, Background, CutByAdministrator };
constexpr Away kEveryWayAway[] = {Away::ConnectionGone, Away::Background, Away::CutByAdministrator};

// Makes the player away and waits (bounded) until the server has started the
// rejoin window: one more match task scheduled.
void GoAway(MatchTable& table, Player& p, Away how) {
    const size_t before = table.timers->Scheduled();
    switch (how) {
        case Away::ConnectionGone:
            p.Drop();
            break;
        case Away::Background:
            p.Send("BCTP");  // the socket stays open
            break;
        case Away::CutByAdministrator: {
            HttpAnswer cut = HttpSend(table.server.port(), "POST", "/admin/disconnect",
                                      engine::json::Print({{"id", p.id()}}), "", "localhost",
                                      "Bearer " + kAdminToken);
            EXPECT_EQ(cut.status, 200) << cut.body << cut.error;
            EXPECT_EQ(cut.body, R"({"closed":true})");
            EXPECT_TRUE(p.line->client.WaitClosed());
            break;
        }
    }
    ASSERT_TRUE(table.timers->WaitScheduled(before + 1));
}

// The rejoin state the player `me` should get.
Json ExpectedState(const Player& me, int myPoints, const Player& other, int otherPoints,
                   const std::string& service) {
    auto card = [](const Player& p, int points) {
        return Json{{"id", p.id()},   {"un", p.guest.userData["un"]},
                    {"pp", ""},       {"cc", ""},
                    {"wp", "0"},      {"winset", 0},
                    {"score", points}};
    };
    Json state = {{"tournament", "false"},
                  {"type", "1"},
                  {"coins", "100"},
                  {"userInfo", card(me, myPoints)},
                  {"compInfo", card(other, otherPoints)},
                  {"tsp", service.empty()},
                  {"rmf", false},
                  {"is_robot", false},
                  {"rejoin", !service.empty()},
                  {"service", service}};
    if (!service.empty()) state["nst"] = 3;
    return state;
}

TEST_P(RejoinOnEachEngine, APlayerBackWithinTheWindowGetsTheMatchAfterTheProfileAndPlaysOn) {
    for (Away how : kEveryWayAway) {
        SCOPED_TRACE(static_cast<int>(how));
        MatchTable table(ServerOn());
        Player a(table, "device-a"), b(table, "device-b");
        StartedMatch m = StartMatch(a, b);
        Player& server = *m.server;
        Player& receiver = *m.receiver;
        const std::string next = PlayRally(server, receiver, receiver)["service"];

        GoAway(table, receiver, how);
        table.Advance(kRejoinWindow - 1);
        EXPECT_EQ(receiver.SignInAgain(), (Codes{"user_data", "RLRR"}));
        EXPECT_EQ(receiver.Last("user_data")["data"]["rejoin"], true);
        EXPECT_EQ(receiver.Last("RLRR")["data"], ExpectedState(receiver, 0, server, 1, next));
        table.Advance(1);  // the window ends with the player back: nothing happens

        // The match goes on with the usual hand-shake, both phones on the wire.
        Player& serving = next == server.id() ? server : receiver;
        Player& other = &serving == &server ? receiver : server;
        serving.Send("CLR", StartPositions(serving.id(), other.id()));
        for (Player* p : {&server, &receiver}) {
            EXPECT_EQ(p->CodesUntil("TIME_START"), (Codes{"CLR", "TIME_START"}));
            EXPECT_EQ(p->got.back()["UID"], serving.id());
        }
        EXPECT_TRUE(table.Rows(server.id(), "win").empty());
        EXPECT_TRUE(table.Rows(receiver.id(), "win").empty());
    }
}

TEST_P(RejoinOnEachEngine, TheRallyAPlayerWalkedOutOfIsPlayedAgain) {
    MatchTable table(ServerOn());
    Player a(table, "device-a"), b(table, "device-b");
    StartedMatch m = StartMatch(a, b);
    Player& server = *m.server;
    Player& receiver = *m.receiver;
    server.Send("CLR", StartPositions(server.id(), receiver.id()));
    server.Send("CLR", StrokeData(server.id(), receiver.id(), true));
    server.CodesUntil("TIME_START");
    server.CodesUntil("TIME_START");  // the serve is in play, the receiver's clock runs

    GoAway(table, receiver, Away::ConnectionGone);
    EXPECT_EQ(receiver.SignInAgain(), (Codes{"user_data", "RLRR"}));
    // The one who stayed hears a let; the same server serves again at 0:0.
    EXPECT_EQ(server.CodesUntil("LETR"), (Codes{"TIME_STOP", "LETR"}));
    EXPECT_EQ(receiver.Last("RLRR")["data"], ExpectedState(receiver, 0, server, 0, server.id()));
    // The replayed rally is a rally of its own: its serve opens it, its point counts once.
    Json decided = PlayRally(server, receiver, receiver);
    EXPECT_EQ(decided["ID"], server.id());
    EXPECT_EQ(decided["u_score"], 1);
    EXPECT_EQ(decided["o_score"], 0);
}

TEST_P(RejoinOnEachEngine, TheShotClockRunsWhileAPlayerIsAway) {
    MatchTable table(ServerOn());
    Player a(table, "device-a"), b(table, "device-b");
    StartedMatch m = StartMatch(a, b);
    Player& server = *m.server;
    Player& receiver = *m.receiver;
    GoAway(table, receiver, Away::Background);
    // Twice the server serves and the receiver's clock runs out: two points lost away.
    for (int point = 1; point <= 2; ++point) {
        server.Send("CLR", StartPositions(server.id(), receiver.id()));
        server.Send("CLR", StrokeData(server.id(), receiver.id(), true));
        server.CodesUntil("TIME_START");
        server.CodesUntil("TIME_START");
        table.Advance(kShotClock);
        EXPECT_EQ(server.CodesUntil("SLRR"), (Codes{"TIME_OUT", "SLRR"}));
        EXPECT_EQ(server.got.back()["u_score"], point);
    }
    const std::string next = server.got.back()["service"];
    EXPECT_EQ(next, receiver.id());  // two serves each
    EXPECT_EQ(receiver.SignInAgain(), (Codes{"user_data", "RLRR"}));
    EXPECT_EQ(receiver.Last("RLRR")["data"], ExpectedState(receiver, 0, server, 2, next));
    EXPECT_EQ(server.Drain(), Codes{});  // no rally was open: nothing to replay
}

TEST_P(RejoinOnEachEngine, APlayerBackAfterTheWindowHasLostAndRejoinsNothing) {
    for (Away how : kEveryWayAway) {
        SCOPED_TRACE(static_cast<int>(how));
        MatchTable table(ServerOn());
        Player a(table, "device-a"), b(table, "device-b");
        StartedMatch m = StartMatch(a, b);
        GoAway(table, *m.receiver, how);
        table.Advance(kRejoinWindow);
        Json won = m.server->Await("HTHR")["data"];
        EXPECT_EQ(won["type"], "win");
        EXPECT_EQ(won["reason"], "2");
        EXPECT_EQ(m.receiver->SignInAgain(), Codes{"user_data"});
        EXPECT_EQ(m.receiver->Last("user_data")["data"]["rejoin"], false);
    }
}

TEST_P(RejoinOnEachEngine, AgainstTheComputerPlayerTheRejoinedPhoneStartsTheReplayedRally) {
    MatchTable table(ServerOn());
    Player a(table, "device-a");
    const std::string robot = StartRobotMatch(table, a);  // the computer player serves
    a.Send("CLR", StartPositions(a.id(), robot));
    a.Await("TIME_START");
    Json serve = StrokeData(robot, a.id(), true);
    serve["is_robot"] = true;
    a.Send("CLR", serve);
    EXPECT_EQ(a.Await("TIME_START")["UID"], a.id());

    GoAway(table, a, Away::ConnectionGone);
    EXPECT_EQ(a.SignInAgain(), (Codes{"user_data", "RLRR"}));
    const Json state = a.Last("RLRR")["data"];
    EXPECT_EQ(state["is_robot"], true);
    EXPECT_EQ(state["rejoin"], true);
    EXPECT_EQ(state["service"], robot);
    EXPECT_EQ(state["compInfo"]["id"], robot);
    // The human's phone plays both sides: its start positions start the clock again.
    a.Send("CLR", StartPositions(a.id(), robot));
    EXPECT_EQ(a.CodesUntil("TIME_START"), (Codes{"CLR", "TIME_START"}));
    EXPECT_EQ(a.got.back()["UID"], robot);
}

TEST_P(RejoinOnEachEngine, ATossComesBackOnceTheRejoinedLobbyIsUp) {
    for (bool called : {false, true}) {
        SCOPED_TRACE(called ? "after the call" : "before the call");
        MatchTable table(ServerOn());
        Player a(table, "device-a"), b(table, "device-b");
        a.Play();
        b.Play();
        a.Await("TSR");  // a waited: a calls
        b.Await("TSR");
        Player* away = &a;
        Json tossed;
        if (called) {
            a.Send("TSP", {{"rUserId", b.id()}, {"select", "head"}, {"type", "1"}});
            tossed = a.Await("TSPR");
            b.Await("TSPR");
            away = tossed["data"]["ID"] == a.id() ? &a : &b;  // the one who must choose
        }
        Player& other = away == &a ? b : a;
        GoAway(table, *away, Away::ConnectionGone);
        EXPECT_EQ(away->SignInAgain(), (Codes{"user_data", "RLRR"}));
        EXPECT_EQ(away->Last("RLRR")["data"], ExpectedState(*away, 0, other, 0, ""));

        // The lobby's ready signal brings the step not taken back, once.
        away->Send("REFBAT");
        EXPECT_EQ(away->Drain(), (Codes{"REFBATR", called ? "TSPR" : "TSR"}));
        if (called) {
            EXPECT_EQ(away->Last("TSPR"), tossed);
        }
        away->Send("REFBAT");
        EXPECT_EQ(away->Drain(), Codes{"REFBATR"});
        EXPECT_EQ(other.Drain(), Codes{});

        // The toss goes on from there.
        if (!called) {
            a.Send("TSP", {{"rUserId", b.id()}, {"select", "head"}, {"type", "1"}});
            EXPECT_EQ(b.Await("TSPR"), a.Await("TSPR"));
        } else {
            away->Send("FINALTABLE", {{"rUserId", other.id()}, {"type", "1"}, {"select", "pass"}});
            EXPECT_EQ(other.Await("GCR")["data"]["service"], other.id());
            away->Await("GCR");
        }
    }
}

TT_ON_EACH_ENGINE(RejoinOnEachEngine);

}  // namespace
