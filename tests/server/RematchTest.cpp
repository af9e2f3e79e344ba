// Playing again after a result: each player's ask reaches the other only;
// once both asked, a new match of the same two, games and stake begins, its
// toss waiting for both lobbies and called by the one who did not call the
// last. A player who goes home, looks for another match, leaves or whose
// connection goes will not play it, and whoever asks hears so. The computer
// player plays no rematch, and ids in the ask are not read.

#include <gtest/gtest.h>

#include <functional>

#include "MatchTable.h"
#include "TestDatabase.h"

namespace {

using namespace testing_support;
using Codes = std::vector<std::string>;

// Every table on its engine: the server's SQLite file in its data folder, as
// by default, or a PostgreSQL database of its own.
class RematchOnEachEngine : public servertest::OnEachEngine {};

// The ask as a phone writes it.
Json Ask(const std::string& me, const std::string& other) {
    return {{"ID", me}, {"rUserId", other}, {"type", "1"}, {"coins", "100"}};
}

// A match of one game played to its result; the receiver of the first rally
// wins every point. Both phones have read everything the end sent.
struct Result {
    Player* winner;
    Player* loser;
};
Result PlayToResult(Player& a, Player& b) {
    StartedMatch m = StartMatch(a, b);
    std::string serving = m.created["data"]["service"];
    for (int point = 1; point <= 11; ++point) {
        Player& server = serving == a.id() ? a : b;
        Player& receiver = serving == a.id() ? b : a;
        serving = PlayRally(server, receiver, *m.server)["service"];
    }
    m.server->Await("HTHR");
    m.receiver->Await("HTHR");
    m.receiver->Await("update_coins");
    return {m.receiver, m.server};
}

TEST_P(RematchOnEachEngine, BothAskAndTheNewMatchTossesOnceBothLobbiesAreUp) {
    MatchTable table(ServerOn());
    Player a(table, "device-a"), b(table, "device-b");
    PlayToResult(a, b);  // a waited for b, so a called that toss

    a.Send("REMATCH", Ask(a.id(), b.id()));
    EXPECT_EQ(b.CodesUntil("REMATCHR"), Codes{"REMATCHR"});
    EXPECT_EQ(a.Drain(), Codes{});  // an echo would read as the other's agreement
    b.Send("REMATCH", Ask(b.id(), a.id()));
    EXPECT_EQ(a.CodesUntil("REMATCHR"), Codes{"REMATCHR"});

    // Both phones load their lobbies; the toss waits for the second.
    a.Send("REFBAT");
    EXPECT_EQ(a.Drain(), Codes{"REFBATR"});
    b.Send("REFBAT");
    EXPECT_EQ(a.CodesUntil("TSR"), Codes{"TSR"});  // no "PD": both know the opponent
    EXPECT_EQ(b.CodesUntil("TSR"), (Codes{"REFBATR", "TSR"}));
    EXPECT_EQ(a.Last("TSR"), b.Last("TSR"));
    EXPECT_EQ(a.Last("TSR")["data"], (Json{{"flag", "1"}, {"ID", b.id()}, {"rUserId", a.id()}}));

    b.Send("TSP", {{"rUserId", a.id()}, {"select", "tail"}, {"type", "1"}});
    Json tossed = a.Await("TSPR");
    b.Await("TSPR");
    Player& winner = tossed["data"]["ID"] == a.id() ? a : b;
    Player& loser = &winner == &a ? b : a;
    winner.Send("FINALTABLE", {{"rUserId", loser.id()}, {"type", "1"}, {"select", "service"}});
    winner.Await("GCR");
    loser.Await("GCR");
    // The same stake again, held under the new match's key.
    for (Player* p : {&a, &b}) {
        auto stakes = table.Rows(p->id(), "stake");
        ASSERT_EQ(stakes.size(), 2u);
        EXPECT_EQ(stakes[1].first, -100);
        EXPECT_NE(stakes[1].second, stakes[0].second);
    }
    // The same games: one.
    EXPECT_EQ(PlayRally(winner, loser, loser)["tr"], 1);
}

TEST_P(RematchOnEachEngine, AnAskerHearsThatTheOtherWillNotPlayIt) {
    struct Case {
        const char* move;
        std::function<void(Player&)> make;
        bool beforeTheAsk;  // the other's move comes first
    };
    auto home = [](Player& p) {
        p.Send("HOME");
        p.Await("PRCR");
    };
    auto search = [](Player& p) { p.Play(); };
    auto leave = [](Player& p) {
        p.Send("PRC", {{"ID", p.id()}});
        p.Await("PRCR");
    };
    auto drop = [](Player& p) { p.Drop(); };
    const Case cases[] = {
        {"home", home, false},
        {"home", home, true},
        {"new search", search, false},
        {"new search", search, true},
        {"leave", leave, false},
        {"leave", leave, true},
        {"connection gone", drop, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.move) + (c.beforeTheAsk ? ", then the ask" : " after the ask"));
        MatchTable table(ServerOn());
        Player a(table, "device-a"), b(table, "device-b");
        PlayToResult(a, b);
        if (!c.beforeTheAsk) {
            a.Send("REMATCH", Ask(a.id(), b.id()));
            b.Await("REMATCHR");
        }
        c.make(b);
        if (c.beforeTheAsk) a.Send("REMATCH", Ask(a.id(), b.id()));
        EXPECT_EQ(a.CodesUntil("REMATCHC"), Codes{"REMATCHC"});
        EXPECT_EQ(a.Drain(), Codes{});  // told once
        EXPECT_EQ(table.Rows(a.id(), "stake").size(), 1u);
    }
}

TEST_P(RematchOnEachEngine, AMatchWonBecauseTheOtherWentHasNoRematch) {
    for (bool left : {true, false}) {
        SCOPED_TRACE(left ? "left" : "gone for the rejoin window");
        MatchTable table(ServerOn());
        Player a(table, "device-a"), b(table, "device-b");
        StartedMatch m = StartMatch(a, b);
        if (left) {
            m.receiver->Send("PRC", {{"ID", m.receiver->id()}});
            m.receiver->Await("PRCR");
        } else {
            const size_t before = table.timers->Scheduled();
            m.receiver->Drop();
            ASSERT_TRUE(table.timers->WaitScheduled(before + 1));
            table.Advance(kRejoinWindow);
        }
        EXPECT_EQ(m.server->Await("HTHR")["data"]["reason"], "2");
        m.server->Await("update_coins");
        m.server->Send("REMATCH", Ask(m.server->id(), m.receiver->id()));
        EXPECT_EQ(m.server->CodesUntil("REMATCHC"), Codes{"REMATCHC"});
    }
}

TEST_P(RematchOnEachEngine, TheComputerPlayerPlaysNoRematch) {
    MatchTable table(ServerOn());
    Player a(table, "device-a");
    const std::string robot = StartRobotMatch(table, a);
    for (int point = 1; point <= 11; ++point) {
        a.Send("CLR", StrokeData(a.id(), robot, true));
        a.Send("SLR", PointReport(a.id(), robot));
        a.Await("SLRR");
    }
    a.Await("HTHR");
    a.Await("update_coins");
    a.Send("REMATCH", Ask(a.id(), robot));
    EXPECT_EQ(a.CodesUntil("REMATCHC"), Codes{"REMATCHC"});
    a.Send("REFBAT");
    EXPECT_EQ(a.Drain(), Codes{"REFBATR"});  // and no new toss
}

TEST_P(RematchOnEachEngine, IdsInTheAskAreNotReadAndAnAskCountsOnce) {
    MatchTable table(ServerOn());
    Player a(table, "device-a"), b(table, "device-b"), c(table, "device-c"), d(table, "device-d"),
        e(table, "device-e");
    PlayToResult(a, b);
    PlayToResult(c, d);
    // c names a and b: the ask goes to c's own opponent.
    c.Send("REMATCH", Ask(b.id(), a.id()));
    EXPECT_EQ(d.CodesUntil("REMATCHR"), Codes{"REMATCHR"});
    // e has played nobody: there is nobody to play again.
    e.Send("REMATCH", Ask(e.id(), a.id()));
    EXPECT_EQ(e.CodesUntil("REMATCHC"), Codes{"REMATCHC"});
    // a asks twice, naming c: b hears it once.
    a.Send("REMATCH", Ask(a.id(), c.id()));
    a.Send("REMATCH", Ask(a.id(), c.id()));
    EXPECT_EQ(b.CodesUntil("REMATCHR"), Codes{"REMATCHR"});
    EXPECT_EQ(b.Drain(), Codes{});
    for (Player* p : {&a, &c}) EXPECT_EQ(p->Drain(), Codes{}) << p->id();
}

TT_ON_EACH_ENGINE(RematchOnEachEngine);

}  // namespace
