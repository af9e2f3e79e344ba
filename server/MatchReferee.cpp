#include "server/MatchReferee.h"

#include <utility>

#include "protocol/Envelope.h"

namespace server {
namespace {

using rules::Side;

// The only text a phone reports a point with; "TIME OUT" is the server's own,
// and a let comes as "LET", never as a point.
constexpr std::string_view kPointText = "OUT";
constexpr std::string_view kTimeOutText = "TIME OUT";

bool Plays(int gamesToPlay) {
    return gamesToPlay == 1 || gamesToPlay == 3 || gamesToPlay == 5;
}

}  // namespace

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

MatchReferee::MatchReferee(MatchTerms terms) : terms_(std::move(terms)) {
    Side first = terms_.firstServer == terms_.firstPlayer ? Side::Home : Side::Away;
    score_ = rules::StartMatch(terms_.gamesToPlay, first);
}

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
    if (terms_.computerPlayer ? sender != Human() : sender != IdOf(score_.server)) return false;
    inPlay_ = true;
    return true;
}

std::string MatchReferee::RefuseReport(std::string_view sender) const {
    if (Over()) return "the match is over";
    if (!SideOf(sender)) return "the sender does not play in this match";
    if (terms_.computerPlayer && sender != Human()) return "the computer player reports nothing";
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
    if (text != kPointText) {
        answer.refused = "a point is reported as \"OUT\"";
        return answer;
    }
    Side winner = Other(*SideOf(sender));
    if (terms_.computerPlayer) {
        std::optional<std::string> named = engine::json::ReadText(report, "UID");
        std::optional<Side> side = named ? SideOf(*named) : std::nullopt;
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
    if (answer.refused.empty() && !terms_.computerPlayer && sender != IdOf(score_.server))
        answer.refused = "a let is the server's to report";
    if (!answer.refused.empty()) return answer;

    return Replay();
}

RefereeAnswer MatchReferee::Replay() {
    RefereeAnswer answer;
    if (Over() || !inPlay_) {
        answer.refused = "no rally in play";
        return answer;
    }
    rules::PlayLet(score_);
    ++rally_;
    inPlay_ = false;
    answer.toBoth.push_back(protocol::MakeEnvelope("LETR"));
    return answer;
}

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

RefereeAnswer MatchReferee::Decide(rules::Side winner, std::string_view text) {
    RefereeAnswer answer;
    ++totalPoints_[winner == Side::Home ? 0 : 1];
    const rules::PointEnd end = rules::PlayPoint(score_, winner);
    ++rally_;
    inPlay_ = false;
    answer.toBoth.push_back(PointEnvelope(winner, text, end));
    if (end.match.over) {
        const Side loser = Other(winner);
        const auto total = [this](Side side) { return totalPoints_[side == Side::Home ? 0 : 1]; };
        outcome_ = MatchOutcome{IdOf(winner),
                                IdOf(loser),
                                terms_.stake,
                                score_.Games(winner),
                                score_.Games(loser),
                                score_.LastGamePoints(winner),
                                score_.LastGamePoints(loser),
                                total(winner),
                                total(loser)};
        answer.outcome = outcome_;
    }
    return answer;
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
