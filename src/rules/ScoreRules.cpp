/*
 * Moves a MatchScore through serves, points, games and changes of service. The step functions edit
 * the caller's score in place, and PlayPoint and PlayLet chain them in a fixed order. serviceCount
 * links the steps: the game-end step may raise or clear it before the service change reads it, so
 * swapping those two would pass the serve at the wrong time.
 */
#include "rules/ScoreRules.h"

#include <cstdlib>

namespace rules {

MatchScore StartMatch(int gamesToPlay, Side firstServer) {
    MatchScore score;
    score.gamesToPlay = gamesToPlay;
    score.server = score.firstServer = firstServer;
    return score;
}

void ResetScores(MatchScore& score) {
    score.points = {};
    score.games = {};
    score.serviceCount = 0;
}

void PutServeInPlay(MatchScore& score) {
    ++score.serviceCount;
}

void ReplayServe(MatchScore& score) {
    --score.serviceCount;
}

void AwardPoint(MatchScore& score, Side winner) {
    ++score.Points(winner);
}

MatchEnd DecideMatchEnd(int gamesToPlay, int homeGames, int awayGames) {
    int needed = 0;
    switch (gamesToPlay) {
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
            return {};  // never ends by points (the two-game practice match)
    }
    if (homeGames >= needed) return {true, Side::Home};
    if (awayGames >= needed) return {true, Side::Away};
    return {};
}

MatchEnd DecideMatchEnd(const MatchScore& score) {
    return DecideMatchEnd(score.gamesToPlay, score.Games(Side::Home), score.Games(Side::Away));
}

GameEndStep EndGameIfWon(MatchScore& score) {
    GameEndStep step;
    const int home = score.Points(Side::Home);
    const int away = score.Points(Side::Away);
    if (home < kGamePoints - 1 && away < kGamePoints - 1) return step;

    // 11-9 and 12-10 end the game. 11-10 lacks the lead and counts as deuce, while 10-8 lacks the
    // points and matches neither branch.
    if (std::abs(home - away) > 1 && (home >= kGamePoints || away >= kGamePoints)) {
        step.gameOver = true;
        step.winner = home > away ? Side::Home : Side::Away;
        ++score.Games(step.winner);
        score.lastGamePoints = score.points;
        score.points = {};
        score.serviceCount = 0;
        score.firstServer = Other(score.firstServer);
        score.server = score.firstServer;
    } else if (home >= kGamePoints - 1 && away >= kGamePoints - 1) {
        // Deuce: one extra count, so that the service changes after every serve.
        ++score.serviceCount;
        step.deuceServe = true;
    }
    return step;
}

bool ChangeServiceIfDue(MatchScore& score) {
    // The count can pass two: on reaching 10-10 it goes from 1 to 2 with the serve and to 3 with
    // the deuce extra. The next point, 11-10, takes it from 0 to 2 and the service changes again.
    if (score.serviceCount < 2) return false;
    score.serviceCount = 0;
    score.server = Other(score.server);
    return true;
}

std::optional<Side> GamePointFor(int homePoints, int awayPoints) {
    if (homePoints < kGamePoints - 1 && awayPoints < kGamePoints - 1) return std::nullopt;
    if (std::abs(homePoints - awayPoints) <= 1) return std::nullopt;
    return homePoints > awayPoints ? Side::Home : Side::Away;
}

PointEnd PlayPoint(MatchScore& score, Side winner) {
    PointEnd end;
    PutServeInPlay(score);
    AwardPoint(score, winner);
    end.game = EndGameIfWon(score);
    // The winner's games have already gone up, so the finished game is included.
    if (end.game.gameOver) end.match = DecideMatchEnd(score);
    // After a won game the count is 0, so this reports no change even when the next server differs
    // from the last.
    end.serviceChanged = ChangeServiceIfDue(score);
    return end;
}

PointEnd PlayLet(MatchScore& score) {
    PointEnd end;
    end.let = true;
    PutServeInPlay(score);
    ReplayServe(score);
    end.serviceChanged = ChangeServiceIfDue(score);
    return end;
}

// Between two people exactly one has lost the point, so one phone reports it.
bool ReportsPoint(bool againstComputerPlayer, bool reporterLost) {
    return againstComputerPlayer || reporterLost;
}

}  // namespace rules
