#pragma once
// How points add up into games and games into a match, and how the service
// passes between the players, applied to the rally state (Constant), the match
// summary (GameInfo) and the match settings (MatchData). The rules themselves
// are the shared ones (rules/ScoreRules.h, the local player as Home): each call
// here copies the state into their value, applies them and copies the result
// back. Offline the phone keeps the score with these; online the server keeps
// it with the same rules and the phone only reports the point (rule 8).
//
// Offline end of a point, in order: AwardPoint; unless "LET", GameEnd (which
// may end the match); the game-point text; ServiceChange. EndOfflinePoint runs
// the whole sequence. Every serve put into play counts with PutServeInPlay.

#include <string>
#include <string_view>

#include "core/GameInfo.h"
#include "core/MatchData.h"

namespace rally {

// A serve is put into play: service_count + 1.
void PutServeInPlay();

// Start of an offline match: games, scores and service_count to 0, game_stop false.
void ResetMatchScores(GameInfo& info);

// ---- 5. the point ------------------------------------------------------------
// "LET" takes the serve back (service_count - 1, it is replayed); any other text
// gives a point to the player who did not lose (Constant::Out_player). The
// scores are copied to info either way.
void AwardPoint(std::string_view text, GameInfo& info);

// ---- 7. the match end --------------------------------------------------------
struct MatchResult {
    bool over = false;
    bool won = false;  // the local player won (meaningful when over)
    bool operator==(const MatchResult&) const = default;
};
// Best of 1, 3 or 5 games: over as soon as one side has won 1, 2 or 3. Any
// other number of games never ends by points.
MatchResult DecideMatchEnd(int Gameset, int userGames, int oppGames);
// Decides on info's games; when over, win_loss is set. The result screen then
// stops the match (Game_start false, game_stop true).
MatchResult DeclareREsult(const GameInfo& info);

// ---- 6. the game end, deuce and change of service ------------------------------
struct GameEndStep {
    bool gameOver = false;
    bool localWonGame = false;  // meaningful when gameOver
    bool deuceServe = false;    // from 10-10 on, every serve changes the service
    MatchResult match;          // decided when gameOver
};
// A game goes to 11 with a lead of two. At its end the first server of the next
// game is the one who did not serve first in this one, and the scores start
// again at 0 (the final points are kept in u_score and o_score).
GameEndStep GameEnd(GameInfo& info, MatchData& match);

// After two serves the service changes: service_count to 0, service_turn flips
// and the next server follows it. True when the change is to be shown.
bool ServiceChange(MatchData& match);

// The game-point text between two rallies: "game point you", "game point opp"
// or "" (none at 0:0, while both are at most 9, or while they differ by one).
std::string GamePointText(int userScore, int oppScore);

struct OfflinePointEnd {
    bool let = false;
    GameEndStep game;
    std::string gamePoint;  // GamePointText after the game-end step
    bool serviceChanged = false;
};
// The whole offline end of a point (rules 5, 6 and 7).
OfflinePointEnd EndOfflinePoint(std::string_view text, GameInfo& info, MatchData& match);

// ---- 8. online -----------------------------------------------------------------
// Against a human only the phone whose player lost reports the point; against a
// server-provided robot the phone reports every point.
bool ShouldReportPoint();

struct PointReportIds {
    std::string UID;  // the first id: for "OUT" the point's winner
    std::string OID;
};
// From who_out: the opponent's id first when the local player lost.
PointReportIds ReportIds(const GameInfo& info);

}  // namespace rally
