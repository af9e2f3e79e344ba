// Games into a match: best of 1, 3 or 5, decided as soon as one side has
// enough games, and the first server alternating from game to game whoever
// won or served last.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rules/RulesPlay.h"

namespace {

using rules::Side;
using rulestest::Letter;
using rulestest::Play;
using rulestest::Repeat;

// A game the given side wins, with a few points for the other and a let.
std::string GameWonBy(char side) {
    const std::string other = side == 'H' ? "A" : "H";
    return Repeat(std::string(1, side) + other, 4) + "L" + Repeat(std::string(1, side), 7);
}

struct MatchRow {
    int gamesToPlay;
    std::string gameWinners;  // 'H' or 'A' per game
    size_t decidedAfter;      // games played when the match is over; 0: never
};

TEST(RulesMatch, EndsAsSoonAsItIsDecided) {
    const std::vector<MatchRow> rows = {
        {1, "H", 1},     {1, "A", 1},    {3, "HH", 2},   {3, "AA", 2},   {3, "HAH", 3},
        {3, "AHA", 3},   {3, "HAA", 3},  {5, "HHH", 3},  {5, "AAA", 3},  {5, "HAHAH", 5},
        {5, "AAHHA", 5}, {5, "HAAA", 4}, {5, "AHHH", 4}, {2, "HHAA", 0}, {0, "HA", 0},
        {7, "HHHH", 0},  {-1, "A", 0},
    };
    for (const MatchRow& row : rows) {
        rules::MatchScore score = rules::StartMatch(row.gamesToPlay, Side::Home);
        for (size_t g = 0; g < row.gameWinners.size(); ++g) {
            rulestest::Played played = Play(score, GameWonBy(row.gameWinners[g]));
            const rules::PointEnd& last = played.ends.back();
            const std::string at = "best of " + std::to_string(row.gamesToPlay) + ", " +
                                   row.gameWinners + ", game " + std::to_string(g + 1);
            ASSERT_TRUE(last.game.gameOver) << at;
            EXPECT_EQ(Letter(last.game.winner), row.gameWinners[g]) << at;
            EXPECT_EQ(last.match.over, g + 1 == row.decidedAfter) << at;
            if (last.match.over) {
                EXPECT_EQ(Letter(last.match.winner), row.gameWinners[g]) << at;
            }
        }
    }
}

TEST(RulesMatch, FirstServerAlternatesByGame) {
    struct Row {
        Side first;
        std::string gameWinners;
        std::string firstServers;  // of each game, then of the one after the last
    };
    const std::vector<Row> rows = {
        {Side::Home, "HAHA", "HAHAH"},
        {Side::Away, "HAHA", "AHAHA"},
        {Side::Home, "HHHH", "HAHAH"},
        {Side::Home, "AAAA", "HAHAH"},
    };
    for (const Row& row : rows) {
        rules::MatchScore score = rules::StartMatch(7, row.first);
        std::string firstServers;
        for (char winner : row.gameWinners) {
            rulestest::Played played = Play(score, GameWonBy(winner));
            firstServers += played.servers.front();
        }
        firstServers += Letter(score.server);
        EXPECT_EQ(firstServers, row.firstServers) << row.gameWinners;
        EXPECT_EQ(score.firstServer, score.server);
    }
}

TEST(RulesMatch, AnElevenZeroGameStillHandsTheFirstServeOver) {
    // Eleven rallies: the last was served by the Away player, who did not serve
    // first; the next game opens with Away all the same.
    rules::MatchScore score = rules::StartMatch(3, Side::Home);
    rulestest::Played played = Play(score, "HHHHHHHHHHH");
    EXPECT_EQ(played.servers, "HHAAHHAAHHA");
    EXPECT_EQ(score.server, Side::Away);
    played = Play(score, "AAAAAAAAAAA");
    EXPECT_EQ(played.servers, "AAHHAAHHAAH");
    EXPECT_EQ(score.server, Side::Home);
    EXPECT_EQ(score.Games(Side::Home), 1);
    EXPECT_EQ(score.Games(Side::Away), 1);
}

TEST(RulesMatch, DecisionTable) {
    struct Row {
        int gamesToPlay, home, away;
        rules::MatchEnd end;
    };
    const std::vector<Row> rows = {
        {1, 0, 0, {}},
        {1, 1, 0, {true, Side::Home}},
        {1, 0, 1, {true, Side::Away}},
        {3, 1, 1, {}},
        {3, 2, 1, {true, Side::Home}},
        {3, 1, 2, {true, Side::Away}},
        {3, 0, 2, {true, Side::Away}},
        {5, 2, 2, {}},
        {5, 3, 0, {true, Side::Home}},
        {5, 2, 3, {true, Side::Away}},
        {5, 4, 0, {true, Side::Home}},
        {2, 5, 0, {}},
        {0, 1, 0, {}},
        {7, 4, 0, {}},
    };
    for (const Row& r : rows)
        EXPECT_EQ(rules::DecideMatchEnd(r.gamesToPlay, r.home, r.away), r.end)
            << r.gamesToPlay << " games, " << r.home << ":" << r.away;
}

}  // namespace
