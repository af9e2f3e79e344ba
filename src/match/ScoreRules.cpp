#include "match/ScoreRules.h"

#include <cstdlib>

#include "match/Constant.h"

namespace rally {

void PutServeInPlay() {
    ++Constant::service_count;
}

void ResetMatchScores(GameInfo& info) {
    info.UserFinalPoint = info.OppFinalPoint = 0;
    info.UserScore = info.OppScore = 0;
    Constant::playerwin_set = Constant::oppwin_set = 0;
    Constant::player_score = Constant::opp_score = 0;
    Constant::service_count = 0;
    Constant::game_stop = false;
}

void AwardPoint(std::string_view text, GameInfo& info) {
    if (text == "LET") {
        --Constant::service_count;
    } else if (Constant::Out_player == Turn::Player_turn) {
        ++Constant::opp_score;
    } else {
        ++Constant::player_score;
    }
    info.OppScore = Constant::opp_score;
    info.UserScore = Constant::player_score;
}

MatchResult DecideMatchEnd(int Gameset, int userGames, int oppGames) {
    int needed = 0;
    switch (Gameset) {
        case 1:
            needed = 1;
            break;
        case 3:
            needed = 2;
            break;
        case 5:
            needed = 3;
            break;
        default:
            return {};  // never ends by points
    }
    if (userGames >= needed) return {true, true};
    if (oppGames >= needed) return {true, false};
    return {};
}

MatchResult DeclareREsult(const GameInfo& info) {
    MatchResult result = DecideMatchEnd(info.Gameset, info.UserFinalPoint, info.OppFinalPoint);
    if (result.over) Constant::win_loss = result.won;
    return result;
}

GameEndStep GameEnd(GameInfo& info, MatchData& match) {
    GameEndStep step;
    const int U = info.UserScore;
    const int O = info.OppScore;
    if (U <= 9 && O <= 9) return step;

    if (std::abs(U - O) > 1 && (U > 10 || O > 10)) {
        step.gameOver = true;
        step.localWonGame = U > 10 && O < U;
        if (step.localWonGame) {
            info.UserFinalPoint = ++Constant::playerwin_set;
        } else {
            info.OppFinalPoint = ++Constant::oppwin_set;
        }
        // The player who did not serve first in this game serves first in the next.
        Constant::service_turn = Other(Constant::service_turn);
        match.isMyService = !Constant::set_Completedservice;
        Constant::set_Completedservice = match.isMyService;
        Constant::service_count = 0;
        Constant::player_score = Constant::opp_score = 0;
        Constant::u_score = U;
        Constant::o_score = O;
        info.UserScore = info.OppScore = 0;
        step.match = DeclareREsult(info);
    } else if (U > 9 && O > 9) {
        // Deuce: one extra count, so that the service changes after every serve.
        ++Constant::service_count;
        step.deuceServe = true;
    }
    return step;
}

bool ServiceChange(MatchData& match) {
    if (Constant::service_count < 2) return false;
    Constant::service_count = 0;
    Constant::service_turn = Other(Constant::service_turn);
    match.isMyService = Constant::service_turn == Turn::Player_turn;
    return true;
}

std::string GamePointText(int userScore, int oppScore) {
    if (userScore == 0 && oppScore == 0) return "";
    if (userScore <= 9 && oppScore <= 9) return "";
    if (std::abs(userScore - oppScore) <= 1) return "";
    return userScore > oppScore ? "game point you" : "game point opp";
}

OfflinePointEnd EndOfflinePoint(std::string_view text, GameInfo& info, MatchData& match) {
    OfflinePointEnd end;
    end.let = text == "LET";
    AwardPoint(text, info);
    if (!end.let) end.game = GameEnd(info, match);
    end.gamePoint = GamePointText(info.UserScore, info.OppScore);
    end.serviceChanged = ServiceChange(match);
    return end;
}

bool ShouldReportPoint() {
    return Constant::is_Robot || Constant::Out_player == Turn::Player_turn;
}

PointReportIds ReportIds(const GameInfo& info) {
    if (Constant::who_out) return {info.Oppid, info.Userid};
    return {info.Userid, info.Oppid};
}

}  // namespace rally
