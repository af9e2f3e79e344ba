// Whole games: to 11 with a lead of two, deuce runs, and the service passing
// every two points and every point from 10-10, lets replayed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rules/RulesPlay.h"

namespace {

using rules::Side;
using rulestest::Play;
using rulestest::Repeat;

// The final points are those of the finished game, which the score keeps apart once its running
// points return to zero.
struct GameRow {
    std::string rallies;  // the last one ends the game
    Side winner;
    int home, away;  // final points
};

TEST(RulesGame, EndsOnTheRallyThatWinsIt) {
    // In the row ending 13:15, twenty alternating rallies give 10:10, and "HAHAAHAA" then runs
    // 11:10, 11:11, 12:11, 12:12, 12:13, 13:13, 13:14, 13:15. Only the last step puts a side two
    // clear.
    const std::vector<GameRow> rows = {
        {"HHHHHHHHHHH", Side::Home, 11, 0},
        {"AAAAAAAAAAA", Side::Away, 0, 11},
        {Repeat("HA", 9) + "HH", Side::Home, 11, 9},
        {Repeat("AH", 9) + "AA", Side::Away, 9, 11},
        {"HHHHHHHHHHAAAAAAAAH", Side::Home, 11, 8},
        {Repeat("HA", 10) + "HH", Side::Home, 12, 10},
        {"HHHHHHHHHHAAAAAAAAAAAA", Side::Away, 10, 12},
        {Repeat("HA", 10) + "HAHAAHAA", Side::Away, 13, 15},
        {Repeat("HA", 10) + Repeat("HA", 8) + "HH", Side::Home, 20, 18},
        {"LHHHLHHHHHHLHH", Side::Home, 11, 0},
    };
    for (const GameRow& row : rows) {
        rules::MatchScore score = rules::StartMatch(5, Side::Home);
        rulestest::Played played = Play(score, row.rallies);
        // Every rally but the last must leave the game open, so a game that ends too early is
        // reported with its rally number. Writing i + 1 on the left also avoids an unsigned wrap
        // when there are no rallies.
        for (size_t i = 0; i + 1 < played.ends.size(); ++i)
            ASSERT_FALSE(played.ends[i].game.gameOver)
                << row.rallies << ": over at rally " << i + 1;
        const rules::PointEnd& last = played.ends.back();
        ASSERT_TRUE(last.game.gameOver) << row.rallies;
        EXPECT_EQ(last.game.winner, row.winner) << row.rallies;
        // Best of five needs three games, so one won game must not end the match.
        EXPECT_FALSE(last.match.over) << row.rallies;
        EXPECT_EQ(score.LastGamePoints(Side::Home), row.home) << row.rallies;
        EXPECT_EQ(score.LastGamePoints(Side::Away), row.away) << row.rallies;
        EXPECT_EQ(score.Games(row.winner), 1) << row.rallies;
        EXPECT_EQ(score.Games(rules::Other(row.winner)), 0) << row.rallies;
        EXPECT_EQ(score.Points(Side::Home), 0) << row.rallies;
        EXPECT_EQ(score.Points(Side::Away), 0) << row.rallies;
        EXPECT_EQ(score.serviceCount, 0) << row.rallies;
        // In each row Away serves the last rally and also opens the next game, since Home opened
        // this one; the serve therefore stays where it is.
        EXPECT_FALSE(last.serviceChanged) << row.rallies;
    }
}

struct GoesOnRow {
    std::string rallies;
    int home, away;
};

TEST(RulesGame, GoesOnWithoutTwoClear) {
    // "HAHAA" after 10:10 gives 11:10, 11:11, 12:11, 12:12 and 12:13, never two clear. The row
    // with "LLL" shows that lets at deuce add no points.
    const std::vector<GoesOnRow> rows = {
        {"HHHHHHHHHH", 10, 0},
        {Repeat("HA", 9) + "H", 10, 9},
        {Repeat("HA", 10), 10, 10},
        {Repeat("HA", 10) + "H", 11, 10},
        {Repeat("HA", 10) + "HAHAA", 12, 13},
        {Repeat("HA", 25), 25, 25},
        {Repeat("HA", 10) + "LLL", 10, 10},
    };
    for (const GoesOnRow& row : rows) {
        rules::MatchScore score = rules::StartMatch(1, Side::Away);
        rulestest::Played played = Play(score, row.rallies);
        for (const rules::PointEnd& end : played.ends)
            ASSERT_FALSE(end.game.gameOver) << row.rallies;
        EXPECT_EQ(score.Points(Side::Home), row.home) << row.rallies;
        EXPECT_EQ(score.Points(Side::Away), row.away) << row.rallies;
        EXPECT_EQ(score.Games(Side::Home) + score.Games(Side::Away), 0) << row.rallies;
    }
}

struct ServiceRow {
    Side first;
    std::string rallies;
    std::string servers;  // who serves each of those rallies
};

TEST(RulesGame, ServicePassesEveryTwoPointsAndEveryPointFromTenAll) {
    // In "HLLHAALH" Home serves the first point, both lets and the second point, which gives
    // "HHHH". Away then serves two points, and the serve returns to Home for the let and the point
    // after it. At 10:10 "LHLA" gives "HHAA": each let is replayed before the single serve passes
    // on.
    const std::vector<ServiceRow> rows = {
        {Side::Home, "HHHHH", "HHAAH"},
        {Side::Away, "AHAHA", "AAHHA"},
        // Alternating points reach 10-10 after twenty rallies; then every rally.
        {Side::Home, Repeat("HA", 12),
         "HHAAHHAAHHAAHHAAHHAA"
         "HAHA"},
        {Side::Away, Repeat("AH", 12),
         "AAHHAAHHAAHHAAHHAAHH"
         "AHAH"},
        // The same once 10-10 comes another way.
        {Side::Home, Repeat("H", 10) + Repeat("A", 10) + "HAHA",
         "HHAAHHAAHHAAHHAAHHAA"
         "HAHA"},
        // A long deuce keeps alternating.
        {Side::Home, Repeat("HA", 10) + Repeat("AH", 5),
         "HHAAHHAAHHAAHHAAHHAA"
         "HAHAHAHAHA"},
        // Lets are replayed by the same server and do not count.
        {Side::Home, "HLLHAALH", "HHHHAAHH"},
        {Side::Away, "LLLLA", "AAAAA"},
        {Side::Home, Repeat("HA", 10) + "LHLA",
         "HHAAHHAAHHAAHHAAHHAA"
         "HHAA"},
    };
    for (const ServiceRow& row : rows) {
        rules::MatchScore score = rules::StartMatch(3, row.first);
        rulestest::Played played = Play(score, row.rallies);
        EXPECT_EQ(played.servers, row.servers) << row.rallies;
        // The flag reported after a rally must agree with who in fact serves the next one, lets
        // included. The last rally has no successor to compare with and is left out.
        for (size_t i = 0; i + 1 < played.servers.size(); ++i) {
            bool changes = played.servers[i] != played.servers[i + 1];
            EXPECT_EQ(played.ends[i].serviceChanged, changes)
                << row.rallies << ": after rally " << i + 1;
        }
    }
}

TEST(RulesGame, ALetChangesNothing) {
    // A let in the middle of a pair of serves, at deuce and before any point.
    const std::vector<std::string> before = {"", "H", Repeat("HA", 10), Repeat("HA", 10) + "A",
                                             "HHH"};
    // The empty run plays nothing and leaves a new match; "HHH" stops after the first of Away's
    // two serves.
    for (const std::string& run : before) {
        rules::MatchScore score = rules::StartMatch(3, Side::Home);
        Play(score, run);
        // A copy, so that the comparison after the let covers the whole score, including the count
        // of serves, which the points alone would not reveal.
        const rules::MatchScore kept = score;
        rules::PointEnd end = rules::PlayLet(score);
        EXPECT_TRUE(end.let);
        EXPECT_FALSE(end.game.gameOver);
        EXPECT_FALSE(end.serviceChanged);
        EXPECT_EQ(score, kept) << "let after " << run;
    }
}

}  // namespace
