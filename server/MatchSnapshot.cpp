/*
 * Turns an online match into a JSON snapshot and builds a match that can go on from one. Field
 * readers share one text for the reason of failure: the first refusal fills it and later reads
 * give nothing, so a caller reads field after field and checks once. Resuming reads the identity
 * first, creates the match, reads the rest under its lock, compares the fields with each other,
 * and only then restarts what was under way. While a match runs, its state is handed to the save
 * port only when it differs from the last one handed over.
 */
#include "server/MatchSnapshot.h"

#include <limits>
#include <optional>
#include <utility>

#include "engine/Log.h"
#include "protocol/Envelope.h"
#include "server/Bank.h"
#include "server/OnlineMatch.h"

namespace server {

using Json = engine::Json;

namespace {

// A whole number that fits int64 (a float would have lost digits on its way).
std::optional<std::int64_t> WholeOf(const Json& value) {
    // The integer test also accepts unsigned numbers, so 9223372036854775808 gets past it and
    // would turn negative in the conversion; the next check stops it. A float such as 1.0 is
    // refused here.
    if (!value.is_number_integer()) return std::nullopt;
    if (value.is_number_unsigned() &&
        value.get<std::uint64_t>() >
            static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return std::nullopt;
    return value.get<std::int64_t>();
}

std::string OutOfRange(std::int64_t number, std::int64_t least, std::int64_t most) {
    return std::to_string(number) + " is out of range (" + std::to_string(least) + " to " +
           std::to_string(most) + ")";
}

}  // namespace

// Readers made for nested objects are given the same reason text, so a refusal in one of them
// stops the outer reader too. A value that is not an object is refused here, before a key is
// looked up in it.
SavedFields::SavedFields(const Json& object, std::string path, std::string& why)
    : object_(object), path_(std::move(path)), why_(why) {
    if (!object_.is_object()) Refuse("", "not an object");
}

// With path "seats.0" and key "id" this gives "seats.0.id". An empty key names the object itself.
std::string SavedFields::PathOf(std::string_view key) const {
    if (path_.empty()) return std::string(key);
    if (key.empty()) return path_;
    return path_ + "." + std::string(key);
}

// Keeps the first reason only, since later ones may just follow from it. The result is false in
// every case, so a reader can return the call directly.
bool SavedFields::Refuse(std::string_view key, std::string_view what) {
    if (why_.empty()) {
        const std::string where = PathOf(key);
        why_ = (where.empty() ? "the snapshot" : where) + ": " + std::string(what);
    }
    return false;
}

// Null comes back for a missing key and also after an earlier refusal. A key whose value is JSON
// null is present and is returned.
const Json* SavedFields::Field(std::string_view key) {
    if (!ok()) return nullptr;
    auto it = object_.find(key);
    if (it == object_.end()) {
        Refuse(key, "missing");
        return nullptr;
    }
    return &*it;
}

// With orNull a JSON null gives a null pointer without a refusal, so the caller must look at ok()
// to tell it from a failure.
const Json* SavedFields::Object(std::string_view key, bool orNull) {
    const Json* value = Field(key);
    if (!value || (orNull && value->is_null())) return nullptr;
    if (!value->is_object()) {
        Refuse(key, orNull ? "not an object or null" : "not an object");
        return nullptr;
    }
    return value;
}

// Both bounds are inclusive, and out is written only on success; a refused field leaves the
// caller's default in place.
bool SavedFields::Whole(std::string_view key, std::int64_t least, std::int64_t most,
                        std::int64_t& out) {
    const Json* value = Field(key);
    if (!value) return false;
    std::optional<std::int64_t> number = WholeOf(*value);
    if (!number) return Refuse(key, "not a whole number");
    if (*number < least || *number > most) return Refuse(key, OutOfRange(*number, least, most));
    out = *number;
    return true;
}

bool SavedFields::Whole(std::string_view key, int least, int most, int& out) {
    std::int64_t number = 0;
    if (!Whole(key, std::int64_t{least}, std::int64_t{most}, number)) return false;
    // The bounds were ints, so a number that passed them fits.
    out = static_cast<int>(number);
    return true;
}

bool SavedFields::Text(std::string_view key, std::string& out) {
    const Json* value = Field(key);
    if (!value) return false;
    if (!value->is_string()) return Refuse(key, "not a text");
    out = value->get<std::string>();
    return true;
}

bool SavedFields::Flag(std::string_view key, bool& out) {
    const Json* value = Field(key);
    if (!value) return false;
    if (!value->is_boolean()) return Refuse(key, "not true or false");
    out = value->get<bool>();
    return true;
}

bool SavedFields::Pair(std::string_view key, int least, int most, std::array<int, 2>& out) {
    const Json* value = Field(key);
    if (!value) return false;
    if (!value->is_array() || value->size() != 2) return Refuse(key, "not a pair");
    // Filled aside so that a bad second number does not leave out half written: [3, -1] with least
    // 0 is refused and out keeps both old values.
    std::array<int, 2> pair{};
    for (size_t i = 0; i < 2; ++i) {
        std::optional<std::int64_t> number = WholeOf((*value)[i]);
        if (!number) return Refuse(key, "not a pair of whole numbers");
        if (*number < least || *number > most) return Refuse(key, OutOfRange(*number, least, most));
        pair[i] = static_cast<int>(*number);
    }
    out = pair;
    return true;
}

bool SavedFields::Flags(std::string_view key, std::array<bool, 2>& out) {
    const Json* value = Field(key);
    if (!value) return false;
    // The size is tested before the elements are touched, so a shorter array is refused and not
    // indexed.
    if (!value->is_array() || value->size() != 2 || !(*value)[0].is_boolean() ||
        !(*value)[1].is_boolean())
        return Refuse(key, "not a pair of true or false");
    out = {(*value)[0].get<bool>(), (*value)[1].get<bool>()};
    return true;
}

}  // namespace server

// OnlineMatch's snapshot and its resume (the form is in OnlineMatch.h).
namespace server {
namespace {

using protocol::MakeEnvelope;

// Resume refuses any other number, so a change of the saved form that makes old snapshots
// unreadable needs a new one.
constexpr int kSnapshotVersion = 1;

// Used for writing and for reading. The words stand in saved snapshots, so renaming one makes the
// matches saved with it unreadable.
constexpr std::array<std::pair<OnlineMatch::Stage, std::string_view>, 4> kStageWords = {{
    {OnlineMatch::Stage::Toss, "toss"},
    {OnlineMatch::Stage::Choice, "choice"},
    {OnlineMatch::Stage::Playing, "playing"},
    {OnlineMatch::Stage::Over, "over"},
}};

std::string_view WordOf(OnlineMatch::Stage stage) {
    for (const auto& [known, word] : kStageWords)
        if (known == stage) return word;
    return "";
}

// An unknown word, or the empty text left by a failed read, gives nullopt.
std::optional<OnlineMatch::Stage> StageOf(std::string_view word) {
    for (const auto& [stage, known] : kStageWords)
        if (known == word) return stage;
    return std::nullopt;
}

Json PairOf(const std::array<bool, 2>& pair) {
    return Json::array({pair[0], pair[1]});
}

// Nothing here says outright whether the seat is the computer player's; that has to follow from
// these fields after a resume.
Json SeatJson(const MatchSeat& seat) {
    return {{"account", seat.account},
            {"id", seat.id},
            {"name", seat.name},
            {"picture", seat.picture},
            {"pac", seat.pac}};
}

// [table >= 1, bat >= 1, colour text], as every phone reads it.
bool IsCustomisation(const Json& pac) {
    // [2, 1, "red"] passes, while [0, 1, "red"] and [2, 1.5, "red"] do not. The array and its size
    // are tested before its elements.
    const auto choice = [](const Json& value) {
        std::optional<std::int64_t> number = WholeOf(value);
        return number && *number >= 1;
    };
    return pac.is_array() && pac.size() == 3 && choice(pac[0]) && choice(pac[1]) &&
           pac[2].is_string();
}

void ReadSeat(SavedFields& top, int index, MatchSeat& seat, std::string& why) {
    const Json* seats = top.Field("seats");
    if (!seats) return;
    if (!seats->is_array() || seats->size() != 2) {
        top.Refuse("seats", "not two seats");
        return;
    }
    // The seat's number goes into the path, so a fault in the second seat reads "seats.1.pac:
    // ...".
    SavedFields fields((*seats)[index], top.PathOf("seats") + "." + std::to_string(index), why);
    fields.Whole("account", std::int64_t{0}, std::numeric_limits<std::int64_t>::max(),
                 seat.account);
    fields.Text("id", seat.id);
    fields.Text("name", seat.name);
    fields.Text("picture", seat.picture);
    if (const Json* pac = fields.Field("pac")) {
        if (IsCustomisation(*pac))
            seat.pac = *pac;
        else
            fields.Refuse("pac", "not [table, bat, colour]");
    }
    // The referee's terms and its winner name the players by id, so an empty one could not be
    // matched to a seat.
    if (fields.ok() && seat.id.empty()) fields.Refuse("id", "empty");
}

}  // namespace

Json OnlineMatch::Snapshot() const {
    std::lock_guard lock(mutex_);
    return State();
}

// Takes no lock: the caller holds the match's own. A new field has to be added here and in Resume;
// one that is left out here does not survive a change of referee, and its changes do not cause a
// save.
Json OnlineMatch::State() const {
    return {{"v", kSnapshotVersion},
            {"id", id_},
            {"seats", Json::array({SeatJson(seats_[0]), SeatJson(seats_[1])})},
            {"choice", {{"games", choice_.games}, {"stake", choice_.stake}}},
            {"stage", WordOf(stage_)},
            {"tossWinner", tossWinner_},
            {"tossed", tossed_},
            {"chosen", chosen_},
            {"stakesHeld", stakesHeld_},
            {"referee", referee_ ? referee_->Save() : Json(nullptr)},
            {"pointsWon", Json::array({pointsWon_[0], pointsWon_[1]})},
            {"winner", winner_},
            {"refunded", refunded_},
            {"finished", finished_},
            {"rematchAsked", PairOf(rematchAsked_)},
            {"rematchDeclined", PairOf(rematchDeclined_)},
            {"rematched", rematched_},
            {"resultAnswered", PairOf(resultAnswered_)},
            {"ready", PairOf(ready_)}};
}

// Tells whether the match may act on its present state: false once relinquished or when the save
// did not hold, true when there is no save port. An unchanged state is not saved again and gets
// the previous answer, so a failed save keeps answering false until something changes.
bool OnlineMatch::Changed() {
    if (relinquished_) return false;
    if (!ports_.saved) return true;
    Json now = State();
    if (now == lastSaved_) return lastSaveHeld_;
    lastSaved_ = std::move(now);
    lastSaveHeld_ = ports_.saved(id_, lastSaved_);
    return lastSaveHeld_;
}

// Returns null with the reason in why when a field is missing, malformed or at odds with the
// others. Work that reaches players or money starts only after every check has passed.
std::shared_ptr<OnlineMatch> OnlineMatch::Resume(MatchPorts ports, const Json& snapshot,
                                                 std::string& why) {
    why.clear();
    SavedFields top(snapshot, "", why);
    if (const Json* v = top.Field("v"))
        if (!v->is_number_integer() || *v != kSnapshotVersion)
            top.Refuse("v", "not a version this server reads (" + engine::json::Print(*v) + ")");
    std::string id;
    top.Text("id", id);
    if (top.ok() && id.empty()) top.Refuse("id", "empty");
    std::array<MatchSeat, 2> seats;
    for (int index = 0; index < 2; ++index) ReadSeat(top, index, seats[index], why);
    MatchChoice choice;
    if (const Json* c = top.Object("choice")) {
        SavedFields fields(*c, top.PathOf("choice"), why);
        fields.Whole("games", 1, 5, choice.games);
        fields.Whole("stake", std::int64_t{0}, kMostAmount, choice.stake);
        // The range above lets 2 and 4 through, so the games on offer are tested one by one.
        if (fields.ok() && choice.games != 1 && choice.games != 3 && choice.games != 5)
            fields.Refuse("games", "not 1, 3 or 5");
    }
    std::string stageWord;
    top.Text("stage", stageWord);
    std::optional<Stage> stage = StageOf(stageWord);
    if (top.ok() && !stage) top.Refuse("stage", "unknown: \"" + stageWord + "\"");
    // Compared only when all the fields above were read; after a failed read both ids could be
    // empty and look like duplicates.
    if (top.ok()) {
        if (seats[0].id == seats[1].id)
            top.Refuse("seats", "both seats have the id " + seats[0].id);
        if (seats[0].robot() && seats[1].robot()) top.Refuse("seats", "no seat is a player's");
        if (!seats[0].robot() && seats[0].account == seats[1].account)
            top.Refuse("seats", "both seats are the account " + std::to_string(seats[0].account));
    }
    if (!top.ok()) return nullptr;

    auto match = std::make_shared<OnlineMatch>(std::move(ports), id, std::move(seats[0]),
                                               std::move(seats[1]), choice);
    // Held to the end because the members called below expect it, and because work started by
    // CarryOn could come in from another thread before this returns. Declared after the match, the
    // lock is released before a refused match is destroyed.
    std::lock_guard lock(match->mutex_);
    OnlineMatch& m = *match;
    m.stage_ = *stage;
    top.Whole("tossWinner", -1, 1, m.tossWinner_);
    if (const Json* tossed = top.Field("tossed")) m.tossed_ = *tossed;
    top.Text("chosen", m.chosen_);
    top.Flag("stakesHeld", m.stakesHeld_);
    if (const Json* saved = top.Object("referee", true)) {
        std::string refereeWhy;
        m.referee_ = MatchReferee::Load(*saved, refereeWhy);
        // The reason text is shared with top, so writing to it directly stops the reads below as a
        // refusal would.
        if (!m.referee_) why = refereeWhy;
    }
    top.Pair("pointsWon", 0, kMostSavedCount, m.pointsWon_);
    top.Whole("winner", -1, 1, m.winner_);
    top.Flag("refunded", m.refunded_);
    top.Flag("finished", m.finished_);
    top.Flags("rematchAsked", m.rematchAsked_);
    top.Flags("rematchDeclined", m.rematchDeclined_);
    top.Flag("rematched", m.rematched_);
    top.Flags("resultAnswered", m.resultAnswered_);
    top.Flags("ready", m.ready_);
    // Contradiction uses the toss winner and the winner as seat indexes, so it may run only once
    // both are known to lie within -1 to 1.
    if (top.ok())
        if (std::string fault = m.Contradiction(); !fault.empty()) top.Refuse("", fault);
    if (!top.ok()) return nullptr;

    // Remembered as loaded, before CarryOn, so that the Changed call after it saves only if
    // carrying on altered something.
    m.lastSaved_ = m.State();
    m.CarryOn();
    m.Changed();
    engine::log::Info("match " + m.id_ + " resumed at its " + std::string(WordOf(m.stage_)) +
                      " stage");
    return match;
}

// Gives the first conflict between fields that are each valid alone, or an empty text. The order
// matters: later checks lean on what earlier ones have settled.
std::string OnlineMatch::Contradiction() const {
    const bool tossed = tossWinner_ >= 0;
    if (tossed) {
        const Json face =
            tossed_.is_object() && tossed_.contains("data") && tossed_["data"].is_object()
                ? tossed_["data"].value("face", Json())
                : Json();
        if (face != "head" && face != "tail") return "tossed: not the answer of a toss";
        // The answer is rebuilt from the winner and the face and must be equal as a whole, so a
        // saved answer naming the other player is refused.
        if (tossed_ != TossAnswer(tossWinner_, face.get<std::string>()))
            return "tossed: not the answer of this toss";
    } else if (!tossed_.is_null()) {
        return "tossed: set before the toss was called";
    }
    if (chosen_ != "" && chosen_ != "service" && chosen_ != "pass")
        return "chosen: neither \"service\" nor \"pass\"";
    if (referee_) {
        const MatchTerms& terms = referee_->Terms();
        if (terms.firstPlayer != seats_[0].id || terms.secondPlayer != seats_[1].id ||
            terms.computerPlayer != robot_ || terms.gamesToPlay != choice_.games ||
            terms.stake != choice_.stake)
            return "referee: its terms are not the match's";
        if (!chosen_.empty()) {
            // If seat 0 won the toss and chose "pass", seat 1 serves first, and the referee's
            // terms must name seat 1's id.
            const int firstServer = chosen_ == "service" ? tossWinner_ : Other(tossWinner_);
            if (!tossed || terms.firstServer != seats_[firstServer].id)
                return "referee: its first server is not the one chosen";
        }
        // The match keeps its own copy of the points, which must equal the referee's; without a
        // referee both must be 0.
        const std::array<int, 2>& total = referee_->TotalPoints();
        if (pointsWon_ != total) return "pointsWon: not the referee's";
    } else if (pointsWon_ != std::array<int, 2>{}) {
        return "pointsWon: points before the match began";
    }
    const auto robotSeat = [this](int seat) { return seats_[seat].robot(); };
    if ((robotSeat(0) && !ready_[0]) || (robotSeat(1) && !ready_[1]))
        return "ready: the computer player is always ready";
    if ((stage_ == Stage::Choice || stage_ == Stage::Playing) && !(ready_[0] && ready_[1]))
        return "ready: a toss went on before both were ready";

    switch (stage_) {
        case Stage::Toss:
            if (tossed || !chosen_.empty() || referee_ || stakesHeld_)
                return "stage: a match at its toss has no toss, choice or stakes yet";
            break;
        // Choice and referee come as a pair: both absent while the player is still choosing, both
        // present when the choice was saved and the stakes were not yet held. One without the
        // other is refused.
        case Stage::Choice:
            // A choice is saved with its referee before its stakes are held.
            if (!tossed || referee_.has_value() == chosen_.empty() || stakesHeld_)
                return "stage: a match at its choice has a toss and no stakes yet";
            break;
        case Stage::Playing:
            if (!tossed || chosen_.empty() || !referee_ || !stakesHeld_ || referee_->Over())
                return "stage: a match in play has its toss, choice, stakes and no end";
            break;
        case Stage::Over:
            break;
    }
    if (stage_ != Stage::Over && (winner_ >= 0 || finished_ || refunded_))
        return "stage: an end in a match that is not over";
    // Settled before the next checks, which use the winner as an index once the match is finished.
    if (finished_ != (winner_ >= 0)) return "winner: set when and only when the match finished";
    if (finished_ && (!referee_ || !stakesHeld_)) return "finished: a match that never began";
    // Checked in one direction only: a finished match whose referee is not over passes, but a
    // referee that is over must agree on the winner.
    if (referee_ && referee_->Over() &&
        (!finished_ || seats_[winner_].id != referee_->Outcome()->winner))
        return "winner: not the referee's";
    if (refunded_ && (finished_ || !stakesHeld_)) return "refunded: stakes that were not held";
    // Held stakes must have gone one way, to the winner or back to the players. A match that ended
    // before they were held needs neither.
    if (stage_ == Stage::Over && stakesHeld_ && !finished_ && !refunded_)
        return "stakesHeld: a match over that neither paid the pot nor gave the stakes back";
    const bool asked = rematchAsked_[0] || rematchAsked_[1];
    if ((asked || rematched_) && (!finished_ || robot_))
        return "rematchAsked: no result to ask from";
    if (rematched_ && !(rematchAsked_[0] && rematchAsked_[1])) return "rematched: not both asked";
    return "";
}

// Picks up at the saved stage, with the lock held and the fields already checked. It may pay, send
// and start waiting times, so it must run once for each resume.
void OnlineMatch::CarryOn() {
    if (stage_ == Stage::Choice) {
        // The computer player always serves when it may choose.
        if (chosen_.empty() && seats_[tossWinner_].robot()) chosen_ = "service";
        // Covers a choice saved just before the stop as well as the one made above; a human who
        // has not chosen yet is still waited for.
        if (!chosen_.empty()) Chosen(tossWinner_, chosen_);
    }
    // The stage is read again here, as applying the choice may have changed it.
    if (stage_ == Stage::Over) {
        // The end may have been saved without the money having moved, so the payment or the refund
        // is asked for again. Both must therefore bear being repeated without moving the money
        // twice.
        if (finished_)
            if (std::optional<Balances> paid = PayPot())
                Send(winner_, MakeEnvelope("update_coins", {{"coins", paid->coins}}));
        if (refunded_) GiveStakesBack();
        // No absence is started for a match that is over.
        return;
    }
    // The players count as away until they rejoin here, so one who does not come back cannot hold
    // the match up. The computer player has no connection to lose.
    for (int seat = 0; seat < 2; ++seat) {
        if (seats_[seat].robot()) continue;
        StartAbsence(seat);
        // Set apart from an absence that began with a lost connection while the match was refereed
        // here.
        awaySinceResume_[seat] = true;
    }
}

}  // namespace server
