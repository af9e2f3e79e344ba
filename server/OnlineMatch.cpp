/*
 * Runs one online match between two seats, from the coin toss through the rallies to the result,
 * the pot and the question of a rematch. Phone messages and timer tasks enter through methods that
 * take the lock, check the seat and stage_, and then call helpers that expect the lock to be held.
 * The stage goes from Toss to Choice to Playing to Over, and a match can also end early from the
 * first two. The referee judges the rallies, while this code relays envelopes, runs the shot clock
 * and moves coins.
 */
#include "server/OnlineMatch.h"

#include <random>

#include "engine/Log.h"
#include "protocol/Envelope.h"
#include "server/RejoinEnvelope.h"

namespace server {
namespace {

using Json = engine::Json;
using protocol::MakeEnvelope;

std::string Text(const Json& data, std::string_view key) {
    return engine::json::ReadText(data, key).value_or("");
}

// Each thread seeds and keeps its own generator, so matches on different threads can draw without
// a lock.
bool CoinShowsHead() {
    thread_local std::mt19937 draw{std::random_device{}()};
    return std::bernoulli_distribution(0.5)(draw);
}

}  // namespace

OnlineMatch::OnlineMatch(MatchPorts ports, std::string id, MatchSeat first, MatchSeat second,
                         MatchChoice choice, bool tossWhenReady)
    : ports_(std::move(ports)),
      id_(std::move(id)),
      seats_{std::move(first), std::move(second)},
      choice_(choice),
      robot_(seats_[0].robot() || seats_[1].robot()) {
    // The computer player is always ready.
    if (tossWhenReady) ready_ = {seats_[0].robot(), seats_[1].robot()};
}

OnlineMatch::Stage OnlineMatch::stage() const {
    std::lock_guard lock(mutex_);
    return stage_;
}

// The computer player's seat is never found by account, so a sender matched here is a human;
// SeatOfId finds either kind.
std::optional<int> OnlineMatch::SeatOf(std::int64_t account) const {
    for (int seat = 0; seat < 2; ++seat)
        if (!seats_[seat].robot() && seats_[seat].account == account) return seat;
    return std::nullopt;
}

std::optional<int> OnlineMatch::SeatOfId(std::string_view id) const {
    for (int seat = 0; seat < 2; ++seat)
        if (seats_[seat].id == id) return seat;
    return std::nullopt;
}

void OnlineMatch::Send(int seat, Json envelope) {
    if (!seats_[seat].robot()) ports_.hub.SendToPlayer(seats_[seat].account, std::move(envelope));
}

void OnlineMatch::SendBoth(const Json& envelope) {
    Send(0, envelope);
    Send(1, envelope);
}

void OnlineMatch::Refused(std::int64_t sender, std::string_view code, std::string_view why) const {
    // A phone that lags reports late as a matter of course: only traffic logging shows these.
    if (ports_.settings.logTraffic)
        engine::log::Info("match " + id_ + ": \"" + std::string(code) + "\" of player " +
                          std::to_string(sender) + " changes nothing (" + std::string(why) + ")");
}

// With both seats ready, each phone first gets the other player's card and then the toss.
// Otherwise no envelope goes out, and Ready sends the toss once the second seat is ready.
void OnlineMatch::Start() {
    Lock lock(mutex_);
    if (!ready_[0] || !ready_[1]) {
        // A rematch: both phones know the opponent and load their lobbies first.
        engine::log::Info("match " + id_ + ": a rematch of " + seats_[1].id + " and " +
                          seats_[0].id + " waits for both lobbies");
        Changed();
        return;
    }
    for (int seat = 0; seat < 2; ++seat) {
        const MatchSeat& other = seats_[Other(seat)];
        Send(seat,
             MakeEnvelope("PD", {{"compInfo",
                                  {{"id", other.id}, {"pp", other.picture}, {"un", other.name}}}}));
    }
    SendToss();
    Changed();
}

void OnlineMatch::SendToss() {
    SendBoth(MakeEnvelope("TSR", {{"flag", "1"}, {"ID", seats_[0].id}, {"rUserId", seats_[1].id}}));
}

// Seat 0 calls, and wins when the call equals the drawn face: head against a drawn tail makes
// tossWinner_ 1. The answer is kept in tossed_ because Ready may have to send it again.
void OnlineMatch::Toss(std::int64_t sender, const Json& data) {
    Lock lock(mutex_);
    std::optional<int> seat = SeatOf(sender);
    if (stage_ != Stage::Toss || seat != 0) return Refused(sender, "TSP", "not the toss caller");
    if (!ready_[0] || !ready_[1]) return Refused(sender, "TSP", "the toss has not begun");
    const std::string call = Text(data, "select");
    if (call != "head" && call != "tail") return Refused(sender, "TSP", "a call is head or tail");
    const std::string face = CoinShowsHead() ? "head" : "tail";
    tossWinner_ = call == face ? 0 : 1;
    stage_ = Stage::Choice;
    tossed_ = TossAnswer(tossWinner_, face);
    SendBoth(tossed_);
    // The computer player always serves when it may choose.
    if (seats_[tossWinner_].robot()) Chosen(tossWinner_, "service");
    Changed();
}

Json OnlineMatch::TossAnswer(int winner, const std::string& face) const {
    return MakeEnvelope("TSPR", {{"flag", "1"},
                                 {"ID", seats_[winner].id},
                                 {"rUserId", seats_[Other(winner)].id},
                                 {"face", face}});
}

void OnlineMatch::Choose(std::int64_t sender, const Json& data) {
    Lock lock(mutex_);
    std::optional<int> seat = SeatOf(sender);
    if (stage_ != Stage::Choice || seat != tossWinner_)
        return Refused(sender, "FINALTABLE", "not the toss winner's choice");
    const std::string select = Text(data, "select");
    if (select != "service" && select != "pass")
        return Refused(sender, "FINALTABLE", "a choice is service or pass");
    Chosen(*seat, select);
    Changed();
}

// Turns the toss winner's choice into a running match: referee, save, stakes, then the start
// envelope. The callers hold the lock and save again afterwards. When the referee cannot be made
// or the stakes cannot be held, the match ends here before play.
void OnlineMatch::Chosen(int chooser, const std::string& select) {
    // If seat 1 chooses pass, Other(1) is 0 and seat 0 serves first.
    const int firstServer = select == "service" ? chooser : Other(chooser);
    SendBoth(MakeEnvelope("FINALTABLER", {{"ID", seats_[chooser].id}, {"select", select}}));
    std::string why;
    referee_ = MatchReferee::Create(
        {seats_[0].id, seats_[1].id, robot_, seats_[firstServer].id, choice_.games, choice_.stake},
        why);
    if (!referee_) {
        engine::log::Error("match " + id_ + " cannot start: " + why);
        return CallOff(Other(chooser));
    }
    // Saved before the stakes move: whoever carries the match on from here
    // makes the choice again, and the stakes' key makes a second hold a repeat.
    chosen_ = select;
    if (!Changed()) {
        engine::log::Error("match " + id_ + ": not saved, so the stakes are not held here");
        return;
    }
    // The answer is a seat number or kStorageFailed. A storage fault is neither player's, so both
    // phones get the same envelope; a player who cannot pay hears that separately from the
    // opponent.
    if (std::optional<int> short_ = HoldStakes()) {
        if (*short_ == kStorageFailed) {
            SendBoth(MakeEnvelope("NWCR", {{"ID", seats_[chooser].id}, {"flag", "0"}}));
            stage_ = Stage::Over;
            resultAnswered_ = {true, true};
            return;
        }
        engine::log::Info("match " + id_ + " called off: player " + seats_[*short_].id +
                          " cannot pay the stake");
        Send(*short_, MakeEnvelope("OFR", {{"coins", 0}, {"table", false}}));
        return CallOff(*short_);
    }
    // Strokes, points and the shot clock act from here on, since they check for Playing.
    // RejoinWindowEnded reads stakesHeld_ to decide on a refund.
    stage_ = Stage::Playing;
    stakesHeld_ = true;
    Json created = MakeEnvelope("GCR", {{"tournament", false},
                                        {"userDetail", Detail(0)},
                                        {"compUserDetail", Detail(1)},
                                        {"is_robot", robot_},
                                        {"side", seats_[firstServer].id},
                                        {"service", seats_[firstServer].id}});
    SendBoth(created);
    engine::log::Info("match " + id_ + " started: " + seats_[0].id + " against " + seats_[1].id +
                      (robot_ ? " (computer player)" : "") + ", " + std::to_string(choice_.games) +
                      " games, stake " + std::to_string(choice_.stake));
}

// Takes the stakes in one transaction, so that one player is not charged while the other cannot
// pay. The answer is empty when they are held, else the refused seat or kStorageFailed. With a
// stake of 50, each human account is booked -50.
std::optional<int> OnlineMatch::HoldStakes() {
    const std::int64_t now = ports_.wallClock();
    std::array<std::optional<Balances>, 2> after;
    std::optional<int> refused;
    bool failed = false;
    // The accounts' rows are locked in the order of their ids, so that two
    // transactions on the same two accounts never each wait for the other's.
    const std::array<int, 2> order =
        seats_[0].account <= seats_[1].account ? std::array{0, 1} : std::array{1, 0};
    bool committed = ports_.storage.Transaction([&](SqlConnection& connection) {
        SqlConnection* db = &connection;
        after = {};
        refused.reset();
        failed = false;
        for (const int seat : order) {
            if (refused || failed) break;
            if (seats_[seat].robot()) continue;  // the house's stake is not taken
            BankOutcome outcome = Bank::ApplyWithin(
                db, {seats_[seat].account, -choice_.stake, 0, LedgerReason::Stake, "stake:" + id_},
                now);
            // A repeat: held before, by this match's earlier owner.
            if (outcome.done())
                after[seat] = outcome.balances;
            else if (outcome.kind == BankOutcome::Kind::Failed)
                failed = true;
            else
                refused = seat;
        }
        return !refused && !failed;
    });
    // A transaction that did not commit, though neither seat was refused, is a storage fault:
    // without this line the match would start on stakes that were never taken.
    if (!committed && !refused) failed = true;
    if (failed) {
        engine::log::Error("match " + id_ + ": the stakes could not be held");
        return kStorageFailed;
    }
    if (refused) return refused;
    for (int seat = 0; seat < 2; ++seat)
        if (after[seat]) Send(seat, MakeEnvelope("update_coins", {{"coins", after[seat]->coins}}));
    return std::nullopt;
}

Json OnlineMatch::Detail(int seat) const {
    const MatchSeat& s = seats_[seat];
    return {{"id", s.id}, {"un", s.name}, {"pp", s.picture}, {"cc", ""},
            {"wp", "0"},  {"nmp", "0"},   {"win", "0"},      {"pac", s.pac}};
}

// Each start and stop raises clockGeneration_, and the timer task carries the number it was made
// with, because it cannot be cancelled. A clock started as 7 and then stopped leaves 8, so the
// task of 7 does nothing. The callers stop a running clock first.
void OnlineMatch::StartClock(int seat) {
    turn_ = seat;
    clockRunning_ = true;
    const std::uint64_t generation = ++clockGeneration_;
    Json start = {
        {"en", "TIME_START"}, {"UID", seats_[seat].id}, {"st", ports_.settings.shotClockSeconds}};
    SendBoth(start);
    ports_.timers.After(std::chrono::seconds(ports_.settings.shotClockSeconds),
                        [weak = weak_from_this(), generation] {
                            if (auto match = weak.lock()) match->ClockRanOut(generation);
                        });
}

void OnlineMatch::StopClock() {
    if (!clockRunning_) return;
    clockRunning_ = false;
    ++clockGeneration_;
    SendBoth({{"en", "TIME_STOP"}});
}

// Runs on the timers' thread, perhaps after its clock was stopped or replaced; the generation test
// under the lock catches both. clockRunning_ is cleared before Decided, so that its StopClock does
// not send TIME_STOP after TIME_OUT.
void OnlineMatch::ClockRanOut(std::uint64_t generation) {
    Lock lock(mutex_);
    if (stage_ != Stage::Playing || !clockRunning_ || generation != clockGeneration_) return;
    clockRunning_ = false;
    ++clockGeneration_;
    SendBoth({{"en", "TIME_OUT"}});
    Decided(referee_->TimeOut(seats_[turn_].id));
    Changed();
}

// Passes a stroke on to both phones, the sender's included, and moves the shot clock. A message
// with an up field but no vel carries start positions: it can start the clock for the server, but
// is not treated as a stroke.
void OnlineMatch::Stroke(std::int64_t sender, const Json& data) {
    Lock lock(mutex_);
    std::optional<int> seat = SeatOf(sender);
    if (stage_ != Stage::Playing || !seat || !data.is_object())
        return Refused(sender, "CLR", "no running match");
    // Against a human a phone reports its own strokes only; the computer
    // player's human reports both sides', the striker named first.
    int striker = *seat;
    if (robot_)
        if (std::optional<int> named = SeatOfId(Text(data, "UID"))) striker = *named;
    Json relay = {{"en", "CLR"}};
    // The sender's fields are copied first and UID, OID and is_robot set afterwards, so the values
    // worked out here replace any that were sent.
    for (auto it = data.begin(); it != data.end(); ++it)
        if (it.key() != "en" && it.key() != "data") relay[it.key()] = it.value();
    relay["UID"] = seats_[striker].id;
    relay["OID"] = seats_[Other(striker)].id;
    relay["is_robot"] = robot_;
    SendBoth(relay);

    const bool startPositions = data.contains("up") && !data.contains("vel");
    if (startPositions) {
        // The first start positions of a rally: the phones are ready for it.
        if (!referee_->RallyInPlay() && clockRally_ != referee_->Rally()) {
            // Remembering the rally keeps the other phone's start positions from starting its
            // clock a second time.
            clockRally_ = referee_->Rally();
            StopClock();
            if (std::optional<int> server = SeatOfId(referee_->NextServer())) StartClock(*server);
        }
        return;
    }
    const bool serve = data.contains("FS");
    const bool struck = serve && referee_->ServeStruck(seats_[*seat].id);
    if (serve && !struck) Refused(sender, "CLR", "not this rally's serve");
    // While the clock runs for seat 0, a stroke by seat 0 starts it afresh for seat 1, and one by
    // seat 1 leaves it alone. With no clock running, a serve starts the receiver's clock if the
    // rally is in play.
    if (clockRunning_ ? striker == turn_ : serve && referee_->RallyInPlay()) {
        StopClock();
        StartClock(Other(striker));
    }
    if (struck) Changed();  // a rally in play is replayed when a player comes back
}

void OnlineMatch::FinishedTurn(std::int64_t sender) {
    Lock lock(mutex_);
    std::optional<int> seat = SeatOf(sender);
    if (stage_ == Stage::Playing && seat) Send(*seat, MakeEnvelope("FTR"));
}

void OnlineMatch::Point(std::int64_t sender, const Json& data) {
    Lock lock(mutex_);
    std::optional<int> seat = SeatOf(sender);
    if (stage_ != Stage::Playing || !seat) return Refused(sender, "SLR", "no running match");
    RefereeAnswer answer = referee_->ReportPoint(seats_[*seat].id, data);
    // A refused report is neither saved nor sent on, and the shot clock keeps running.
    if (!answer.decided()) return Refused(sender, "SLR", answer.refused);
    Decided(answer);
    Changed();
}

void OnlineMatch::Let(std::int64_t sender) {
    Lock lock(mutex_);
    std::optional<int> seat = SeatOf(sender);
    if (stage_ != Stage::Playing || !seat) return Refused(sender, "LET", "no running match");
    RefereeAnswer answer = referee_->ReportLet(seats_[*seat].id);
    if (!answer.decided()) return Refused(sender, "LET", answer.refused);
    Decided(answer);
    Changed();
}

// Carries out the referee's answer to time-outs, points and lets alike. Each SLRR envelope adds to
// its winner's count in pointsWon_, which LostBy reports. The envelopes go out before Finish, so
// that both phones hear the last point before the result.
void OnlineMatch::Decided(const RefereeAnswer& answer) {
    StopClock();
    for (const Json& envelope : answer.toBoth) {
        if (envelope.value("en", "") == "SLRR")
            if (std::optional<int> winner = SeatOfId(envelope.value("ID", "")))
                ++pointsWon_[*winner];
        SendBoth(envelope);
    }
    if (answer.outcome) Finish(*answer.outcome, MatchEndReason::Played, std::nullopt);
}

// A running match is lost by the player who quits, one at the toss is called off, and one already
// over keeps its result. The rematch is declined in each case.
void OnlineMatch::Quit(int seat) {
    if (stage_ == Stage::Playing)
        LostBy(seat, true);
    else if (stage_ != Stage::Over)
        CallOff(seat);
    resultAnswered_[seat] = true;
    Decline(seat);
}

void OnlineMatch::Leave(std::int64_t sender) {
    Lock lock(mutex_);
    std::optional<int> seat = SeatOf(sender);
    if (!seat) return;
    Quit(*seat);
    Send(*seat, MakeEnvelope("PRCR"));
    Changed();
}

void OnlineMatch::Forfeit(std::int64_t sender) {
    Lock lock(mutex_);
    if (std::optional<int> seat = SeatOf(sender)) Quit(*seat);
    Changed();
}

// Acts once the match is over. resultAnswered_ lets PRCR out once: a second call, or one after
// Leave or a call-off, gets no answer.
void OnlineMatch::Home(std::int64_t sender) {
    Lock lock(mutex_);
    std::optional<int> seat = SeatOf(sender);
    if (!seat || stage_ != Stage::Over) return;
    Decline(*seat);
    if (!resultAnswered_[*seat]) {
        resultAnswered_[*seat] = true;
        Send(*seat, MakeEnvelope("PRCR"));
    }
    Changed();
}

void OnlineMatch::ConnectionLost(std::int64_t player) {
    Lock lock(mutex_);
    std::optional<int> seat = SeatOf(player);
    if (!seat) return;
    if (stage_ == Stage::Over) {
        Decline(*seat);
        Changed();
        return;
    }
    StartAbsence(*seat);
}

void OnlineMatch::Away(std::int64_t player) {
    Lock lock(mutex_);
    std::optional<int> seat = SeatOf(player);
    if (seat && stage_ != Stage::Over) StartAbsence(*seat);
}

void OnlineMatch::StartAbsence(int seat) {
    if (absent_[seat]) return;  // away already: the window runs from then
    absent_[seat] = true;
    // Numbers this absence: the first gives 1, Rejoin raises it to 2, a second absence gives 3,
    // and the first window's task, still carrying 1, does nothing.
    const std::uint64_t generation = ++goneGeneration_[seat];
    ports_.timers.After(std::chrono::seconds(ports_.settings.rejoinWindowSeconds),
                        [weak = weak_from_this(), seat, generation] {
                            if (auto match = weak.lock())
                                match->RejoinWindowEnded(seat, generation);
                        });
}

std::optional<Json> OnlineMatch::Rejoin(std::int64_t player) {
    Lock lock(mutex_);
    std::optional<int> seat = SeatOf(player);
    if (!seat || stage_ == Stage::Over) return std::nullopt;
    absent_[*seat] = false;
    awaySinceResume_[*seat] = false;
    ++goneGeneration_[*seat];  // the window's task finds nothing to do
    if (stage_ == Stage::Playing) {
        // The rally the player walked out of is played again, by the same
        // server; the other phone hears it as a let, the rejoined one starts
        // from the state below.
        RefereeAnswer replay = referee_->Replay();
        // Against the computer player the one phone reports both sides, so it counts as the
        // serving phone whoever serves. If the other phone is to serve and no rally is replayed, a
        // running clock is left alone.
        const bool ownServe = robot_ || referee_->NextServer() == seats_[*seat].id;
        if (replay.decided() || (clockRunning_ && ownServe)) {
            // The serving phone's next start positions start the clock again.
            StopClock();
            clockRally_ = 0;
        }
        for (const Json& envelope : replay.toBoth) Send(Other(*seat), envelope);
    } else {
        resumeToss_[*seat] = true;
    }
    engine::log::Info("match " + id_ + ": player " + seats_[*seat].id + " is back");
    Changed();
    return RejoinStateOf(*seat);
}

Json OnlineMatch::RejoinStateOf(int seat) const {
    // Seat 0 is the referee's Home side and seat 1 its Away side, the same mapping LostBy uses.
    // Before the choice there is no referee and no score to fill in.
    const auto card = [this](int s) {
        RejoinCard card{seats_[s].id, seats_[s].name, seats_[s].picture};
        if (referee_) {
            const rules::Side side = s == 0 ? rules::Side::Home : rules::Side::Away;
            card.games = referee_->Score().Games(side);
            card.points = referee_->Score().Points(side);
        }
        return card;
    };
    RejoinState state;
    state.gamesToPlay = choice_.games;
    state.stake = choice_.stake;
    state.player = card(seat);
    state.opponent = card(Other(seat));
    state.atToss = stage_ != Stage::Playing;
    state.computerPlayer = robot_;
    // Chosen makes the referee before the stage turns to Playing, so having a referee does not yet
    // mean play has begun.
    if (referee_ && !state.atToss) state.nextServer = referee_->NextServer();
    return RejoinEnvelope(state);
}

// The first call for a seat marks it ready, and the one that completes the pair sends the toss.
// Later calls answer a player who came back through Rejoin; the flag is cleared on reading, so
// each return is answered once.
void OnlineMatch::Ready(std::int64_t player) {
    Lock lock(mutex_);
    std::optional<int> seat = SeatOf(player);
    if (!seat || (stage_ != Stage::Toss && stage_ != Stage::Choice)) return;
    const bool resume = resumeToss_[*seat];
    resumeToss_[*seat] = false;
    if (!ready_[*seat]) {
        ready_[*seat] = true;
        if (ready_[Other(*seat)]) SendToss();
        Changed();
        return;
    }
    // A toss that has begun, sent again to the player who came back to it.
    if (!resume || !ready_[Other(*seat)]) return;
    if (stage_ == Stage::Toss)
        Send(*seat,
             MakeEnvelope("TSR", {{"flag", "1"}, {"ID", seats_[0].id}, {"rUserId", seats_[1].id}}));
    else
        Send(*seat, tossed_);
}

// Answers true just for the request that completes the pair: seat 0 asks and gets false, then seat
// 1 asks, rematched_ turns true and that call answers true. Later requests are refused, so a
// caller acts on true once.
bool OnlineMatch::AskRematch(std::int64_t sender) {
    Lock lock(mutex_);
    std::optional<int> seat = SeatOf(sender);
    if (!seat) return false;
    if (robot_) {
        Send(*seat, MakeEnvelope("REMATCHC"));  // the computer player plays one match
        return false;
    }
    // Finish sets finished_, while CallOff, Abandon and Relinquish do not, so a match they end
    // offers no rematch.
    if (!finished_ || rematched_ || rematchDeclined_[*seat] || rematchAsked_[*seat]) {
        Refused(sender, "REMATCH", "no result to play again from");
        return false;
    }
    if (rematchDeclined_[Other(*seat)]) {
        Send(*seat, MakeEnvelope("REMATCHC"));
        return false;
    }
    rematchAsked_[*seat] = true;
    Send(Other(*seat), MakeEnvelope("REMATCHR"));
    rematched_ = rematchAsked_[Other(*seat)];
    Changed();
    return rematched_;
}

// Works once per seat. The other player hears of it now only if they have asked and no rematch is
// agreed; if they ask later, AskRematch tells them.
void OnlineMatch::Decline(int seat) {
    if (rematchDeclined_[seat]) return;
    rematchDeclined_[seat] = true;
    if (!rematched_ && rematchAsked_[Other(seat)]) Send(Other(seat), MakeEnvelope("REMATCHC"));
}

// Ends the match with no winner. Coins move only when it was in play and the save succeeded.
void OnlineMatch::Abandon() {
    Lock lock(mutex_);
    const bool running = stage_ == Stage::Playing;
    stage_ = Stage::Over;
    ++clockGeneration_;
    refunded_ = running;
    if (!Changed() || !running) return;  // saved before the stakes move
    GiveStakesBack();
    engine::log::Info("match " + id_ + " ended undecided: the server stops, stakes given back");
}

// Unlike Abandon, this neither saves, refunds nor tells the phones. Setting Over makes late
// messages and timer tasks stop at their stage checks.
void OnlineMatch::Relinquish() {
    Lock lock(mutex_);
    relinquished_ = true;
    stage_ = Stage::Over;
    ++clockGeneration_;  // a running shot clock's task finds nothing to do
    engine::log::Warning("match " + id_ + " is no longer refereed by this instance");
}

// Each refund is booked on its own, so a failure for one player is logged and the other's is still
// tried.
void OnlineMatch::GiveStakesBack() {
    for (const MatchSeat& seat : seats_) {
        if (seat.robot()) continue;
        BankOutcome outcome = ports_.bank.Apply(
            {seat.account, choice_.stake, 0, LedgerReason::Refund, "refund:" + id_});
        if (!outcome.done())
            engine::log::Error("match " + id_ + ": the stake of player " + seat.id +
                               " could not be given back");
    }
}

// Does nothing if the player came back, even if they have left again since, because the generation
// differs by then. Otherwise a running match is normally lost by the absent seat, and one at the
// toss is called off.
void OnlineMatch::RejoinWindowEnded(int seat, std::uint64_t generation) {
    Lock lock(mutex_);
    if (stage_ == Stage::Over || !absent_[seat] || generation != goneGeneration_[seat]) return;
    if (stage_ == Stage::Playing && BothAwaySinceResume()) {
        // Neither came back to a match carried on from a stopped instance: no
        // one left first, so nobody loses; the stakes go back.
        stage_ = Stage::Over;
        StopClock();
        refunded_ = stakesHeld_;
        if (Changed() && refunded_) GiveStakesBack();  // saved before the stakes move
        engine::log::Info("match " + id_ +
                          " ended undecided: neither player came back after the take-over");
    } else if (stage_ == Stage::Playing) {
        LostBy(seat, false);
    } else {
        CallOff(seat);
    }
    Decline(seat);
    Changed();
}

// Tells only the player who remains; Chosen sends the one who cannot pay its own envelope first.
// No coins move here, so a match whose stakes are held must end another way.
void OnlineMatch::CallOff(int gone) {
    stage_ = Stage::Over;
    StopClock();
    resultAnswered_ = {true, true};  // no result screen to leave
    Send(Other(gone), MakeEnvelope("NWCR", {{"ID", seats_[gone].id}, {"flag", "0"}}));
    engine::log::Info("match " + id_ + " called off before it started (" + seats_[gone].id +
                      " is gone)");
}

// The pot is both stakes; against the computer player the house pays its half.
std::optional<Balances> OnlineMatch::PayPot() {
    // With a stake of 50 the winner is booked 100. Finish must have set winner_ before this runs.
    // An empty answer means the computer player won or the booking failed, and then no new balance
    // is sent.
    const MatchSeat& winner = seats_[winner_];
    if (winner.robot()) return std::nullopt;
    BankOutcome outcome =
        ports_.bank.Apply({winner.account, 2 * choice_.stake, 0, LedgerReason::Win, "win:" + id_});
    if (outcome.done()) return outcome.balances;
    engine::log::Error("match " + id_ + ": the pot could not be paid to player " + winner.id);
    return std::nullopt;
}

// The player who stays wins whatever the score: if the loser led 1-0 in games, the outcome has
// winnerGames 0 and loserGames 1. leaving marks a deliberate exit, whose result envelope Finish
// alters; a player whose window ran out gets the plain one.
void OnlineMatch::LostBy(int loser, bool leaving) {
    const int winner = Other(loser);
    const rules::MatchScore& score = referee_->Score();
    const auto side = [](int seat) { return seat == 0 ? rules::Side::Home : rules::Side::Away; };
    MatchOutcome outcome{
        seats_[winner].id,         seats_[loser].id,         choice_.stake,
        score.Games(side(winner)), score.Games(side(loser)), score.Points(side(winner)),
        score.Points(side(loser)), pointsWon_[winner],       pointsWon_[loser]};
    Finish(outcome, MatchEndReason::Left, leaving ? std::optional<int>(loser) : std::nullopt);
}

// Ends a match that has a winner, in a fixed order: stage and clock, save, pot, results, and last
// the winner's new balance.
void OnlineMatch::Finish(const MatchOutcome& outcome, MatchEndReason reason,
                         std::optional<int> leaver) {
    stage_ = Stage::Over;
    finished_ = true;
    StopClock();
    // outcome.winner must be the id of one of the two seats, since the lookup is read without a
    // test for empty.
    const int winner = *SeatOfId(outcome.winner);
    winner_ = winner;
    // Saved before the pot moves: a save refused means another instance may
    // referee the match now, and it pays.
    std::optional<Balances> paid = Changed() ? PayPot() : std::nullopt;
    for (int seat = 0; seat < 2; ++seat) {
        const MatchSeat& me = seats_[seat];
        const MatchSeat& other = seats_[Other(seat)];
        std::optional<Json> result =
            MatchResultEnvelope(outcome, me.id, {me.name, me.picture, ""},
                                {other.name, other.picture, ""}, false, reason);
        // One seat's envelope may be missing without keeping the other seat from its result.
        if (!result) continue;
        // The leaver sees no result screen, but must hear that the match is over.
        if (leaver == seat) (*result)["data"]["dpf"] = false;
        Send(seat, std::move(*result));
    }
    if (paid) Send(winner, MakeEnvelope("update_coins", {{"coins", paid->coins}}));
    engine::log::Info("match " + id_ + " ended: " + outcome.winner + " beat " + outcome.loser +
                      " " + std::to_string(outcome.winnerGames) + "-" +
                      std::to_string(outcome.loserGames) +
                      (reason == MatchEndReason::Left ? " (the loser left)" : ""));
}

}  // namespace server
