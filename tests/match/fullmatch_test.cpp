// Whole offline matches of one, three and five games on the manual clock: the
// built-in player against the robot, through the touch handler, from "GAME
// START" to the match end. Every rally is checked against the rules of the
// game: games of 11 with two clear, the right number of games and the right
// winner, and who serves each rally.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AutoMatchRig.h"
#include "AutoRallyLog.h"

namespace {

using auto_test::AutoMatchRig;
using auto_test::AutoRallyLog;
using auto_test::MatchEnd;
using auto_test::RallyStart;

struct MatchCase {
    int games;
    bool localServesFirst;
    std::uint64_t seed;
    float returnRate;  // how many of its possible returns the built-in player plays
    float frame;       // real seconds per frame
};

// A game is won at 11 or more with a lead of two.
bool GameOver(int a, int b) {
    return (a >= 11 || b >= 11) && (a - b >= 2 || b - a >= 2);
}

Turn OtherPlayer(Turn t) {
    return t == Turn::Player_turn ? Turn::Opp_turn : Turn::Player_turn;
}

// The server of a game's point after `played` points (lets do not count): the
// service changes every two points, and every point from 10-10 on.
Turn ExpectedServer(Turn firstOfGame, int played) {
    const bool first = played < 20 ? (played / 2) % 2 == 0 : played % 2 == 0;
    return first ? firstOfGame : OtherPlayer(firstOfGame);
}

struct Summary {
    int lets = 0;
    int deuces = 0;
    int games = 0;
};

// Checks the whole record of a match; returns what it saw.
Summary CheckMatch(const MatchCase& c, const std::vector<RallyStart>& rallies, const MatchEnd& end,
                   const std::string& what) {
    Summary seen;
    const int target = c.games / 2 + 1;
    EXPECT_FALSE(rallies.empty()) << what;
    if (rallies.empty()) return seen;

    Turn firstOfGame = c.localServesFirst ? Turn::Player_turn : Turn::Opp_turn;
    int played = 0;  // points of the current game
    int uGames = 0, oGames = 0;
    EXPECT_EQ(rallies.front().u + rallies.front().o, 0) << what;

    for (std::size_t i = 0; i < rallies.size(); ++i) {
        const RallyStart& r = rallies[i];
        const std::string at = what + " rally " + std::to_string(i) + " at " + std::to_string(r.u) +
                               ":" + std::to_string(r.o) + " games " + std::to_string(r.uGames) +
                               ":" + std::to_string(r.oGames);
        EXPECT_EQ(r.uGames, uGames) << at;
        EXPECT_EQ(r.oGames, oGames) << at;
        EXPECT_LT(r.uGames, target) << at << ": a rally after the match was decided";
        EXPECT_LT(r.oGames, target) << at << ": a rally after the match was decided";
        EXPECT_FALSE(GameOver(r.u, r.o)) << at << ": the game should have ended";
        EXPECT_EQ(r.u + r.o, played) << at;
        EXPECT_EQ(r.server, ExpectedServer(firstOfGame, played)) << at;
        if (r.u == 10 && r.o == 10) ++seen.deuces;

        // What happened in this rally, read from the next one (or the end).
        const bool last = i + 1 == rallies.size();
        const int nuGames = last ? end.uGames : rallies[i + 1].uGames;
        const int noGames = last ? end.oGames : rallies[i + 1].oGames;
        if (nuGames + noGames == uGames + oGames + 1) {
            // The game ended with this rally's point: its winner took it.
            const bool localWon = nuGames == uGames + 1;
            const int u = r.u + (localWon ? 1 : 0);
            const int o = r.o + (localWon ? 0 : 1);
            EXPECT_TRUE(GameOver(u, o)) << at << ": a game ended at " << u << ":" << o;
            EXPECT_EQ(u > o, localWon) << at;
            if (last) {
                EXPECT_EQ(end.u, u) << at;
                EXPECT_EQ(end.o, o) << at;
            } else {
                EXPECT_EQ(rallies[i + 1].u + rallies[i + 1].o, 0) << at;
            }
            uGames = nuGames;
            oGames = noGames;
            ++seen.games;
            // The player who did not serve first in this game serves first in the next.
            firstOfGame = OtherPlayer(firstOfGame);
            played = 0;
            continue;
        }
        EXPECT_EQ(nuGames + noGames, uGames + oGames) << at;
        if (last) {
            ADD_FAILURE() << at << ": the match ended without a game ending";
            break;
        }
        const RallyStart& next = rallies[i + 1];
        const int gained = (next.u - r.u) + (next.o - r.o);
        if (gained == 0) {
            EXPECT_EQ(next.u, r.u) << at;  // a let: the serve is replayed
            ++seen.lets;
            continue;
        }
        EXPECT_EQ(gained, 1) << at;
        EXPECT_TRUE(next.u >= r.u && next.o >= r.o) << at;
        ++played;
    }

    // The match ended as soon as one side had won the games it needed.
    EXPECT_EQ(std::max(end.uGames, end.oGames), target) << what;
    EXPECT_LT(std::min(end.uGames, end.oGames), target) << what;
    EXPECT_EQ(end.uGames + end.oGames, seen.games) << what;
    EXPECT_EQ(end.win_loss, end.uGames == target) << what;
    return seen;
}

const std::vector<MatchCase> kMatches = {
    {1, true, 1, 1.f, 1.f / 60},  {1, false, 2, 0.85f, 1.f / 30}, {1, true, 7, 0.9f, 0.05f},
    {3, true, 3, 0.9f, 1.f / 60}, {3, false, 4, 0.9f, 1.f / 30},  {3, false, 9, 1.f, 0.05f},
    {5, true, 6, 0.9f, 1.f / 30}, {5, false, 5, 0.9f, 0.05f},     {5, true, 2, 0.85f, 1.f / 60},
};

TEST(FullMatch, WholeOfflineMatchesFollowTheRules) {
    int localWins = 0, robotWins = 0, deuces = 0;
    for (const MatchCase& c : kMatches) {
        const std::string what =
            std::to_string(c.games) + " games, seed " + std::to_string(c.seed) +
            (c.localServesFirst ? ", local serves first" : ", robot serves first");
        AutoMatchRig m(
            match_test::RigOptions{
                .games = c.games, .localServesFirst = c.localServesFirst, .seed = c.seed},
            AutoPlayer::Options{.seed = c.seed, .returnRate = c.returnRate});
        AutoRallyLog log;
        ASSERT_TRUE(m.RunUntil([] { return Constant::game_stop; }, 20000, c.frame)) << what;
        log.Watch();
        ASSERT_TRUE(log.ended) << what;
        const Summary seen = CheckMatch(c, log.rallies, log.end, what);
        // The numbers the rest of the game reads agree with the rally state.
        const GameInfo& info = m.rig().gs().gameInfo;
        EXPECT_EQ(info.UserFinalPoint, log.end.uGames) << what;
        EXPECT_EQ(info.OppFinalPoint, log.end.oGames) << what;
        EXPECT_EQ(m.rig().controller().shownTexts().front(), "GAME START") << what;
        EXPECT_GT(m.player().stats().serves, 0) << what;
        (log.end.win_loss ? localWins : robotWins) += 1;
        deuces += seen.deuces;
    }
    // The table above covers both outcomes and the service at deuce.
    EXPECT_GT(localWins, 0);
    EXPECT_GT(robotWins, 0);
    EXPECT_GT(deuces, 0);
}

}  // namespace
