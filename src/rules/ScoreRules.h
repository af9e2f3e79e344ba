#pragma once
// How points add up into games and games into a match, and how the service
// passes between the two players, as pure functions over one explicit value.
// The game's match keeps its score with these offline (through its rally
// state), and the game server keeps the score of every online match with them,
// one value per match, so both count alike.
//
// The end of a point, in order: the serve was put into play (PutServeInPlay);
// then either the let takes the serve back (ReplayServe) or the point is
// awarded (AwardPoint) and the game-end step runs (EndGameIfWon: the game may
// end, and from 10-10 every serve counts double so that the service changes
// after each one); last the service changes when two serves have been
// counted (ChangeServiceIfDue). PlayPoint and PlayLet run the whole sequence.

#include <array>
#include <cstdint>
#include <optional>

namespace rules {

// The two players of a match. On a phone Home is the local player; on the
// server Home is the first seat of the match.
enum class Side : std::int32_t { Home = 0, Away = 1 };

constexpr Side Other(Side side) {
    return side == Side::Home ? Side::Away : Side::Home;
}

// A game is won with 11 points and a lead of two.
inline constexpr int kGamePoints = 11;

struct MatchScore {
    int gamesToPlay = 1;                  // best of 1, 3 or 5; any other count never ends
    std::array<int, 2> points{};          // points of the game in play, by Side
    std::array<int, 2> games{};           // games won
    std::array<int, 2> lastGamePoints{};  // final points of the last completed game
    int serviceCount = 0;                 // serves counted since the last change of service
    Side server = Side::Home;             // who serves the next rally
    Side firstServer = Side::Home;        // who served first in the game in play

    int& Points(Side side) { return points[Index(side)]; }
    int Points(Side side) const { return points[Index(side)]; }
    int& Games(Side side) { return games[Index(side)]; }
    int Games(Side side) const { return games[Index(side)]; }
    int LastGamePoints(Side side) const { return lastGamePoints[Index(side)]; }

    bool operator==(const MatchScore&) const = default;

  private:
    static constexpr std::size_t Index(Side side) { return side == Side::Home ? 0 : 1; }
};

// A new match: nothing scored, `firstServer` (the toss's choice) serves first.
MatchScore StartMatch(int gamesToPlay, Side firstServer);

// Points, games and the service count back to 0; who serves is kept, and so
// are the last completed game's points.
void ResetScores(MatchScore& score);

// A serve is put into play: it counts towards the change of service.
void PutServeInPlay(MatchScore& score);

// A let: the serve is replayed, so it does not count.
void ReplayServe(MatchScore& score);

// One point to `winner` in the game in play.
void AwardPoint(MatchScore& score, Side winner);

struct MatchEnd {
    bool over = false;
    Side winner = Side::Home;  // meaningful when over
    bool operator==(const MatchEnd&) const = default;
};
// Best of 1, 3 or 5: over as soon as one side has won 1, 2 or 3 games.
MatchEnd DecideMatchEnd(int gamesToPlay, int homeGames, int awayGames);
MatchEnd DecideMatchEnd(const MatchScore& score);

struct GameEndStep {
    bool gameOver = false;
    Side winner = Side::Home;  // meaningful when gameOver
    bool deuceServe = false;   // from 10-10 on the serve counts double
};
// Run after each awarded point (never after a let). A game goes to 11 with a
// lead of two. At its end the winner's games go up by one, the final points
// are kept in lastGamePoints, the points and the service count start again at
// 0, and the player who did not serve first in this game serves first in the
// next one.
GameEndStep EndGameIfWon(MatchScore& score);

// After two counted serves the service changes: the count back to 0 and the
// other player serves. True when it changed.
bool ChangeServiceIfDue(MatchScore& score);

// Who has a game point between two rallies: the leader, once either side has
// 10 and the lead is at least two. nullopt at 0:0, while both are at most 9,
// and while they differ by one or less.
std::optional<Side> GamePointFor(int homePoints, int awayPoints);

struct PointEnd {
    bool let = false;
    GameEndStep game;
    MatchEnd match;  // decided when the game is over
    bool serviceChanged = false;
};
// The whole end of a served point won by `winner`.
PointEnd PlayPoint(MatchScore& score, Side winner);
// The whole end of a served let: nothing changes.
PointEnd PlayLet(MatchScore& score);

// Online, the phone that sees a point end reports it when its own player lost
// it; against a computer player (whose strokes that phone plays) it reports
// every point.
bool ReportsPoint(bool againstComputerPlayer, bool reporterLost);

}  // namespace rules
