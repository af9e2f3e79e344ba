// Points through the award, game-end, service and match-end rules of an
// offline match, checked after every point against the rules of the game:
// games to 11 with two clear, service every two serves and every serve from
// 10-10, lets replayed, the first server alternating from game to game.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "match/Constant.h"
#include "match/ScoreRules.h"

namespace {

// Plays points, games and matches through the scoring rules and compares the state with values
// worked out separately from the number of points played. OfflineMatch puts a serve in play,
// stores the loser in Constant::Out_player and calls EndOfflinePoint, which updates GameInfo,
// MatchData and the shared Constant fields together. That order matters, since the award reads the
// loser from Constant. Start must come before the first point. Tables at the end cover the match
// result, the game point text and the rules for reporting online points.
constexpr Turn kPlayer = Turn::Player_turn;
constexpr Turn kOpp = Turn::Opp_turn;

// Drives the rules the way the match controller does between two rallies.
class OfflineMatch {
  public:
    GameInfo info;
    // Its isMyService flag is the link between points: EndOfflinePoint updates it, and the next
    // Serve reads it.
    MatchData match;

    // Begins a match from scratch, so one object can play several in a row. The shared fields are
    // restored first, because the lines below build on them.
    void Start(int games, bool localServesFirst) {
        Constant::RestoreInitialValues();
        info = GameInfo{};
        info.Gameset = games;
        match = MatchData{};
        match.isMyService = localServesFirst;
        rally::ResetMatchScores(info);
        // Records who serves first in the current game. The rules flip it when a game ends to find
        // the next first server, so it needs a correct starting value.
        Constant::set_Completedservice = match.isMyService;
    }

    // Out_player names the loser, so a point won by the local player stores the opponent.
    rally::OfflinePointEnd Point(bool localWins) {
        Serve();
        Constant::Out_player = localWins ? kOpp : kPlayer;
        return rally::EndOfflinePoint("OUT", info, match);
    }

    // Names the server as Out_player. Serve has to run first, because it sets the service_turn
    // read here.
    rally::OfflinePointEnd Let() {
        Serve();
        Constant::Out_player = Constant::service_turn;
        return rally::EndOfflinePoint("LET", info, match);
    }

    bool LocalServesNext() const { return match.isMyService; }

  private:
    // The server is also the one to hit first, so both turn fields get the same player before the
    // serve is put in play.
    void Serve() {
        Constant::service_turn = Constant::turn = match.isMyService ? kPlayer : kOpp;
        rally::PutServeInPlay();
    }
};

// Who serves after `points` points of a game whose first server is `first`.
bool ExpectedLocalServer(bool first, int points) {
    // Below 20 points the service changes after every second one: 5 points give 5/2=2, even, so
    // the first server serves, and 7 give 3, odd, so the other does. From 20 on each point changes
    // it. Both forms agree at 20, where the first server is back.
    bool changed = points < 20 ? (points / 2) % 2 == 1 : (points - 20) % 2 == 1;
    return changed ? !first : first;
}

// Serves made since the last change of service: 1 after an odd number of points and 0 after an
// even one. From 10-10 every serve brings a change, so it stays 0.
int ExpectedServiceCount(int points) {
    return points < 20 ? points % 2 : 0;
}

class RulesScore : public ::testing::Test {
  protected:
    // Best of three with the local player serving first; tests that need another length call Start
    // again.
    void SetUp() override { m.Start(3, true); }
    void TearDown() override { Constant::RestoreInitialValues(); }

    // Plays the points (true: the local player wins it) and checks the state
    // after each one while the game goes on.
    void PlayAndCheck(const std::vector<bool>& points, bool firstServer) {
        // Counts on from the current score, so a list of points may also continue a game already
        // under way.
        int user = m.info.UserScore, opp = m.info.OppScore;
        for (size_t i = 0; i < points.size(); ++i) {
            rally::OfflinePointEnd end = m.Point(points[i]);
            (points[i] ? user : opp) += 1;
            std::string at = "after point " + std::to_string(i + 1) + " (" + std::to_string(user) +
                             ":" + std::to_string(opp) + ")";
            // The scores are already back to zero when a game ends, so the checks below would not
            // hold. The result is kept for the caller, and the winning point must be the last one
            // in the list.
            if (end.game.gameOver) {
                last = end;
                EXPECT_EQ(i + 1, points.size()) << "game ended early, " << at;
                return;
            }
            // A failed ASSERT leaves only this helper; the test that called it carries on.
            ASSERT_EQ(m.info.UserScore, user) << at;
            ASSERT_EQ(m.info.OppScore, opp) << at;
            EXPECT_EQ(Constant::player_score, user) << at;
            EXPECT_EQ(Constant::opp_score, opp) << at;
            EXPECT_EQ(Constant::service_count, ExpectedServiceCount(user + opp)) << at;
            EXPECT_EQ(m.LocalServesNext(), ExpectedLocalServer(firstServer, user + opp)) << at;
            // The turn in Constant must already name the next server when the point ends, before
            // Serve sets it again.
            EXPECT_EQ(Constant::service_turn == kPlayer, m.LocalServesNext()) << at;
            last = end;
        }
    }

    // The local player wins the first point of each pair, so the lead is never more than one and
    // no game ends on the way, even at 10:10.
    static std::vector<bool> Alternating(int pairs) {
        std::vector<bool> points;
        for (int i = 0; i < pairs; ++i) {
            points.push_back(true);
            points.push_back(false);
        }
        return points;
    }

    // A game the given side wins 11:5.
    void PlayGame(bool localWins) {
        // From 5:5 one side takes six in a row, reaching 11:5 on the sixteenth point.
        std::vector<bool> points = Alternating(5);
        for (int i = 0; i < 6; ++i) points.push_back(localWins);
        // Must be read before playing, because afterwards the flag already names the first server
        // of the next game.
        bool first = m.LocalServesNext();
        PlayAndCheck(points, first);
        ASSERT_TRUE(last.game.gameOver);
    }

    OfflineMatch m;
    // Result of the latest point played through PlayAndCheck. Calling m.Point directly does not
    // update it.
    rally::OfflinePointEnd last;
};

TEST_F(RulesScore, ServiceChangesEveryTwoServes) {
    PlayAndCheck(Alternating(9), true);  // to 9:9
    EXPECT_EQ(m.info.UserScore, 9);
    EXPECT_EQ(m.info.OppScore, 9);
}

// Changes fall after the second and fourth serve, whoever wins the points.
TEST_F(RulesScore, ServiceChangeIsAnnouncedOnlyWhenItHappens) {
    EXPECT_FALSE(m.Point(true).serviceChanged);
    EXPECT_TRUE(m.Point(true).serviceChanged);
    EXPECT_FALSE(m.Point(true).serviceChanged);
    EXPECT_TRUE(m.Point(false).serviceChanged);
}

TEST_F(RulesScore, GameEndsAtElevenNine) {
    std::vector<bool> points = Alternating(9);
    points.push_back(true);  // 10:9, not over
    points.push_back(true);  // 11:9
    PlayAndCheck(points, true);
    ASSERT_TRUE(last.game.gameOver);
    EXPECT_TRUE(last.game.localWonGame);
    EXPECT_FALSE(last.game.match.over);
    EXPECT_EQ(Constant::playerwin_set, 1);
    EXPECT_EQ(m.info.UserFinalPoint, 1);
    EXPECT_EQ(m.info.OppFinalPoint, 0);
    // The finished game's score is kept in u_score and o_score, while the running scores below go
    // back to zero.
    EXPECT_EQ(Constant::u_score, 11);
    EXPECT_EQ(Constant::o_score, 9);
    EXPECT_EQ(m.info.UserScore, 0);
    EXPECT_EQ(m.info.OppScore, 0);
    EXPECT_EQ(Constant::player_score, 0);
    EXPECT_EQ(Constant::opp_score, 0);
    EXPECT_EQ(Constant::service_count, 0);
    // The twentieth point would also complete a pair of serves, but the end of a game is not
    // reported as a change of service.
    EXPECT_FALSE(last.serviceChanged);
    EXPECT_EQ(last.gamePoint, "");
    // The opponent did not serve first in this game: it serves first in the next.
    EXPECT_FALSE(m.LocalServesNext());
}

TEST_F(RulesScore, ElevenTenGoesOnTwelveTenEnds) {
    std::vector<bool> points = Alternating(10);  // 10:10
    points.push_back(true);                      // 11:10
    PlayAndCheck(points, true);
    EXPECT_FALSE(last.game.gameOver);
    EXPECT_TRUE(last.game.deuceServe);
    EXPECT_EQ(m.info.UserScore, 11);

    // Played directly because the game ends here; its result is in end, while last still describes
    // 11:10.
    rally::OfflinePointEnd end = m.Point(true);  // 12:10
    EXPECT_TRUE(end.game.gameOver);
    EXPECT_TRUE(end.game.localWonGame);
    EXPECT_EQ(Constant::u_score, 12);
    EXPECT_EQ(Constant::o_score, 10);
}

TEST_F(RulesScore, FromTenAllEveryServeChangesTheService) {
    PlayAndCheck(Alternating(10), true);  // 10:10, checked on the way
    bool server = m.LocalServesNext();
    EXPECT_TRUE(server);  // ten changes so far
    // 11:10, 11:11, 12:11, 12:12, 12:13, 12:14 (the opponent wins)
    const std::vector<bool> longDeuce = {true, false, true, false, false, false};
    // Each point before the last must hand over the service, so the expected server is refreshed
    // every round.
    for (size_t i = 0; i < longDeuce.size(); ++i) {
        rally::OfflinePointEnd end = m.Point(longDeuce[i]);
        if (i + 1 == longDeuce.size()) {
            EXPECT_TRUE(end.game.gameOver);
            EXPECT_FALSE(end.game.localWonGame);
            EXPECT_EQ(Constant::o_score, 14);
            EXPECT_EQ(Constant::u_score, 12);
            EXPECT_EQ(m.info.OppFinalPoint, 1);
            // The game is over at 12:14, and the next server then follows from the alternation
            // between games, not from this rule.
            break;
        }
        EXPECT_TRUE(end.serviceChanged) << "point " << i;
        EXPECT_EQ(m.LocalServesNext(), !server) << "point " << i;
        server = m.LocalServesNext();
    }
}

TEST_F(RulesScore, ALetIsReplayedAndDoesNotCount) {
    // Covers the opening serve, the second serve of a pair (before points 1 and 5) and the first
    // serve at 10:10.
    const int letsAt[] = {0, 1, 5, 20};  // lets before these points
    std::vector<bool> points = Alternating(10);
    points.push_back(true);
    int user = 0, opp = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        for (int at : letsAt) {
            if (static_cast<int>(i) != at) continue;
            bool serverBefore = m.LocalServesNext();
            int countBefore = Constant::service_count;
            rally::OfflinePointEnd end = m.Let();
            EXPECT_TRUE(end.let);
            EXPECT_FALSE(end.serviceChanged) << "let before point " << i;
            EXPECT_FALSE(end.game.gameOver);
            EXPECT_EQ(m.LocalServesNext(), serverBefore) << "let before point " << i;
            // The replayed serve must not use up the server's turn: before point 5 the count is 1,
            // and after the let it must be 1 again.
            EXPECT_EQ(Constant::service_count, countBefore) << "let before point " << i;
            EXPECT_EQ(m.info.UserScore, user);
            EXPECT_EQ(m.info.OppScore, opp);
        }
        m.Point(points[i]);
        (points[i] ? user : opp) += 1;
        EXPECT_EQ(m.LocalServesNext(), ExpectedLocalServer(true, user + opp)) << "point " << i;
        EXPECT_EQ(Constant::service_count, ExpectedServiceCount(user + opp)) << "point " << i;
    }
    EXPECT_EQ(m.info.UserScore, 11);
    EXPECT_EQ(m.info.OppScore, 10);
}

TEST_F(RulesScore, FirstServerAlternatesFromGameToGame) {
    m.Start(5, true);
    // The wins are split two each, so a best of five is still open after four games and each game
    // is followed by another.
    const bool winners[] = {true, false, true, false};
    bool expectedFirst = true;
    for (bool localWins : winners) {
        EXPECT_EQ(m.LocalServesNext(), expectedFirst);
        // The winner varies while the first server strictly alternates, so a rule that gave the
        // serve to the winner or the loser would fail.
        PlayGame(localWins);
        expectedFirst = !expectedFirst;
        EXPECT_EQ(Constant::set_Completedservice, expectedFirst);
    }
    EXPECT_EQ(m.LocalServesNext(), expectedFirst);
    EXPECT_EQ(m.info.UserFinalPoint, 2);
    EXPECT_EQ(m.info.OppFinalPoint, 2);
}

// One match given as the winners of its games, with the point at which it must be decided.
struct MatchCase {
    int games;
    std::vector<bool> gameWinners;  // local wins?
    size_t decidedAfter;            // games played when the match is over (0: never)
    bool won;
};

TEST_F(RulesScore, MatchEndsAsSoonAsItIsDecided) {
    const std::vector<MatchCase> cases = {
        {1, {true}, 1, true},
        {1, {false}, 1, false},
        {3, {true, true}, 2, true},
        {3, {false, true, false}, 3, false},
        {3, {true, false, true}, 3, true},
        {5, {true, true, true}, 3, true},
        {5, {false, true, false, true, false}, 5, false},
        {5, {true, false, false, true, true}, 5, true},
        {5, {false, false, true, false}, 4, false},
        {2, {true, true, false, false}, 0, false},  // the tutorial's two games never end by points
    };
    for (const MatchCase& c : cases) {
        m.Start(c.games, true);
        for (size_t g = 0; g < c.gameWinners.size(); ++g) {
            // Preset to the opposite result, so an end that forgets to write win_loss is noticed.
            Constant::win_loss = !c.won;  // must be overwritten at the end
            PlayGame(c.gameWinners[g]);
            // g counts from zero, so g + 1 is the number of games played. It is at least 1, and a
            // decidedAfter of 0 never matches.
            bool shouldEnd = g + 1 == c.decidedAfter;
            EXPECT_EQ(last.game.match.over, shouldEnd)
                << "best of " << c.games << ", game " << g + 1;
            if (shouldEnd) {
                EXPECT_EQ(last.game.match.won, c.won) << "best of " << c.games;
                EXPECT_EQ(Constant::win_loss, c.won) << "best of " << c.games;
            }
        }
    }
}

// a and b are the games won by the local player and the opponent; the result holds whether the
// match is over and whether the local player won it. Lengths 0, 2 and 7 give no end whatever the
// score, as 7 games at 4:0 shows.
TEST(RulesMatchEnd, DecisionTable) {
    struct Row {
        int games, a, b;
        rally::MatchResult result;
    };
    const std::vector<Row> rows = {
        {1, 0, 0, {false, false}}, {1, 1, 0, {true, true}},   {1, 0, 1, {true, false}},
        {3, 1, 1, {false, false}}, {3, 2, 1, {true, true}},   {3, 1, 2, {true, false}},
        {5, 2, 2, {false, false}}, {5, 3, 0, {true, true}},   {5, 2, 3, {true, false}},
        {2, 5, 0, {false, false}}, {0, 1, 0, {false, false}}, {7, 4, 0, {false, false}},
    };
    for (const Row& r : rows)
        EXPECT_EQ(rally::DecideMatchEnd(r.games, r.a, r.b), r.result)
            << r.games << " games, " << r.a << ":" << r.b;
}

TEST(RulesGamePoint, Texts) {
    struct Row {
        int u, o;
        const char* text;
    };
    const std::vector<Row> rows = {
        {0, 0, ""},
        {9, 7, ""},
        {10, 8, "game point you"},
        {10, 9, ""},
        {10, 10, ""},
        {11, 10, ""},
        {8, 10, "game point opp"},
        {12, 10, "game point you"},
        {10, 0, "game point you"},
        {0, 10, "game point opp"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(rally::GamePointText(r.u, r.o), r.text) << r.u << ":" << r.o;
}

class RulesOnline : public ::testing::Test {
  protected:
    void SetUp() override { Constant::RestoreInitialValues(); }
    void TearDown() override { Constant::RestoreInitialValues(); }
};

// Against another player only a point the local player lost is reported from here. Against a robot
// both outcomes are.
TEST_F(RulesOnline, WhoReportsThePoint) {
    struct Row {
        bool robot;
        Turn loser;
        bool reports;
    };
    const std::vector<Row> rows = {
        {false, kPlayer, true}, {false, kOpp, false}, {true, kPlayer, true}, {true, kOpp, true}};
    for (const Row& r : rows) {
        Constant::is_Robot = r.robot;
        Constant::Out_player = r.loser;
        EXPECT_EQ(rally::ShouldReportPoint(), r.reports)
            << "robot=" << r.robot << " loser=" << ToString(r.loser);
    }
}

// UID carries the winner's id and OID the loser's. With who_out true the local player lost, so the
// opponent's id comes first.
TEST_F(RulesOnline, ReportIdsPutTheWinnerFirst) {
    GameInfo info;
    info.Userid = "me";
    info.Oppid = "them";
    Constant::who_out = true;
    EXPECT_EQ(rally::ReportIds(info).UID, "them");
    EXPECT_EQ(rally::ReportIds(info).OID, "me");
    Constant::who_out = false;
    EXPECT_EQ(rally::ReportIds(info).UID, "me");
    EXPECT_EQ(rally::ReportIds(info).OID, "them");
}

TEST_F(RulesOnline, AwardCopiesTheScores) {
    GameInfo info;
    Constant::Out_player = kPlayer;
    rally::AwardPoint("OUT", info);
    Constant::Out_player = kOpp;
    // A time out scores like an OUT. With the loser now the opponent, this and the next award
    // bring the score to 2:1 for the local player.
    rally::AwardPoint("TIME OUT", info);
    rally::AwardPoint("OUT", info);
    EXPECT_EQ(info.OppScore, 1);
    EXPECT_EQ(info.UserScore, 2);
    Constant::service_count = 1;
    // A let takes one serve back off service_count, here from 1 to 0, and leaves the scores as
    // they were.
    rally::AwardPoint("LET", info);
    EXPECT_EQ(Constant::service_count, 0);
    EXPECT_EQ(info.UserScore, 2);
}

}  // namespace
