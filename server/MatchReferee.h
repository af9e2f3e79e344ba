#pragma once
// The referee of one online match: it keeps the score with the game's own
// rules (rules/ScoreRules.h), decides each rally once and writes the answers
// both phones get.
//
// Who lost a point is never taken from the report's ids. Against a human only
// the phone whose player lost reports the point, so a report is the sender's
// lost point whatever it names. Against the computer player the human's phone
// plays the computer's strokes too and reports every point, naming the winner
// first ("UID"); only then are the ids read, and only the match's two are
// accepted.
//
// Rallies: a rally comes into play when its serve is struck (ServeStruck) and
// leaves play with its decision, so both phones reporting the same point, a
// report sent twice, or a report after the match ended changes nothing. The
// server's own shot clock can decide a rally whether or not its serve came
// (TimeOut). Every decision gives one envelope for both phones: "SLRR" for a
// point, "LETR" for a let (the serve is replayed).
//
// Not thread-safe: the match's owner calls it from one strand.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Json.h"
#include "rules/ScoreRules.h"

namespace server {

// The match as it was agreed: both players' ids as the wire writes them, the
// toss's first server, the games to play and the stake of each player.
struct MatchTerms {
    std::string firstPlayer;
    std::string secondPlayer;  // the computer player's seat when computerPlayer
    bool computerPlayer = false;
    std::string firstServer;  // one of the two
    int gamesToPlay = 1;      // 1, 3 or 5
    std::int64_t stake = 0;   // coins each player put on the match
};

// What the bank settles when a match is played to its end.
struct MatchOutcome {
    std::string winner, loser;
    std::int64_t stake = 0;
    int winnerGames = 0, loserGames = 0;
    int winnerLastGamePoints = 0, loserLastGamePoints = 0;  // the final game's score
    int winnerTotalPoints = 0, loserTotalPoints = 0;        // points won in the whole match
    bool operator==(const MatchOutcome&) const = default;
};

// The referee's answer to one report.
struct RefereeAnswer {
    // For both phones, in order: one "SLRR" or "LETR"; empty when nothing changed.
    std::vector<engine::Json> toBoth;
    // Set by the point that ends the match.
    std::optional<MatchOutcome> outcome;
    // Why nothing changed ("" when the rally was decided), for the log.
    std::string refused;

    bool decided() const { return !toBoth.empty(); }
};

class MatchReferee {
  public:
    // nullopt with `why` set when the terms cannot make a match: an empty or
    // repeated player id, a first server who is not one of them, games to play
    // other than 1, 3 or 5, or a stake below zero.
    static std::optional<MatchReferee> Create(MatchTerms terms, std::string& why);

    // The serve of the next rally was struck (the serving phone's "CLR" with
    // "FS"). Against a human only the player due to serve can serve; against the
    // computer player its human reports both sides' serves. False when refused
    // or when a rally is already in play.
    bool ServeStruck(std::string_view sender);

    // "SLR" from `sender` with its "data" ("data1": {"text": "OUT", ...}, "UID",
    // "OID", ...).
    RefereeAnswer ReportPoint(std::string_view sender, const engine::Json& report);
    // "LET" from `sender`: the serve clipped the net and is replayed. The let is
    // the server's to report (it goes against the server), so against a human
    // only the rally's server's phone reports it.
    RefereeAnswer ReportLet(std::string_view sender);
    // The shot clock of `player` ran out: the point goes to the other, with the
    // text "TIME OUT".
    RefereeAnswer TimeOut(std::string_view player);
    // The rally in play is played again, as after a let (the same player
    // serves): a player walked out of it and has come back. Nothing when no
    // rally is in play.
    RefereeAnswer Replay();

    // The whole state, for whoever referees the match next (Load).
    engine::Json Save() const;
    // The referee Save wrote, or nullopt with `why` (naming the field) when
    // `saved` is not one: a field missing, of another type or out of range;
    // terms Create refuses; a score the rules never reach (a game in play
    // that is already won, a service that does not follow from the points, a
    // match over with no outcome or another one than its score gives).
    static std::optional<MatchReferee> Load(const engine::Json& saved, std::string& why);

    const MatchTerms& Terms() const { return terms_; }
    // Home is the first player.
    const rules::MatchScore& Score() const { return score_; }
    // The rally in play or the next one, from 1; lets count as rallies.
    int Rally() const { return rally_; }
    // Points won in the whole match, by rules::Side.
    const std::array<int, 2>& TotalPoints() const { return totalPoints_; }
    bool RallyInPlay() const { return inPlay_; }
    bool Over() const { return outcome_.has_value(); }
    const std::optional<MatchOutcome>& Outcome() const { return outcome_; }
    // The id of the player who serves the next rally.
    const std::string& NextServer() const { return IdOf(score_.server); }

  private:
    explicit MatchReferee(MatchTerms terms);

    std::optional<rules::Side> SideOf(std::string_view id) const;
    const std::string& IdOf(rules::Side side) const;
    const std::string& Human() const { return terms_.firstPlayer; }

    // Why `sender` may not report in this rally ("" when it may).
    std::string RefuseReport(std::string_view sender) const;
    RefereeAnswer Decide(rules::Side winner, std::string_view text);
    // The match's outcome as its score stands, won by `winner`.
    MatchOutcome OutcomeFor(rules::Side winner) const;
    // Why a loaded state could not have been reached ("" when it could).
    std::string Unreachable() const;
    engine::Json PointEnvelope(rules::Side winner, std::string_view text,
                               const rules::PointEnd& end) const;

    MatchTerms terms_;
    rules::MatchScore score_;
    std::array<int, 2> totalPoints_{};
    int rally_ = 1;
    bool inPlay_ = false;
    std::optional<MatchOutcome> outcome_;
};

}  // namespace server
