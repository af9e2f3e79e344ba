#pragma once
// One online match between two players, or a player and the computer player,
// from the pairing to the settlement:
//
//   Start        "PD" to each player (the opponent), "TSR" to both (who calls the toss)
//   "TSP"        the caller's call; the server draws the coin: "TSPR" to both with the face
//   "FINALTABLE" the toss winner serves or passes: "FINALTABLER" to both, the stakes
//                held in one transaction, "update_coins", then "GCR" to both
//   "CLR"        relayed to both phones with its fields at the top level; the start
//                positions start the rally's shot clock, a stroke of the player whose
//                turn it was passes the clock to the other ("TIME_STOP", "TIME_START")
//   "SLR"/"LET"  to the referee (MatchReferee), whose "SLRR"/"LETR" goes to both
//   the end      "HTHR" to each player and the pot paid to the winner, once
//
// The computer player's strokes are played and reported by its human's phone;
// when it wins the toss the server chooses for it (it serves).
//
// A player who leaves ("PRC") or who stays away for the rejoin window loses a
// running match; before "GCR" the match is called off instead ("NWCR" to the
// other) and nothing was staked. Away means: the connection is gone, or the
// app went to the background ("BCTP"), from the first of the two. A new
// sign-in of the player ends it (Rejoin): the rally they walked out of is
// played again ("LETR" to the other) and they get the match's state ("RLRR");
// a toss they come back to is sent again at their lobby's ready signal
// ("REFBAT": "TSR", or "TSPR" once the call was made). The shot clock runs on
// while a player is away, so points can be lost meanwhile.
//
// After a match played to its result (not against the computer player) both
// players may ask for a rematch ("REMATCH"): each ask goes to the other as
// "REMATCHR"; once both asked, MatchServices makes the new match, whose toss
// waits for both players' "REFBAT". A player who goes home, looks for another
// match, leaves or whose connection goes declines it: whoever asked, or asks
// afterwards, gets "REMATCHC".
//
// Another instance may carry a match on: the owner saves its snapshot after
// each change (MatchPorts::saved: the start, the toss call, the choice, the
// stakes held, each serve and decided rally, the end, the rematch asks and
// declines, the result answered), and Resume rebuilds it from the last one.
// Money moves only after the snapshot that says so was saved, and the bank's
// request keys ("stake:<id>", "win:<id>", "refund:<id>") make a settlement a
// successor does again a repeat that moves nothing.
//
// Who plays comes from the seats the server made, never from a message body.
// Thread-safe: every entry locks the match; the two players' sessions and the
// timers all come in here.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "engine/Json.h"
#include "server/Bank.h"
#include "server/MatchReferee.h"
#include "server/MatchResultEnvelope.h"
#include "server/MatchTimers.h"
#include "server/Matchmaking.h"
#include "server/ServerSettings.h"
#include "server/SessionHub.h"
#include "server/Storage.h"

namespace server {

struct MatchSeat {
    std::int64_t account = 0;  // 0: the computer player
    std::string id;            // as the wire writes it
    std::string name;
    std::string picture;
    engine::Json pac;  // [table, bat, "#rrggbb"]
    bool robot() const { return account == 0; }
};

// What a match uses of the server.
struct MatchPorts {
    const ServerSettings& settings;
    SessionHub& hub;
    Storage& storage;
    Bank& bank;
    MatchTimers& timers;
    std::function<std::int64_t()> wallClock;  // unix seconds, for the ledger
    // Told the match's snapshot after every change whoever carries the match on
    // must know, in the order of the changes, with the match locked (so keep it
    // short: a write to shared storage). Empty: nothing is saved.
    // True when it was saved; money moves only after a save that says so held.
    std::function<bool(const std::string& matchId, const engine::Json& snapshot)> saved = {};
};

class OnlineMatch : public std::enable_shared_from_this<OnlineMatch> {
  public:
    enum class Stage { Toss, Choice, Playing, Over };

    // `first` calls the toss; against the computer player `first` is the human.
    // `tossWhenReady`: a rematch, whose toss waits for both players' "REFBAT".
    OnlineMatch(MatchPorts ports, std::string id, MatchSeat first, MatchSeat second,
                MatchChoice choice, bool tossWhenReady = false);

    // "PD" to each and "TSR" to both; for a rematch nothing until both are ready.
    void Start();
    void Toss(std::int64_t sender, const engine::Json& data);
    void Choose(std::int64_t sender, const engine::Json& data);
    void Stroke(std::int64_t sender, const engine::Json& data);
    void FinishedTurn(std::int64_t sender);
    void Point(std::int64_t sender, const engine::Json& data);
    void Let(std::int64_t sender);
    // "PRC": always answered "PRCR"; a running match is lost.
    void Leave(std::int64_t sender);
    // The player looks for another match while this one has not ended: lost
    // as by leaving, with no "PRCR".
    void Forfeit(std::int64_t sender);
    // "HOME" from the result screen: "PRCR" at most once per player.
    void Home(std::int64_t sender);
    // The player's connection is gone: the rejoin window starts (after the
    // result: the rematch is declined).
    void ConnectionLost(std::int64_t player);
    // "BCTP": the player's app went to the background; the rejoin window starts.
    void Away(std::int64_t player);
    // The player signed in again: back in an unfinished match, whose state is
    // returned ("RLRR"); nullopt when the match is over.
    std::optional<engine::Json> Rejoin(std::int64_t player);
    // "REFBAT": the player's lobby is up. Starts a rematch's toss once both are
    // ready, or sends again the toss step a rejoined player has not seen.
    void Ready(std::int64_t player);
    // "REMATCH": true when this ask completes the agreement (the other had
    // asked); the caller then makes the new match. Answers the refusals itself.
    bool AskRematch(std::int64_t sender);
    // The server stops: a running match ends undecided and each human's stake
    // is given back (`refund`, key "refund:<match>").
    void Abandon();
    // This instance no longer referees the match (its lease ran out): it stops
    // where it is, saves nothing more and moves no money; whoever took it over
    // carries it on.
    void Relinquish();

    // The match's state, for Resume on this or another instance:
    //   "v" 1 (the form's version), "id", "seats" [{"account", "id", "name",
    //   "picture", "pac"}, ...], "choice" {"games", "stake"}, "stage" ("toss",
    //   "choice", "playing", "over"), "tossWinner" (seat or -1), "tossed" (the
    //   "TSPR" sent, or null), "chosen" ("service", "pass" or ""), "stakesHeld",
    //   "referee" (MatchReferee::Save, or null before the choice), "pointsWon"
    //   [seat 0, seat 1], "winner" (seat or -1), "refunded", "finished",
    //   "rematchAsked", "rematchDeclined" (by seat), "rematched",
    //   "resultAnswered", "ready" (by seat).
    // The shot clock and who is away are left out: a resumed match starts both.
    engine::Json Snapshot() const;
    // The match a Snapshot describes, carried on with `ports`; nullptr with
    // `why` (naming the field) when `snapshot` is not one this version wrote
    // or describes a match the game never reaches. A resumed match has no
    // clock running and each human player is away from now, as if both
    // connections had just gone (the rejoin window starts; a sign-in takes
    // them back with Rejoin). A choice made but not known to be settled is
    // settled now, as is the end of a match over; the bank's keys make either
    // a repeat when its owner had done it. A match over keeps its result state.
    static std::shared_ptr<OnlineMatch> Resume(MatchPorts ports, const engine::Json& snapshot,
                                               std::string& why);

    const std::string& id() const { return id_; }
    const MatchSeat& seat(int index) const { return seats_[index]; }
    const MatchChoice& choice() const { return choice_; }
    Stage stage() const;
    bool Over() const { return stage() == Stage::Over; }

  private:
    using Lock = std::unique_lock<std::mutex>;

    // The seat of an account (nullopt: not in this match).
    std::optional<int> SeatOf(std::int64_t account) const;
    std::optional<int> SeatOfId(std::string_view id) const;
    int Other(int seat) const { return 1 - seat; }
    void Send(int seat, engine::Json envelope);
    void SendBoth(const engine::Json& envelope);
    void Refused(std::int64_t sender, std::string_view code, std::string_view why) const;

    void SendToss();
    engine::Json TossAnswer(int winner, const std::string& face) const;
    void Chosen(int chooser, const std::string& select);
    // Both human stakes taken in one transaction; the seat that could not pay,
    // or kStorageFailed (nothing was taken).
    static constexpr int kStorageFailed = 2;
    std::optional<int> HoldStakes();
    // Leaving: a running match is lost, one still in its toss is called off.
    void Quit(int seat);
    engine::Json Detail(int seat) const;

    void StartClock(int seat);
    void StopClock();
    void ClockRanOut(std::uint64_t generation);
    void Decided(const RefereeAnswer& answer);
    // A running match lost by `loser`; `leaving`: the loser asked to leave.
    void LostBy(int loser, bool leaving);
    void CallOff(int gone);
    void Finish(const MatchOutcome& outcome, MatchEndReason reason, std::optional<int> leaver);
    // The pot to winner_ (a human), the balances after it; nullopt when not paid.
    std::optional<Balances> PayPot();
    void GiveStakesBack();
    void StartAbsence(int seat);
    void RejoinWindowEnded(int seat, std::uint64_t generation);
    engine::Json RejoinStateOf(int seat) const;
    // The seat will not play a rematch: the other, if they asked, hears it.
    void Decline(int seat);

    // The snapshot, the lock held.
    engine::Json State() const;
    // Saves the snapshot when it differs from the last one saved. Called at
    // the end of each entry that may have changed it, and before money moves.
    bool Changed();
    // Why the state read by Resume is not one the match reaches ("" when it is).
    std::string Contradiction() const;
    // After Resume: what the saved state left half done, then the absences.
    void CarryOn();

    MatchPorts ports_;
    const std::string id_;
    std::array<MatchSeat, 2> seats_;
    const MatchChoice choice_;
    const bool robot_;

    mutable std::mutex mutex_;
    Stage stage_ = Stage::Toss;
    int tossWinner_ = -1;
    std::optional<MatchReferee> referee_;
    std::array<int, 2> pointsWon_{};
    // The shot clock: whose turn it is and which start is running (a task of an
    // older start is ignored).
    bool clockRunning_ = false;
    int turn_ = 0;
    std::uint64_t clockGeneration_ = 0;
    int clockRally_ = 0;  // the rally whose clock the start positions started
    // Absence: whether each player is away, and which absence's window runs.
    std::array<bool, 2> absent_{};
    // Away since the match was taken over and not back since: when both still
    // are as a window ends, nobody left first and the match ends undecided.
    std::array<bool, 2> awaySinceResume_{};
    bool BothAwaySinceResume() const {
        return !robot_ && awaySinceResume_[0] && awaySinceResume_[1];
    }
    std::array<std::uint64_t, 2> goneGeneration_{};
    // The toss: who is ready for it (a rematch's waits for both), who came
    // back to it and has not had it sent again, and the call's answer.
    std::array<bool, 2> ready_{true, true};
    std::array<bool, 2> resumeToss_{};
    engine::Json tossed_;  // the "TSPR" sent
    std::string chosen_;   // the toss winner's "service" or "pass"
    bool stakesHeld_ = false;
    std::array<bool, 2> resultAnswered_{};
    // The end: the seat that won (-1: undecided), or the stakes given back.
    int winner_ = -1;
    bool refunded_ = false;
    // After the result: played to it (a rematch may follow), who asked, who
    // declined, and whether the rematch was agreed.
    bool finished_ = false;
    std::array<bool, 2> rematchAsked_{};
    std::array<bool, 2> rematchDeclined_{};
    bool rematched_ = false;
    engine::Json lastSaved_;    // the snapshot saved last
    bool lastSaveHeld_ = true;  // whether that save was kept
    bool relinquished_ = false;
};

}  // namespace server
