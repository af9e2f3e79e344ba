// tt-match-bench: online matches relayed by tt-server. It starts tt-server as a
// child on loopback (plain WebSocket, a fresh database), signs up two guests per
// match, pairs them ("PR"), runs the toss and the serve choice to "GCR", starts
// each match's shot clock with the start positions, and then replays strokes for
// both sides of every match at once: the player whose turn it is strikes ("CLR"),
// the server relays it to both phones and passes the shot clock ("TIME_STOP",
// "TIME_START"). Prints the relay latency (stroke sent to the other phone's
// "CLR" read) at p50/p99/max and the messages the phones received per second.
//
// With --instances 2 the run stands on a throw-away PostgreSQL and Redis shared
// by two tt-server children, and the two phones of every match are signed in on
// different instances: every stroke is relayed from one instance to the other
// over Redis. --compare runs the same load on one instance (SQLite), one
// instance on PostgreSQL, and two instances, and prints them side by side.
//
//   tt-match-bench [--matches 1000] [--threads 16] [--server-threads 4] [--seconds 10]
//                  [--instances 1|2] [--compare]
//
// Exit status: 0 measured, 1 the run failed, 2 a bad command line or a machine
// without the PostgreSQL or Redis the run needs.

#include <algorithm>
#include <atomic>
#include <boost/asio/io_context.hpp>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "BenchPhone.h"
#include "BenchSetup.h"
#include "LatencyStats.h"
#include "MatchTable.h"
#include "RunGuard.h"
#include "ServerFleet.h"
#include "engine/Json.h"

namespace {

namespace net = boost::asio;
using Clock = std::chrono::steady_clock;
using engine::Json;

constexpr char kProgram[] = "tt-match-bench";

struct Options {
    int matches = 1000;
    int threads = 16;
    int serverThreads = 4;
    int seconds = 10;
    int instances = 1;
    bool compare = false;
};

// Matches are paired by several threads at once, each in a queue of its own: a
// stake of its own (the server's bet list holds one per thread, 32 at most), so
// that nobody else's player ever takes one of its two.
constexpr int kFirstStake = 100;
constexpr int kMostStakes = 32;

// A phone and the id of the guest signed in on it.
struct Phone : bench::BenchPhone {
    using BenchPhone::BenchPhone;
    std::string id;
};

struct Match {
    std::unique_ptr<Phone> phones[2];
    int turn = 0;  // the phone whose player strikes next
};

Json Stroke(const std::string& uid, const std::string& oid) {
    return {{"hit", true},
            {"vel", "(0.1, 2.0, 9.5)"},
            {"pos", "(0.0, 1.0, -8.0)"},
            {"rps", "(0.0, 1.1, -7.9)"},
            {"spd", 12.5},
            {"drag", 0.2},
            {"swing", false},
            {"UID", uid},
            {"OID", oid},
            {"is_robot", false}};
}

bool SignUp(Phone& phone, int port, int n) {
    std::optional<Json> profile = bench::SignUpGuest(phone, port, n);
    if (!profile) return false;
    phone.id = profile->value("id", "");
    return !phone.id.empty();
}

// Pairs the two (one after the other, so that nobody else takes either), runs
// the toss and the choice to "GCR" and starts the shot clock.
bool Begin(Match& m, int stake) {
    Phone& a = *m.phones[0];
    Phone& b = *m.phones[1];
    const Json choice = {{"speed", 3}, {"type", "1"}, {"coins", std::to_string(stake)}};
    if (!a.Send("PR", choice) || !a.Await("PRR") || !b.Send("PR", choice) || !b.Await("PD") ||
        !a.Await("TSR") || !b.Await("TSR"))
        return false;
    if (!a.Send("TSP", {{"rUserId", b.id}, {"select", "head"}, {"type", "1"}})) return false;
    std::optional<Json> tossed = a.Await("TSPR");
    if (!tossed || !b.Await("TSPR")) return false;
    const int winner = bench::DataText(*tossed, "ID") == a.id ? 0 : 1;
    Phone& chooser = *m.phones[winner];
    if (!chooser.Send(
            "FINALTABLE",
            {{"rUserId", m.phones[1 - winner]->id}, {"type", "1"}, {"select", "service"}}) ||
        !a.Await("GCR") || !b.Await("GCR"))
        return false;
    m.turn = winner;
    Phone& server = chooser;
    Phone& receiver = *m.phones[1 - winner];
    return server.Send("CLR", {{"up", "(0.0, 1.0, -8.0)"},
                               {"op", "(0.0, 1.0, 8.0)"},
                               {"UID", server.id},
                               {"OID", receiver.id},
                               {"is_robot", false}}) &&
           a.Await("TIME_START") && b.Await("TIME_START");
}

// One stroke of the player whose turn it is; the milliseconds until the other
// phone read it (negative on a failure).
double Strike(Match& m) {
    Phone& striker = *m.phones[m.turn];
    Phone& other = *m.phones[1 - m.turn];
    auto sent = Clock::now();
    if (!striker.Send("CLR", Stroke(striker.id, other.id))) return -1;
    if (!other.Await("CLR")) return -1;
    double ms = std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
    // The echo, and the clock passed to the other: both phones see all three.
    if (!striker.Await("CLR") || !striker.Await("TIME_START") || !other.Await("TIME_START"))
        return -1;
    m.turn = 1 - m.turn;
    return ms;
}

std::uint64_t Received(const std::vector<Match>& matches) {
    std::uint64_t received = 0;
    for (const Match& m : matches)
        for (const auto& phone : m.phones) received += phone ? phone->received() : 0;
    return received;
}

// Runs `work(t)` for t in [0, count) on threads of their own and waits for all.
template <class Work>
void OnThreads(int count, Work work) {
    std::vector<std::thread> pool;
    for (int t = 0; t < count; ++t) pool.emplace_back([&work, t] { work(t); });
    for (auto& thread : pool) thread.join();
}

bench::FleetPlan Plan(const Options& o, int instances, bool postgres) {
    int stakes = std::min({o.threads, o.matches, kMostStakes});
    std::string betList;
    for (int s = 0; s < stakes; ++s) {
        if (s > 0) betList += ',';
        betList += std::to_string(kFirstStake + s);
    }
    bench::FleetPlan plan;
    plan.instances = instances;
    plan.postgres = postgres;
    // No computer player, no shot clock running out during the run.
    plan.serverArgs = {"--plain",
                       "--threads",
                       std::to_string(o.serverThreads),
                       "--max_connections",
                       std::to_string(2 * o.matches + 100),
                       "--ping_interval_ms",
                       "600000",
                       "--robot_wait_seconds",
                       "3600",
                       "--shot_clock_seconds",
                       "600",
                       "--bet_list",
                       betList};
    return plan;
}

// One run on a fleet of its own: 0 when measured, 1 when it failed, 2 when the
// machine cannot run it.
int RunOnce(const Options& o, const bench::FleetPlan& plan, const protocol::EnvelopeCodec& codec,
            bench::MatchRun& run) {
    run.instances = plan.instances;
    run.storage = bench::StorageName(plan);
    run.matches = o.matches;
    run.serverThreads = o.serverThreads;
    run.loadThreads = o.threads;
    run.acrossInstances = plan.instances > 1;

    // Runs follow each other: each has the folder to itself, and leaves it removed.
    bench::ServerFleet fleet(bench::DataFolder(kProgram));
    std::fprintf(stderr, "%s: starting %d instance%s on %s\n", kProgram, plan.instances,
                 plan.instances > 1 ? "s" : "", run.storage.c_str());
    std::string error;
    switch (fleet.Start(plan, error)) {
        case bench::ServerFleet::Outcome::Up:
            break;
        case bench::ServerFleet::Outcome::Unavailable:
            std::fprintf(stderr, "%s: cannot run on %s here: %s\n", kProgram, run.storage.c_str(),
                         error.c_str());
            return 2;
        case bench::ServerFleet::Outcome::Failed:
            std::fprintf(stderr, "%s: %s\n", kProgram, error.c_str());
            return 1;
    }
    bench::RunGuard guard(kProgram, std::chrono::seconds(180 + o.seconds));
    for (int i = 0; i < fleet.instances(); ++i)
        guard.Watch(fleet.server(i), "tt-server instance " + std::to_string(i + 1));

    // Phone p of match i is on instance (i + p) % instances: with two, the two
    // phones of a match are always on different instances, and each instance
    // has the first phone of half the matches.
    net::io_context io;
    std::vector<Match> matches(static_cast<size_t>(o.matches));
    const int pairers = std::min({o.threads, o.matches, kMostStakes});
    std::fprintf(stderr, "%s: signing up and pairing %d matches on port%s", kProgram, o.matches,
                 fleet.instances() > 1 ? "s" : "");
    for (int i = 0; i < fleet.instances(); ++i) std::fprintf(stderr, " %d", fleet.port(i));
    std::fprintf(stderr, "\n");
    std::atomic<bool> failed{false};
    auto setupStarted = Clock::now();
    OnThreads(pairers, [&](int t) {
        for (int i = t; i < o.matches && !failed; i += pairers) {
            Match& m = matches[static_cast<size_t>(i)];
            for (int p = 0; p < 2 && !failed; ++p) {
                m.phones[p] = std::make_unique<Phone>(io, codec);
                if (!SignUp(*m.phones[p], fleet.port((i + p) % fleet.instances()), 2 * i + p))
                    failed = true;
            }
            if (!failed && !Begin(m, kFirstStake + t)) failed = true;
        }
    });
    run.setupSeconds = std::chrono::duration<double>(Clock::now() - setupStarted).count();

    // Every match at once: each load thread strikes in its matches in turn.
    std::vector<std::vector<double>> latencies(static_cast<size_t>(o.threads));
    auto until = Clock::now() + std::chrono::seconds(o.seconds);
    std::uint64_t receivedBefore = Received(matches);
    auto started = Clock::now();
    if (!failed)
        OnThreads(o.threads, [&](int t) {
            auto& mine = latencies[static_cast<size_t>(t)];
            while (!failed && Clock::now() < until)
                for (int i = t; i < o.matches && !failed; i += o.threads) {
                    double ms = Strike(matches[static_cast<size_t>(i)]);
                    if (ms < 0)
                        failed = true;
                    else
                        mine.push_back(ms);
                }
        });
    auto ended = Clock::now();
    std::uint64_t received = Received(matches) - receivedBefore;
    guard.Disarm();
    // Asked before the fleet stops, which is no death of an instance.
    if (failed && guard.reason().empty() && !guard.ReportEndedChild())
        std::fprintf(stderr, "%s: a match could not start or a stroke was lost\n", kProgram);
    for (Match& m : matches)
        for (auto& phone : m.phones)
            if (phone) phone->Close();
    fleet.Stop();
    if (failed) return 1;
    std::vector<double> all;
    for (auto& part : latencies) all.insert(all.end(), part.begin(), part.end());
    run.stats = bench::Summarize(std::move(all));
    run.seconds = std::chrono::duration<double>(ended - started).count();
    run.messagesPerSecond = static_cast<double>(received) / run.seconds;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    bench::BenchArgs args;
    const bool read =
        args.Parse(argc, argv,
                   {"--matches", "--threads", "--server-threads", "--seconds", "--instances"},
                   {"--compare"}) &&
        args.Number("--matches", o.matches) && args.Number("--threads", o.threads) &&
        args.Number("--server-threads", o.serverThreads) && args.Number("--seconds", o.seconds) &&
        args.Number("--instances", o.instances);
    o.compare = args.Given("--compare");
    if (!read || o.matches < 1 || o.seconds < 1 || o.serverThreads < 1 || o.instances < 1 ||
        o.instances > 2 || (o.compare && args.Given("--instances"))) {
        std::fprintf(stderr,
                     "usage: tt-match-bench [--matches N] [--threads N] [--server-threads N] "
                     "[--seconds N] [--instances 1|2 | --compare]\n");
        return 2;
    }
    o.threads = std::clamp(o.threads, 1, o.matches);

    // Each column of a comparison: one instance on SQLite, one on PostgreSQL
    // (the database's share of the cost), two on PostgreSQL and Redis.
    std::vector<bench::FleetPlan> plans;
    if (o.compare)
        plans = {Plan(o, 1, false), Plan(o, 1, true), Plan(o, 2, true)};
    else
        plans = {Plan(o, o.instances, o.instances > 1)};
    // Said before anything starts, rather than after the first columns were measured.
    for (const auto& plan : plans) {
        if (std::string why = bench::ServerFleet::Unavailable(plan); !why.empty()) {
            std::fprintf(stderr, "%s: %d instance%s on %s cannot run on this machine: %s\n",
                         kProgram, plan.instances, plan.instances > 1 ? "s" : "",
                         bench::StorageName(plan).c_str(), why.c_str());
            return 2;
        }
    }

    bench::RaiseDescriptorLimit();
    std::string key, iv;
    if (!bench::ReadKeys(kProgram, key, iv)) return 1;
    protocol::EnvelopeCodec codec(key, iv);
    std::vector<bench::MatchRun> runs;
    for (const auto& plan : plans) {
        bench::MatchRun run;
        if (int status = RunOnce(o, plan, codec, run); status != 0) return status;
        std::printf("\n%s\n", bench::DescribeRun(run).c_str());
        std::fflush(stdout);
        runs.push_back(run);
    }
    if (runs.size() > 1) std::printf("\n%s", bench::CompareRuns(runs).c_str());
    return 0;
}
