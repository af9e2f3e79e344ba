#pragma once
// Online matches through the in-process server: guests on real connections,
// the matches' timers driven by hand (nothing waits on real time), and the
// bank's ledger read back.

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "SignInLine.h"
#include "server/MatchTimers.h"
#include "server/SqlStatement.h"

namespace testing_support {

// The matches' clock, moved by the test. Tasks run on the test's thread.
class ManualTimers : public server::MatchTimers {
  public:
    void After(std::chrono::milliseconds delay, Task task) override {
        std::lock_guard lock(mutex_);
        tasks_.push_back({now_ + delay, std::move(task)});
        added_.notify_all();
    }
    // Runs every task due by now + `by`, earliest first (those they add too).
    void Advance(std::chrono::milliseconds by) {
        std::unique_lock lock(mutex_);
        const auto until = now_ + by;
        for (;;) {
            auto due = std::min_element(tasks_.begin(), tasks_.end(),
                                        [](const auto& a, const auto& b) { return a.due < b.due; });
            if (due == tasks_.end() || due->due > until) break;
            now_ = std::max(now_, due->due);
            Task task = std::move(due->task);
            tasks_.erase(due);
            ++scheduledBefore_;
            lock.unlock();
            task();
            lock.lock();
        }
        now_ = until;
    }
    // Waits (bounded) until `count` tasks were ever scheduled: work the server
    // does on its own threads after an answer was sent.
    bool WaitScheduled(size_t count) {
        std::unique_lock lock(mutex_);
        return added_.wait_for(lock, std::chrono::seconds(5), [&] { return Scheduled() >= count; });
    }
    size_t Scheduled() const { return scheduledBefore_ + tasks_.size(); }
    size_t Pending() {
        std::lock_guard lock(mutex_);
        return tasks_.size();
    }

  private:
    struct Entry {
        std::chrono::milliseconds due;
        Task task;
    };
    std::mutex mutex_;
    std::condition_variable added_;
    std::chrono::milliseconds now_{0};
    std::vector<Entry> tasks_;
    size_t scheduledBefore_ = 0;
};

inline constexpr int kRobotWait = 10, kShotClock = 10, kRejoinWindow = 30;
inline const std::string kAdminToken = "admin-token-for-match-tests-0123";

// The match tests' settings, `extra` over them.
inline Json MatchSettings(const Json& extra = Json::object()) {
    Json settings = {{"bet_list", "100,500,5000"},
                     {"starting_coins", 1000},
                     {"robot_wait_seconds", kRobotWait},
                     {"shot_clock_seconds", kShotClock},
                     {"rejoin_window_seconds", kRejoinWindow},
                     {"admin_token", kAdminToken}};
    for (auto it = extra.begin(); it != extra.end(); ++it) settings[it.key()] = it.value();
    return settings;
}

// The server with hand-driven match timers; `extra` settings over the match
// tests' own. Its "database" picks the engine (OnEachEngine::ServerOn); the
// ledger is read back through the server's own storage on either.
struct MatchTable {
    std::shared_ptr<ManualTimers> timers = std::make_shared<ManualTimers>();
    TestServer server;
    explicit MatchTable(const Json& extra = Json::object())
        : server(MatchSettings(extra),
                 [this](server::GameServer& s) { s.matches().UseTimers(timers); }) {}
    void Advance(int seconds) { timers->Advance(std::chrono::seconds(seconds)); }

    // The ledger rows of a player with `reason`, as (coins, request key).
    std::vector<std::pair<std::int64_t, std::string>> Rows(const std::string& player,
                                                           const std::string& reason) {
        return server.server->storage().With([&](server::SqlConnection* db) {
            std::vector<std::pair<std::int64_t, std::string>> rows;
            server::SqlStatement s(db,
                                   "SELECT coins, COALESCE(request_key, '') FROM ledger "
                                   "WHERE account_id = $1 AND reason = $2 ORDER BY id");
            s.Bind(1, std::stoll(player)).Bind(2, reason);
            while (s.Step()) rows.emplace_back(s.Int(0), s.Text(1));
            return rows;
        });
    }
};

// A signed-in guest and everything it was sent.
struct Player {
    TestServer& server;
    std::unique_ptr<Line> line;
    Guest guest;
    std::vector<Json> got;  // every envelope read, in order

    Player(MatchTable& table, const std::string& device)
        : server(table.server), line(std::make_unique<Line>(table.server)) {
        guest = SignUp(*line, device);
    }
    const std::string& id() const { return guest.id; }
    void Send(const std::string& code, const Json& data = Json::object()) {
        line->Send(MakeEnvelope(code, data));
    }
    std::optional<Json> Read() {
        if (!line) return std::nullopt;
        auto event = line->client.NextEvent();
        while (event && event->name != "res") event = line->client.NextEvent();
        if (!event) return std::nullopt;
        std::optional<Json> envelope = line->codec.Open(event->argument);
        if (envelope) got.push_back(*envelope);
        return envelope;
    }
    // The phone's connection ends (the server sees it go a moment later).
    void Drop() { line.reset(); }
    // A new connection signs in with the player's secret ("RLR"); what it was
    // sent up to the answer of a request sent after it, as in Drain.
    std::vector<std::string> SignInAgain() {
        // The old connection, if any, ends only after the sign-in.
        std::unique_ptr<Line> old = std::exchange(line, std::make_unique<Line>(server));
        got.clear();
        Send("RLR", RelogEnvelope(id(), guest.secret)["data"]);
        return Drain();
    }
    // The last envelope with `code` read so far (null when none).
    Json Last(const std::string& code) const {
        for (auto it = got.rbegin(); it != got.rend(); ++it)
            if (it->value("en", "") == code) return *it;
        return Json();
    }
    // The next envelope with `code`; the ones before it are only kept in `got`.
    Json Await(const std::string& code) {
        for (int i = 0; i < 200; ++i) {
            std::optional<Json> envelope = Read();
            if (!envelope) break;
            if ((*envelope)["en"] == code) return *envelope;
        }
        ADD_FAILURE() << id() << " never got \"" << code << "\"";
        return Json();
    }
    // The codes of the envelopes from now until `code` (included), leaving out
    // what every session gets unasked.
    std::vector<std::string> CodesUntil(const std::string& code) {
        std::vector<std::string> codes;
        for (int i = 0; i < 200; ++i) {
            std::optional<Json> envelope = Read();
            if (!envelope) break;
            std::string en = envelope->value("en", "");
            if (en == "config" || en == "BCTR") continue;
            codes.push_back(en);
            if (en == code) return codes;
        }
        ADD_FAILURE() << id() << " never got \"" << code << "\"";
        return codes;
    }
    // Everything the server sent this session before it answers a request sent
    // now: the codes up to "BETLISTR".
    std::vector<std::string> Drain() {
        Send("BETLIST");
        std::vector<std::string> codes = CodesUntil("BETLISTR");
        if (!codes.empty() && codes.back() == "BETLISTR") codes.pop_back();
        return codes;
    }
    Json Play(const std::string& games = "1", const std::string& coins = "100") {
        Send("PR", {{"speed", 3}, {"type", games}, {"coins", coins}});
        return Await("PRR");
    }
};

// Strokes and reports as a phone writes them.
inline Json StartPositions(const std::string& uid, const std::string& oid) {
    return {{"up", "(0.0, 1.0, -8.0)"},
            {"op", "(0.0, 1.0, 8.0)"},
            {"UID", uid},
            {"OID", oid},
            {"is_robot", false}};
}
inline Json StrokeData(const std::string& uid, const std::string& oid, bool serve = false) {
    Json stroke = {{"hit", true},
                   {"vel", "(0.1, 2.0, 9.5)"},
                   {"pos", "(0.0, 1.0, -8.0)"},
                   {"rps", "(0.0, 1.1, -7.9)"},
                   {"spd", 12.5},
                   {"drag", 0.2},
                   {"swing", false}};
    if (serve) {
        stroke["FS"] = true;
        stroke["target"] = "(0.5, 0.8, 3.0)";
        stroke["FSS"] = true;
    }
    stroke["UID"] = uid;
    stroke["OID"] = oid;
    stroke["is_robot"] = false;
    return stroke;
}
inline Json PointReport(const std::string& winner, const std::string& loser) {
    return {{"data1", {{"text", "OUT"}, {"net", false}}},
            {"UID", winner},
            {"OID", loser},
            {"is_robot", false}};
}

// Two guests paired, through the toss (the caller calls "head") to "GCR": the
// toss winner serves.
struct StartedMatch {
    Player* server = nullptr;  // serves the first rally
    Player* receiver = nullptr;
    Json created;  // the "GCR" the server got
};

inline StartedMatch StartMatch(Player& a, Player& b, const std::string& games = "1") {
    a.Play(games);
    b.Play(games);
    Json tsr = a.Await("TSR");
    b.Await("TSR");
    Player& caller = tsr["data"]["ID"] == a.id() ? a : b;
    Player& callee = &caller == &a ? b : a;
    caller.Send("TSP", {{"rUserId", callee.id()}, {"select", "head"}, {"type", games}});
    Json tossed = a.Await("TSPR");
    b.Await("TSPR");
    Player& winner = tossed["data"]["ID"] == a.id() ? a : b;
    Player& loser = &winner == &a ? b : a;
    winner.Send("FINALTABLE", {{"rUserId", loser.id()}, {"type", games}, {"select", "service"}});
    Json created = winner.Await("GCR");
    loser.Await("GCR");
    return {&winner, &loser, created};
}

// A match of one game against the computer player, up to its "GCR": the
// human calls the toss and, on winning it, passes, so the computer player
// serves first either way. Returns the computer player's id.
inline std::string StartRobotMatch(MatchTable& table, Player& human) {
    human.Play();
    table.Advance(kRobotWait);
    const std::string robot = human.Await("PD")["data"]["compInfo"]["id"];
    human.Await("TSR");
    human.Send("TSP", {{"rUserId", robot}, {"select", "tail"}, {"type", "1"}});
    if (human.Await("TSPR")["data"]["ID"] == human.id())
        human.Send("FINALTABLE", {{"rUserId", robot}, {"type", "1"}, {"select", "pass"}});
    human.Await("GCR");
    return robot;
}

// One rally of a match between two humans: the start positions, the serve, and
// the loser's phone reporting the point. Both phones' "SLRR" is returned.
inline Json PlayRally(Player& server, Player& receiver, Player& loser) {
    Player& winner = &loser == &server ? receiver : server;
    server.Send("CLR", StartPositions(server.id(), receiver.id()));
    server.Send("CLR", StrokeData(server.id(), receiver.id(), true));
    // The serve has reached the server's match before the receiver reports.
    receiver.Await("CLR");
    receiver.Await("CLR");
    loser.Send("SLR", PointReport(winner.id(), loser.id()));
    Json decided = server.Await("SLRR");
    receiver.Await("SLRR");
    return decided;
}

}  // namespace testing_support
