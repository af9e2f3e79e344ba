/*
 * Referees one match as a small state machine around score_, rally_ and inPlay_. Create checks the
 * terms and starts the score; ServeStruck then opens a rally, and ReportPoint, ReportLet, Replay
 * or TimeOut closes it. Points from reports and from the shot clock meet in Decide, which updates
 * the score first, writes the envelope from it, and sets the outcome that makes Over() true. Save
 * writes this state as JSON; Load rebuilds it through Create, tests it in Unreachable and compares
 * the saved outcome with the one the score gives.
 */
#include "server/MatchReferee.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "protocol/Envelope.h"
#include "server/Bank.h"
#include "server/MatchSnapshot.h"

namespace server {
namespace {

using rules::Side;

// The only text a phone reports a point with; "TIME OUT" is the server's own,
// and a let comes as "LET", never as a point.
constexpr std::string_view kPointText = "OUT";
constexpr std::string_view kTimeOutText = "TIME OUT";

// Odd lengths only, so that a majority of games decides the match. Load's range of 1 to 5 lets 2
// and 4 through, and it is this test, by way of Create, that refuses them.
bool Plays(int gamesToPlay) {
    return gamesToPlay == 1 || gamesToPlay == 3 || gamesToPlay == 5;
}

}  // namespace

// The constructor is private, so new and loaded matches both pass these tests. The first one that
// fails gives the reason. The rest of the class relies on the two ids being different and on the
// first server being one of them.
std::optional<MatchReferee> MatchReferee::Create(MatchTerms terms, std::string& why) {
    why.clear();
    if (terms.firstPlayer.empty() || terms.secondPlayer.empty()) {
        why = "a player id is empty";
    } else if (terms.firstPlayer == terms.secondPlayer) {
        why = "both players have the id " + terms.firstPlayer;
    } else if (terms.firstServer != terms.firstPlayer && terms.firstServer != terms.secondPlayer) {
        why = "the first server \"" + terms.firstServer + "\" does not play";
    } else if (!Plays(terms.gamesToPlay)) {
        why = "a match is played over 1, 3 or 5 games, not " + std::to_string(terms.gamesToPlay);
    } else if (terms.stake < 0) {
        why = "the stake is below zero";
    }
    if (!why.empty()) return std::nullopt;
    return MatchReferee(std::move(terms));
}

// Needs terms Create has accepted: a first server that is not the first player is taken to be the
// second without a further look.
MatchReferee::MatchReferee(MatchTerms terms) : terms_(std::move(terms)) {
    Side first = terms_.firstServer == terms_.firstPlayer ? Side::Home : Side::Away;
    score_ = rules::StartMatch(terms_.gamesToPlay, first);
}

// The first player is Home and the second Away for the whole match, whoever serves. The computer
// player's id has a side too; nullopt means an id foreign to the match.
std::optional<rules::Side> MatchReferee::SideOf(std::string_view id) const {
    if (id == terms_.firstPlayer) return Side::Home;
    if (id == terms_.secondPlayer) return Side::Away;
    return std::nullopt;
}

const std::string& MatchReferee::IdOf(rules::Side side) const {
    return side == Side::Home ? terms_.firstPlayer : terms_.secondPlayer;
}

bool MatchReferee::ServeStruck(std::string_view sender) {
    if (Over() || inPlay_) return false;
    // Against the computer score_.server is not consulted, as one phone reports the serves of both
    // sides. A serve refused here leaves inPlay_ false, so the player due can still serve.
    if (terms_.computerPlayer ? sender != Human() : sender != IdOf(score_.server)) return false;
    inPlay_ = true;
    return true;
}

std::string MatchReferee::RefuseReport(std::string_view sender) const {
    if (Over()) return "the match is over";
    if (!SideOf(sender)) return "the sender does not play in this match";
    if (terms_.computerPlayer && sender != Human()) return "the computer player reports nothing";
    // After a decision inPlay_ stays false until the next serve, so the second phone's report of
    // the same point ends here. By then rally_ has moved on and names the rally that waits for its
    // serve.
    if (!inPlay_)
        return "no rally in play: the serve of rally " + std::to_string(rally_) + " has not come";
    return "";
}

RefereeAnswer MatchReferee::ReportPoint(std::string_view sender, const engine::Json& report) {
    RefereeAnswer answer;
    answer.refused = RefuseReport(sender);
    if (!answer.refused.empty()) return answer;
    if (!report.is_object()) {
        answer.refused = "the report is not an object";
        return answer;
    }
    std::optional<std::string> text;
    if (auto data1 = report.find("data1"); data1 != report.end() && data1->is_object())
        text = engine::json::ReadText(*data1, "text");
    // Without a "data1" object `text` holds nothing and compares unequal, so this refuses an
    // absent word as well as a wrong one, "TIME OUT" included.
    if (text != kPointText) {
        answer.refused = "a point is reported as \"OUT\"";
        return answer;
    }
    // The sender lost the point, so a report by the first player makes Away the winner. The
    // dereference relies on RefuseReport, which has already turned away senders without a side.
    Side winner = Other(*SideOf(sender));
    if (terms_.computerPlayer) {
        std::optional<std::string> named = engine::json::ReadText(report, "UID");
        std::optional<Side> side = named ? SideOf(*named) : std::nullopt;
        // A missing or foreign id refuses the report but leaves the rally in play, so a later
        // proper report can still decide it.
        if (!side) {
            answer.refused = "the report's winner does not play in this match";
            return answer;
        }
        winner = *side;
    }
    return Decide(winner, *text);
}

RefereeAnswer MatchReferee::ReportLet(std::string_view sender) {
    RefereeAnswer answer;
    answer.refused = RefuseReport(sender);
    // Tested only when RefuseReport found nothing, so that its more basic reason is kept. Against
    // the computer the human's phone may report a let on either side's serve.
    if (answer.refused.empty() && !terms_.computerPlayer && sender != IdOf(score_.server))
        answer.refused = "a let is the server's to report";
    if (!answer.refused.empty()) return answer;

    return Replay();
}

RefereeAnswer MatchReferee::Replay() {
    RefereeAnswer answer;
    // Replay can be called directly, without RefuseReport before it, so it tests the state itself.
    if (Over() || !inPlay_) {
        answer.refused = "no rally in play";
        return answer;
    }
    rules::PlayLet(score_);
    // A let counts as a rally but adds no point, which is why Unreachable accepts more rallies
    // than points.
    ++rally_;
    inPlay_ = false;
    answer.toBoth.push_back(protocol::MakeEnvelope("LETR"));
    return answer;
}

// Unlike a report this does not ask for inPlay_, since the clock can run out before the serve.
// Each accepted call gives away a point, so the caller must make just one call for each expiry.
RefereeAnswer MatchReferee::TimeOut(std::string_view player) {
    RefereeAnswer answer;
    std::optional<Side> loser = SideOf(player);
    if (Over()) {
        answer.refused = "the match is over";
    } else if (!loser) {
        answer.refused = "the player does not play in this match";
    }
    if (!answer.refused.empty()) return answer;
    return Decide(Other(*loser), kTimeOutText);
}

// Common end of ReportPoint and TimeOut, which have done the refusing. It tests nothing itself: a
// call after the match is over would still add to totalPoints_ and rally_.
RefereeAnswer MatchReferee::Decide(rules::Side winner, std::string_view text) {
    RefereeAnswer answer;
    ++totalPoints_[winner == Side::Home ? 0 : 1];
    const rules::PointEnd end = rules::PlayPoint(score_, winner);
    ++rally_;
    inPlay_ = false;
    // Written after PlayPoint so that "service" and "side" name who serves next, not who served
    // this rally.
    answer.toBoth.push_back(PointEnvelope(winner, text, end));
    if (end.match.over) {
        // The winner of the point that ends the match is the winner of the match. Storing the
        // outcome turns Over() true, and from then on serves, reports and time-outs are refused.
        outcome_ = OutcomeFor(winner);
        answer.outcome = outcome_;
    }
    return answer;
}

MatchOutcome MatchReferee::OutcomeFor(rules::Side winner) const {
    const Side loser = Other(winner);
    const auto total = [this](Side side) { return totalPoints_[side == Side::Home ? 0 : 1]; };
    // Filled by position, so the order must follow MatchOutcome's fields; the last six are all
    // ints, and a swapped pair would still compile.
    return MatchOutcome{IdOf(winner),
                        IdOf(loser),
                        terms_.stake,
                        score_.Games(winner),
                        score_.Games(loser),
                        score_.LastGamePoints(winner),
                        score_.LastGamePoints(loser),
                        total(winner),
                        total(loser)};
}

// "SLRR", its fields beside "en": "ID" is the point's winner, "user_1_win" and
// "u_score" that player's games won and points, "user_2_win" and "o_score" the
// other's. The point that ends a game carries that game's final points and
// "set_completed" 1 (the phones show them, then start the next game at 0:0).
// "service" serves the next rally, "side" serves first in the game to come,
// "tr" is the games to play, "service_flag" says the service changes.
engine::Json MatchReferee::PointEnvelope(rules::Side winner, std::string_view text,
                                         const rules::PointEnd& end) const {
    const Side loser = Other(winner);
    // When a point ends a game, the finished score is read from LastGamePoints: a game won 11:7 is
    // sent as 11 and 7, not as the points of the game to come.
    const auto points = [&](Side side) {
        return end.game.gameOver ? score_.LastGamePoints(side) : score_.Points(side);
    };
    engine::Json answer = protocol::MakeEnvelope("SLRR");
    answer["ID"] = IdOf(winner);
    answer["user_1_win"] = score_.Games(winner);
    answer["u_score"] = points(winner);
    answer["user_2_win"] = score_.Games(loser);
    answer["o_score"] = points(loser);
    answer["data1"] = engine::Json{{"text", std::string(text)}};
    answer["service"] = IdOf(score_.server);
    answer["side"] = IdOf(score_.firstServer);
    answer["tr"] = terms_.gamesToPlay;
    answer["service_flag"] = end.serviceChanged;
    answer["set_completed"] = end.game.gameOver ? 1 : 0;
    return answer;
}

}  // namespace server

namespace server {
namespace {

using Json = engine::Json;

std::string SideWord(Side side) {
    return side == Side::Home ? "home" : "away";
}

// The reverse of SideWord, exact in case; Load turns nullopt into a refusal that names the field.
std::optional<Side> SideOfWord(std::string_view word) {
    if (word == "home") return Side::Home;
    if (word == "away") return Side::Away;
    return std::nullopt;
}

Json PairOf(const std::array<int, 2>& pair) {
    return Json::array({pair[0], pair[1]});
}

// Whether `home`:`away` is the score a game ends with: 11 against 9 or fewer,
// or a lead of two from 10:10 on.
bool EndsAGame(int home, int away) {
    // 11:9 passes the first test and 12:10 the second. 11:10 fails both, its lead being one, and
    // so does 13:10, as that game would have ended at 12:10.
    const int high = std::max(home, away), low = std::min(home, away);
    return (high == rules::kGamePoints && low <= rules::kGamePoints - 2) ||
           (low >= rules::kGamePoints - 1 && high == low + 2);
}

// Who serves and how many serves count toward the change after `points`
// points of a game that `firstServer` began: the service changes every two
// points, and after every point from 10:10 on. Lets change nothing.
std::pair<Side, int> ServiceAfter(Side firstServer, int points) {
    Side server = firstServer;
    int count = 0;
    for (int point = 1; point <= points; ++point) {
        // The threshold is 20 points, the score 10:10, from which a point counts double and
        // changes the service by itself. After 5 points the count has run 1, 0, 1, 0, 1 with two
        // changes, so the first server serves again with a count of 1. After 21 points there have
        // been eleven changes, so the other player serves with a count of 0.
        count += point >= 2 * (rules::kGamePoints - 1) ? 2 : 1;
        if (count >= 2) {
            count = 0;
            server = Other(server);
        }
    }
    return {server, count};
}

}  // namespace

// {"terms": {"firstPlayer", "secondPlayer", "computerPlayer", "firstServer",
//            "gamesToPlay", "stake"},
//  "score": {"gamesToPlay", "points", "games", "lastGamePoints" ([home, away]),
//            "serviceCount", "server", "firstServer" ("home" or "away")},
//  "totalPoints": [home, away], "rally", "inPlay",
//  "outcome": null or {"winner", "loser", "stake", "winnerGames", "loserGames",
//             "winnerLastGamePoints", "loserLastGamePoints", "winnerTotalPoints",
//             "loserTotalPoints"}}
Json MatchReferee::Save() const {
    // Stays null while the match runs. Load refuses a saved match whose outcome and score disagree
    // on whether it is over.
    Json outcome = nullptr;
    if (outcome_)
        outcome = {{"winner", outcome_->winner},
                   {"loser", outcome_->loser},
                   {"stake", outcome_->stake},
                   {"winnerGames", outcome_->winnerGames},
                   {"loserGames", outcome_->loserGames},
                   {"winnerLastGamePoints", outcome_->winnerLastGamePoints},
                   {"loserLastGamePoints", outcome_->loserLastGamePoints},
                   {"winnerTotalPoints", outcome_->winnerTotalPoints},
                   {"loserTotalPoints", outcome_->loserTotalPoints}};
    Json terms = {{"firstPlayer", terms_.firstPlayer},       {"secondPlayer", terms_.secondPlayer},
                  {"computerPlayer", terms_.computerPlayer}, {"firstServer", terms_.firstServer},
                  {"gamesToPlay", terms_.gamesToPlay},       {"stake", terms_.stake}};
    Json score = {{"gamesToPlay", score_.gamesToPlay},
                  {"points", PairOf(score_.points)},
                  {"games", PairOf(score_.games)},
                  {"lastGamePoints", PairOf(score_.lastGamePoints)},
                  {"serviceCount", score_.serviceCount},
                  {"server", SideWord(score_.server)},
                  {"firstServer", SideWord(score_.firstServer)}};
    return {{"terms", std::move(terms)},
            {"score", std::move(score)},
            {"totalPoints", PairOf(totalPoints_)},
            {"rally", rally_},
            {"inPlay", inPlay_},
            {"outcome", std::move(outcome)}};
}

// Works in stages, each relying on the one before: the terms pass Create, the other fields are
// read into the started match, Unreachable compares them with one another, and the outcome is
// checked last. The field readers share `why`, so a non-empty `why` stops the load and the
// half-filled referee is dropped.
std::optional<MatchReferee> MatchReferee::Load(const Json& saved, std::string& why) {
    why.clear();
    SavedFields top(saved, "referee", why);
    MatchTerms terms;
    if (const Json* t = top.Object("terms")) {
        SavedFields fields(*t, top.PathOf("terms"), why);
        fields.Text("firstPlayer", terms.firstPlayer);
        fields.Text("secondPlayer", terms.secondPlayer);
        fields.Flag("computerPlayer", terms.computerPlayer);
        fields.Text("firstServer", terms.firstServer);
        fields.Whole("gamesToPlay", 1, 5, terms.gamesToPlay);
        fields.Whole("stake", std::int64_t{0}, kMostAmount, terms.stake);
    }
    // Create clears `why` on entry, so a fault found in the terms has to be returned before that
    // call or it would be lost.
    if (!why.empty()) return std::nullopt;
    std::optional<MatchReferee> referee = Create(terms, why);
    if (!referee) {
        why = "referee.terms: " + why;
        return std::nullopt;
    }

    // A reference into the referee itself, so the reads below replace the fresh score that Create
    // started.
    rules::MatchScore& score = referee->score_;
    std::string server, firstServer;
    if (const Json* s = top.Object("score")) {
        SavedFields fields(*s, top.PathOf("score"), why);
        fields.Whole("gamesToPlay", 1, 5, score.gamesToPlay);
        fields.Pair("points", 0, kMostSavedCount, score.points);
        fields.Pair("games", 0, 3, score.games);
        fields.Pair("lastGamePoints", 0, kMostSavedCount, score.lastGamePoints);
        fields.Whole("serviceCount", 0, 1, score.serviceCount);
        fields.Text("server", server);
        fields.Text("firstServer", firstServer);
        // The words are translated only when the whole score was read, and both are tested before
        // either side is stored.
        if (fields.ok()) {
            std::optional<Side> serverSide = SideOfWord(server);
            std::optional<Side> firstSide = SideOfWord(firstServer);
            if (!serverSide) fields.Refuse("server", "neither \"home\" nor \"away\"");
            if (!firstSide) fields.Refuse("firstServer", "neither \"home\" nor \"away\"");
            if (fields.ok()) score.server = *serverSide, score.firstServer = *firstSide;
        }
    }
    top.Pair("totalPoints", 0, kMostSavedCount, referee->totalPoints_);
    top.Whole("rally", 1, kMostSavedCount, referee->rally_);
    top.Flag("inPlay", referee->inPlay_);
    const Json* outcome = top.Object("outcome", true);
    if (!why.empty()) return std::nullopt;
    if (std::string fault = referee->Unreachable(); !fault.empty()) {
        why = "referee: " + fault;
        return std::nullopt;
    }

    const rules::MatchEnd end = rules::DecideMatchEnd(score);
    // Two truths are compared: the score says the match is over, and an outcome was saved. An
    // outcome without a finished score would make Over() true in mid-match, and the reverse would
    // let play go on after the end.
    if (end.over != (outcome != nullptr)) {
        why = end.over ? "referee.outcome: missing for a match its score ends"
                       : "referee.outcome: set for a match its score has not ended";
        return std::nullopt;
    }
    if (outcome) {
        MatchOutcome read;
        SavedFields fields(*outcome, top.PathOf("outcome"), why);
        fields.Text("winner", read.winner);
        fields.Text("loser", read.loser);
        fields.Whole("stake", std::int64_t{0}, kMostAmount, read.stake);
        fields.Whole("winnerGames", 0, 3, read.winnerGames);
        fields.Whole("loserGames", 0, 3, read.loserGames);
        fields.Whole("winnerLastGamePoints", 0, kMostSavedCount, read.winnerLastGamePoints);
        fields.Whole("loserLastGamePoints", 0, kMostSavedCount, read.loserLastGamePoints);
        fields.Whole("winnerTotalPoints", 0, kMostSavedCount, read.winnerTotalPoints);
        fields.Whole("loserTotalPoints", 0, kMostSavedCount, read.loserTotalPoints);
        if (!fields.ok()) return std::nullopt;
        // Recomputed from the terms, score and totals loaded above, so a saved outcome that names
        // another winner, stake or count is refused.
        if (read != referee->OutcomeFor(end.winner)) {
            why = "referee.outcome: not the outcome of the score";
            return std::nullopt;
        }
        referee->outcome_ = read;
    }
    return referee;
}

// Load has tested each field's range; this tests the fields against one another. The order
// matters, as the later checks build on the games and last game's points tested first. The first
// contradiction found is returned.
std::string MatchReferee::Unreachable() const {
    const rules::MatchScore& score = score_;
    if (score.gamesToPlay != terms_.gamesToPlay)
        return "the score's games to play are not the terms'";
    // The majority of games: 2 of 3, or 3 of 5. In a match of 3, games of 2:1 pass while 3:0 and
    // 2:2 are refused, since play stops at a player's second win.
    const int needed = (terms_.gamesToPlay + 1) / 2;
    const int home = score.Games(Side::Home), away = score.Games(Side::Away);
    if (home > needed || away > needed || (home == needed && away == needed))
        return "games won " + std::to_string(home) + ":" + std::to_string(away) +
               " cannot be in a match of " + std::to_string(terms_.gamesToPlay);
    // Asked of the score because Load has not set outcome_ yet, so Over() would be false here even
    // for a finished match.
    const bool over = rules::DecideMatchEnd(score).over;
    const int homePoints = score.Points(Side::Home), awayPoints = score.Points(Side::Away);
    // A finished match must stand at 0:0, its last points being kept in lastGamePoints. Otherwise
    // 11:10 is still in play, but 11:9 is a game already won.
    if (over ? homePoints + awayPoints != 0
             : std::max(homePoints, awayPoints) >= rules::kGamePoints &&
                   std::abs(homePoints - awayPoints) >= 2)
        return "the points " + std::to_string(homePoints) + ":" + std::to_string(awayPoints) +
               " are not a game in play";
    const int lastHome = score.LastGamePoints(Side::Home);
    const int lastAway = score.LastGamePoints(Side::Away);
    // Before the first game ends both numbers must be 0. Later, a last game of 11:8 needs Home to
    // have won at least one game.
    if (home + away == 0 ? lastHome + lastAway != 0
                         : !EndsAGame(lastHome, lastAway) ||
                               score.Games(lastHome > lastAway ? Side::Home : Side::Away) == 0)
        return "the last game's points " + std::to_string(lastHome) + ":" +
               std::to_string(lastAway) + " do not end a game its winner won";
    // Each game is begun by the player who did not begin the one before.
    Side firstOfMatch = terms_.firstServer == terms_.firstPlayer ? Side::Home : Side::Away;
    // An even number of finished games brings the start back to the match's first server; after an
    // odd number it is the other player's.
    const Side firstOfGame = (home + away) % 2 == 0 ? firstOfMatch : Other(firstOfMatch);
    const auto [server, count] = ServiceAfter(firstOfGame, homePoints + awayPoints);
    if (score.firstServer != firstOfGame || score.server != server || score.serviceCount != count)
        return "the service does not follow from the score";
    // A game won took 11 points at least; the last one took what it shows.
    const Side lastWinner = lastHome > lastAway ? Side::Home : Side::Away;
    for (Side side : {Side::Home, Side::Away}) {
        // At games 2:1, with the last game 11:8 and 3:4 now, Home has at least 3 + 11 + 11 = 25
        // points and Away 4 + 8 + 11 = 23. The last game adds its real points, so its winner has
        // one game fewer counted at 11.
        int least = score.Points(side);
        if (home + away > 0)
            least += score.LastGamePoints(side) +
                     rules::kGamePoints * (score.Games(side) - (side == lastWinner ? 1 : 0));
        if (totalPoints_[side == Side::Home ? 0 : 1] < least)
            return "the points won in the match are fewer than the score shows";
    }
    // rally_ starts at 1 and grows with each point and each let: 5 points and a let make it 7, and
    // 5 is within 6. Equality is not asked for, because lets leave no other trace in the state.
    if (totalPoints_[0] + totalPoints_[1] > rally_ - 1)
        return "more points were won than rallies played";
    // Decide clears inPlay_ with the point that ends the match, and ServeStruck opens no rally
    // after it.
    if (over && inPlay_) return "a rally is in play in a match that is over";
    return "";
}

}  // namespace server
