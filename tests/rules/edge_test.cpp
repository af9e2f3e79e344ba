// The single steps on the scores where games turn: the game-end step, the
// game-point call, starting and resetting a match.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "rules/ScoreRules.h"

namespace {

using rules::Side;

// Sets the points by hand and calls the step directly, so a score such as 30:32 needs no rallies
// played up to it.
TEST(RulesEdges, GameEndStepByScore) {
    struct Row {
        int home, away;
        bool over;
        Side winner;
        bool deuce;
    };
    // A game is over from 11 points with a lead of two. Deuce means both sides have at least 10
    // and neither has won: 10:10 and 11:10 count, 10:9 does not. The winner column is read only in
    // rows that are over.
    const std::vector<Row> rows = {
        {0, 0, false, Side::Home, false},  {9, 9, false, Side::Home, false},
        {10, 0, false, Side::Home, false}, {10, 8, false, Side::Home, false},
        {10, 9, false, Side::Home, false}, {9, 10, false, Side::Home, false},
        {10, 10, false, Side::Home, true}, {11, 10, false, Side::Home, true},
        {10, 11, false, Side::Home, true}, {11, 11, false, Side::Home, true},
        {11, 0, true, Side::Home, false},  {0, 11, true, Side::Away, false},
        {11, 9, true, Side::Home, false},  {9, 11, true, Side::Away, false},
        {12, 10, true, Side::Home, false}, {10, 12, true, Side::Away, false},
        {15, 13, true, Side::Home, false}, {30, 32, true, Side::Away, false},
    };
    for (const Row& r : rows) {
        // Away opens and one serve is already counted, so the handover to Home and the reset of
        // the count to 0 both show as changes.
        rules::MatchScore score = rules::StartMatch(3, Side::Away);
        score.points = {r.home, r.away};
        score.serviceCount = 1;
        const rules::MatchScore before = score;
        rules::GameEndStep step = rules::EndGameIfWon(score);
        const std::string at = std::to_string(r.home) + ":" + std::to_string(r.away);
        EXPECT_EQ(step.gameOver, r.over) << at;
        EXPECT_EQ(step.deuceServe, r.deuce) << at;
        if (r.over) {
            EXPECT_EQ(step.winner, r.winner) << at;
            EXPECT_EQ(score.LastGamePoints(Side::Home), r.home) << at;
            EXPECT_EQ(score.LastGamePoints(Side::Away), r.away) << at;
            EXPECT_EQ(score.Games(r.winner), 1) << at;
            EXPECT_EQ(score.points, (std::array<int, 2>{0, 0})) << at;
            EXPECT_EQ(score.serviceCount, 0) << at;
            EXPECT_EQ(score.firstServer, Side::Home) << at;
            EXPECT_EQ(score.server, Side::Home) << at;
        } else {
            EXPECT_EQ(score.points, before.points) << at;
            EXPECT_EQ(score.games, before.games) << at;
            // At deuce the step itself adds a serve, from 1 to 2 here; below deuce the count stays
            // at 1.
            EXPECT_EQ(score.serviceCount, before.serviceCount + (r.deuce ? 1 : 0)) << at;
        }
    }
}

TEST(RulesEdges, GamePointCalls) {
    struct Row {
        int home, away;
        std::optional<Side> leader;
    };
    // A leader is named only with at least 10 points and two clear: 10:8 names Home, while 10:9
    // and 11:10 name nobody.
    const std::vector<Row> rows = {
        {0, 0, std::nullopt},   {9, 7, std::nullopt},  {9, 0, std::nullopt},
        {10, 8, Side::Home},    {8, 10, Side::Away},   {10, 0, Side::Home},
        {0, 10, Side::Away},    {10, 9, std::nullopt}, {10, 10, std::nullopt},
        {11, 10, std::nullopt}, {12, 10, Side::Home},  {13, 14, std::nullopt},
    };
    for (const Row& r : rows)
        EXPECT_EQ(rules::GamePointFor(r.home, r.away), r.leader) << r.home << ":" << r.away;
}

TEST(RulesEdges, StartAndResetKeepWhoServes) {
    rules::MatchScore score = rules::StartMatch(5, Side::Away);
    EXPECT_EQ(score.gamesToPlay, 5);
    EXPECT_EQ(score.server, Side::Away);
    EXPECT_EQ(score.firstServer, Side::Away);
    EXPECT_EQ(score.points, (std::array<int, 2>{0, 0}));
    EXPECT_EQ(score.games, (std::array<int, 2>{0, 0}));

    // Every value set here differs from that of a new match, and the current server differs from
    // the first one, so a reset that touched either server or the last game's points would show.
    score.points = {4, 7};
    score.games = {1, 2};
    score.lastGamePoints = {11, 6};
    score.serviceCount = 1;
    score.server = Side::Home;
    rules::ResetScores(score);
    EXPECT_EQ(score.points, (std::array<int, 2>{0, 0}));
    EXPECT_EQ(score.games, (std::array<int, 2>{0, 0}));
    EXPECT_EQ(score.serviceCount, 0);
    EXPECT_EQ(score.server, Side::Home);
    EXPECT_EQ(score.firstServer, Side::Away);
    EXPECT_EQ(score.lastGamePoints, (std::array<int, 2>{11, 6}));
}

// The second argument decides only while the first is false; with the first true the answer is
// true either way.
TEST(RulesEdges, WhoReportsThePoint) {
    EXPECT_TRUE(rules::ReportsPoint(false, true));
    EXPECT_FALSE(rules::ReportsPoint(false, false));
    EXPECT_TRUE(rules::ReportsPoint(true, true));
    EXPECT_TRUE(rules::ReportsPoint(true, false));
}

}  // namespace
