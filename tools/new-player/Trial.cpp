/*
 * Turns the game's JSON state into what the player may see, and separately into the match's
 * figures. SightOf keeps nothing between calls. Trial compares each state with the one before: a
 * changed score ends the point, and a changed turn during play is a stroke. Observe must therefore
 * get the states in order, without gaps that could hide a change.
 */
#include "Trial.h"

#include <algorithm>
#include <cstdio>

namespace newplayer {

namespace {
// Anything but an array of at least three gives the origin, so an absent point reads as 0, 0, 0.
Point3 Vec(const nlohmann::json& a) {
    if (!a.is_array() || a.size() < 3) return {};
    return {a[0].get<double>(), a[1].get<double>(), a[2].get<double>()};
}
}  // namespace

Sight SightOf(const nlohmann::json& state) {
    Sight s;
    const nlohmann::json& r = state.value("rally", nlohmann::json::object());
    if (!r.is_object()) return s;
    // The defaults lean towards no play: a state without these fields is not a rally.
    const bool start = r.value("Game_start", false), stop = r.value("game_stop", true);
    s.rally = start && !stop && r.contains("ball");
    s.myServe = s.rally && r.value("First_Hit", false) && r.value("server", "") == "Player_turn" &&
                r.value("turn", "") == "Player_turn";
    s.ballShown = r.contains("ballScreen");
    s.ball = Vec(r.value("ball", nlohmann::json()));
    s.racket = Vec(r.value("racket", nlohmann::json()));
    const nlohmann::json& window = r.value("window", nlohmann::json());
    const nlohmann::json& racket = r.value("racketScreen", nlohmann::json());
    // Scales window pixels to the 1280x720 reference space: 960, 270 in a 1920x1080 window becomes
    // 640, 180. Without a usable window size the racket's screen point stays empty.
    if (window.is_array() && window.size() == 2 && racket.is_array() && racket.size() == 2 &&
        window[0].get<double>() > 0 && window[1].get<double>() > 0)
        s.racketOnScreen = Point2{racket[0].get<double>() * 1280.0 / window[0].get<double>(),
                                  racket[1].get<double>() * 720.0 / window[1].get<double>()};
    return s;
}

void Trial::Observe(const nlohmann::json& state, double matchSeconds) {
    const nlohmann::json& r = state.value("rally", nlohmann::json::object());
    if (!r.is_object()) return;
    const bool start = r.value("Game_start", false);
    const bool playerTurn = r.value("turn", "") == "Player_turn";
    const bool firstHit = r.value("First_Hit", false);
    const int player = r.value("player_score", 0), opp = r.value("opp_score", 0);
    const int playerGames = r.value("playerwin_set", 0);
    const int games = playerGames + r.value("oppwin_set", 0);
    if (have_) {
        const bool scored = player != lastPlayer_ || opp != lastOpp_ || games != lastGames_;
        // The score goes first, so a turn that changes in the same frame as a point is not counted
        // as a stroke.
        if (scored) {
            // A point ends with the score, or with a game won (the points go back to 0).
            EndPoint(games != lastGames_ ? playerGames > lastPlayerGames_ : player > lastPlayer_);
        } else if (lastStart_ && start && lastPlayerTurn_ != playerTurn) {
            ++strokes_;
            // The turn has already passed on, so the previous frame's flags tell who struck and
            // whether it was a serve. The serve makes strokes_ 1 and the opponent's answer makes
            // it 2.
            if (lastPlayerTurn_ && lastFirstHit_ && serves_ < kServes) {
                playerServed_ = true;
                ++serves_;
            } else if (!lastPlayerTurn_ && playerServed_ && strokes_ == 2) {
                opponentStruckAfter_ = true;
            }
            // A rally running past the minute counts with the strokes it had by then.
            if (matchSeconds <= kFirstMinute)
                longestFirstMinute_ = std::max(longestFirstMinute_, strokes_);
            if (strokes_ >= kLongRally && !firstLongRally_) firstLongRally_ = matchSeconds;
        }
    }
    // Kept whichever branch ran; the first state only fills these, having nothing to be compared
    // with.
    have_ = true;
    lastStart_ = start;
    lastPlayerTurn_ = playerTurn;
    lastFirstHit_ = firstHit;
    lastPlayer_ = player;
    lastOpp_ = opp;
    lastGames_ = games;
    lastPlayerGames_ = playerGames;
}

// An unanswered serve leaves strokes_ at 1 and is legal only if the player won the point.
void Trial::EndPoint(bool playerWon) {
    // A serve is legal when the opponent had to play it: it struck the ball,
    // or the point went to the player without a stroke of its.
    if (playerServed_ && (opponentStruckAfter_ || (playerWon && strokes_ == 1))) ++legal_;
    // Clearing playerServed_ here is also what lets done() come true after the tenth serve.
    strokes_ = 0;
    playerServed_ = opponentStruckAfter_ = false;
}

std::string Trial::Report(int seed) const {
    char line[320];
    char at[32] = "none";
    if (firstLongRally_) std::snprintf(at, sizeof at, "%.1f", *firstLongRally_);
    std::snprintf(line, sizeof line,
                  "seed %d: first serves legal %d of %d, longest rally in the first minute %d, "
                  "first rally of %d strokes at %s s\n"
                  "figures seed=%d served=%d legal=%d longest_first_minute=%d first_ten_at=%s",
                  seed, legal_, serves_, longestFirstMinute_, kLongRally, at, seed, serves_, legal_,
                  longestFirstMinute_, at);
    return line;
}

}  // namespace newplayer
