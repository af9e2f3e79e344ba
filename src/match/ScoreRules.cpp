/*
 * Applies the shared scoring rules to the rally state held in the Constant globals, with GameInfo
 * as the shown summary and MatchData carrying who serves next. Load gathers the globals into a
 * rules::MatchScore, a shared rule changes that value, and the caller writes back only the fields
 * its step owns. EndOfflinePoint is the full path: AwardPoint, then GameEnd unless the text is
 * "LET", then the game-point text and ServiceChange. The order matters because each step reads the
 * counts and scores the one before it stored.
 */
#include "match/ScoreRules.h"

#include "match/Constant.h"
#include "rules/ScoreRules.h"

namespace rally {
namespace {

using rules::Side;

// The local player is Home, as Turn::Player_turn.
Side SideOf(Turn turn) {
    return turn == Turn::Player_turn ? Side::Home : Side::Away;
}
// Overload for the flags that mean "the local player", such as set_Completedservice.
Side SideOf(bool local) {
    return local ? Side::Home : Side::Away;
}
Turn TurnOf(Side side) {
    return side == Side::Home ? Turn::Player_turn : Turn::Opp_turn;
}

// The rally state as the rules' value. The points are the rally state's own;
// a caller that decides on the shown points (GameInfo) puts those in.
rules::MatchScore Load(const GameInfo& info) {
    rules::MatchScore score;
    score.gamesToPlay = info.Gameset;
    score.points = {Constant::player_score, Constant::opp_score};
    score.games = {Constant::playerwin_set, Constant::oppwin_set};
    score.lastGamePoints = {Constant::u_score, Constant::o_score};
    score.serviceCount = Constant::service_count;
    score.server = SideOf(Constant::service_turn);
    score.firstServer = SideOf(Constant::set_Completedservice);
    return score;
}

// The winner is read only once the match is over, so won stays false for an undecided match.
MatchResult ResultOf(const rules::MatchEnd& end) {
    return {end.over, end.over && end.winner == Side::Home};
}

}  // namespace

// Only the serve count is carried over and back; the other fields keep their defaults and are not
// stored.
void PutServeInPlay() {
    rules::MatchScore score;
    score.serviceCount = Constant::service_count;
    rules::PutServeInPlay(score);
    Constant::service_count = score.serviceCount;
}

// The rally state and the shown summary are set together so they start equal. The server and the
// last game's points are not written back here.
void ResetMatchScores(GameInfo& info) {
    rules::MatchScore score = Load(info);
    rules::ResetScores(score);
    Constant::player_score = info.UserScore = score.Points(Side::Home);
    Constant::opp_score = info.OppScore = score.Points(Side::Away);
    Constant::playerwin_set = info.UserFinalPoint = score.Games(Side::Home);
    Constant::oppwin_set = info.OppFinalPoint = score.Games(Side::Away);
    Constant::service_count = score.serviceCount;
    Constant::game_stop = false;
}

void AwardPoint(std::string_view text, GameInfo& info) {
    rules::MatchScore score = Load(info);
    if (text == "LET") {
        rules::ReplayServe(score);
    } else {
        // Out_player is the one who lost the rally, so the point goes to the other side.
        rules::AwardPoint(score, Other(SideOf(Constant::Out_player)));
    }
    Constant::service_count = score.serviceCount;
    Constant::player_score = score.Points(Side::Home);
    Constant::opp_score = score.Points(Side::Away);
    info.OppScore = Constant::opp_score;
    info.UserScore = Constant::player_score;
}

MatchResult DecideMatchEnd(int Gameset, int userGames, int oppGames) {
    return ResultOf(rules::DecideMatchEnd(Gameset, userGames, oppGames));
}

MatchResult DeclareREsult(const GameInfo& info) {
    MatchResult result = DecideMatchEnd(info.Gameset, info.UserFinalPoint, info.OppFinalPoint);
    // win_loss keeps its earlier value while the match is undecided.
    if (result.over) Constant::win_loss = result.won;
    return result;
}

GameEndStep GameEnd(GameInfo& info, MatchData& match) {
    rules::MatchScore score = Load(info);
    score.points = {info.UserScore, info.OppScore};  // the game ends on the shown points
    const rules::GameEndStep decided = rules::EndGameIfWon(score);
    GameEndStep step;
    step.deuceServe = decided.deuceServe;
    Constant::service_count = score.serviceCount;
    // Without a finished game only service_count has been stored; the games, points and server
    // stay as they were.
    if (!decided.gameOver) return step;

    step.gameOver = true;
    step.localWonGame = decided.winner == Side::Home;
    if (step.localWonGame) {
        info.UserFinalPoint = Constant::playerwin_set = score.Games(Side::Home);
    } else {
        info.OppFinalPoint = Constant::oppwin_set = score.Games(Side::Away);
    }
    // The rally just played is over: its server's turn flips here, and the next
    // rally takes its server from isMyService, the next game's first server.
    Constant::service_turn = Other(Constant::service_turn);
    // The rules' firstServer now names the next game's first server; it is kept in both flags, as
    // Load reads set_Completedservice at the next game end.
    match.isMyService = score.firstServer == Side::Home;
    Constant::set_Completedservice = match.isMyService;
    Constant::player_score = score.Points(Side::Home);
    Constant::opp_score = score.Points(Side::Away);
    Constant::u_score = score.LastGamePoints(Side::Home);
    Constant::o_score = score.LastGamePoints(Side::Away);
    info.UserScore = info.OppScore = 0;
    // Must follow the update of info's games, which it decides on. With Gameset 3 and
    // UserFinalPoint just raised from 1 to 2, the result is over and won.
    step.match = DeclareREsult(info);
    return step;
}

bool ServiceChange(MatchData& match) {
    rules::MatchScore score;
    score.serviceCount = Constant::service_count;
    score.server = SideOf(Constant::service_turn);
    // When no change is due nothing is written. With service_count 2 and Player_turn serving, the
    // count becomes 0, the turn Opp_turn and isMyService false.
    if (!rules::ChangeServiceIfDue(score)) return false;
    Constant::service_count = score.serviceCount;
    Constant::service_turn = TurnOf(score.server);
    match.isMyService = Constant::service_turn == Turn::Player_turn;
    return true;
}

std::string GamePointText(int userScore, int oppScore) {
    std::optional<Side> leader = rules::GamePointFor(userScore, oppScore);
    if (!leader) return "";
    return *leader == Side::Home ? "game point you" : "game point opp";
}

OfflinePointEnd EndOfflinePoint(std::string_view text, GameInfo& info, MatchData& match) {
    OfflinePointEnd end;
    end.let = text == "LET";
    AwardPoint(text, info);
    // A let leaves end.game at its defaults, since no point was added that could finish a game.
    if (!end.let) end.game = GameEnd(info, match);
    // Read after GameEnd, so a finished game gives 0:0 here and the text is empty.
    end.gamePoint = GamePointText(info.UserScore, info.OppScore);
    end.serviceChanged = ServiceChange(match);
    return end;
}

bool ShouldReportPoint() {
    return rules::ReportsPoint(Constant::is_Robot, Constant::Out_player == Turn::Player_turn);
}

PointReportIds ReportIds(const GameInfo& info) {
    // The receiver of the report takes the first id as the point's winner for "OUT", so the order
    // carries meaning.
    if (Constant::who_out) return {info.Oppid, info.Userid};
    return {info.Userid, info.Oppid};
}

}  // namespace rally
