// tt-match-bench: online matches relayed by tt-server. It starts tt-server as a
// child on loopback (plain WebSocket, a fresh database), signs up two guests per
// match, pairs them ("PR"), runs the toss and the serve choice to "GCR", starts
// each match's shot clock with the start positions, and then replays strokes for
// both sides of every match at once: the player whose turn it is strikes ("CLR"),
// the server relays it to both phones and passes the shot clock ("TIME_STOP",
// "TIME_START"). Prints the relay latency (stroke sent to the other phone's
// "CLR" read) at p50/p99/max and the messages the phones received per second.
//
//   tt-match-bench [--matches 1000] [--threads 16] [--server-threads 4] [--seconds 10]

#include <algorithm>
#include <atomic>
#include <boost/asio/io_context.hpp>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "BenchPhone.h"
#include "BenchSetup.h"
#include "LatencyStats.h"
#include "ServerProcess.h"
#include "Watchdog.h"
#include "engine/Json.h"

namespace {

namespace net = boost::asio;
using Clock = std::chrono::steady_clock;
using engine::Json;

struct Options {
    int matches = 1000;
    int threads = 16;
    int serverThreads = 4;
    int seconds = 10;
};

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
bool Begin(Match& m) {
    Phone& a = *m.phones[0];
    Phone& b = *m.phones[1];
    const Json choice = {{"speed", 3}, {"type", "1"}, {"coins", "100"}};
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

}  // namespace

int main(int argc, char** argv) {
    Options o;
    bench::BenchArgs args;
    if (!args.Parse(argc, argv, {"--matches", "--threads", "--server-threads", "--seconds"}) ||
        !args.Number("--matches", o.matches) || !args.Number("--threads", o.threads) ||
        !args.Number("--server-threads", o.serverThreads) || !args.Number("--seconds", o.seconds)) {
        std::fprintf(stderr,
                     "usage: tt-match-bench [--matches N] [--threads N] [--server-threads N] "
                     "[--seconds N]\n");
        return 2;
    }
    o.threads = std::clamp(o.threads, 1, std::max(1, o.matches));

    bench::RaiseDescriptorLimit();
    std::string key, iv;
    if (!bench::ReadKeys("tt-match-bench", key, iv)) return 1;
    auto data = bench::DataFolder("tt-match-bench");
    // No computer player, no shot clock running out during the run.
    bench::ServerProcess server(TT_SERVER_PROGRAM, {"--plain",
                                                    "--port",
                                                    "0",
                                                    "--threads",
                                                    std::to_string(o.serverThreads),
                                                    "--data_dir",
                                                    data.string(),
                                                    "--aes_key",
                                                    key,
                                                    "--aes_iv",
                                                    iv,
                                                    "--max_connections",
                                                    std::to_string(2 * o.matches + 100),
                                                    "--ping_interval_ms",
                                                    "600000",
                                                    "--robot_wait_seconds",
                                                    "3600",
                                                    "--shot_clock_seconds",
                                                    "600",
                                                    "--bet_list",
                                                    "100"});
    int port = server.WaitForPort(std::chrono::seconds(20));
    if (port == 0) {
        std::fprintf(stderr, "tt-match-bench: tt-server did not start\n");
        std::filesystem::remove_all(data);
        return 1;
    }
    bench::Watchdog watchdog(std::chrono::seconds(120 + o.seconds),
                             "tt-match-bench: no end in sight, giving up");

    protocol::EnvelopeCodec codec(key, iv);
    net::io_context io;
    std::vector<Match> matches(static_cast<size_t>(o.matches));
    std::fprintf(stderr, "starting %d matches on port %d\n", o.matches, port);
    bool begun = true;
    for (int i = 0; begun && i < o.matches; ++i) {
        Match& m = matches[static_cast<size_t>(i)];
        for (int p = 0; p < 2; ++p) {
            m.phones[p] = std::make_unique<Phone>(io, codec);
            begun = begun && SignUp(*m.phones[p], port, 2 * i + p);
        }
        begun = begun && Begin(m);
    }

    // Every match at once: each load thread strikes in its matches in turn.
    std::vector<std::vector<double>> latencies(static_cast<size_t>(o.threads));
    std::atomic<bool> failed{!begun};
    auto until = Clock::now() + std::chrono::seconds(o.seconds);
    std::uint64_t receivedBefore = 0;
    for (const Match& m : matches)
        for (const auto& phone : m.phones) receivedBefore += phone ? phone->received() : 0;
    auto started = Clock::now();
    std::vector<std::thread> pool;
    for (int t = 0; begun && t < o.threads; ++t)
        pool.emplace_back([&, t] {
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
    for (auto& thread : pool) thread.join();
    auto ended = Clock::now();
    std::uint64_t received = 0;
    for (const Match& m : matches)
        for (const auto& phone : m.phones) received += phone ? phone->received() : 0;
    watchdog.Disarm();
    for (Match& m : matches)
        for (auto& phone : m.phones)
            if (phone) phone->Close();
    server.Stop();
    std::filesystem::remove_all(data);
    if (failed) {
        std::fprintf(stderr, "tt-match-bench: a match could not start or a stroke was lost\n");
        return 1;
    }
    std::vector<double> all;
    for (auto& part : latencies) all.insert(all.end(), part.begin(), part.end());
    bench::LatencyStats stats = bench::Summarize(std::move(all));
    double seconds = std::chrono::duration<double>(ended - started).count();
    std::printf(
        "\nmatch benchmark: %d concurrent matches (%d phones), %d load threads, tt-server on %d "
        "threads\n"
        "strokes relayed: %zu (%.0f/s); stroke -> other phone's CLR %s; messages received by the "
        "phones: %.0f/s\n",
        o.matches, 2 * o.matches, o.threads, o.serverThreads, stats.samples,
        static_cast<double>(stats.samples) / seconds, bench::Describe(stats).c_str(),
        static_cast<double>(received - receivedBefore) / seconds);
    return 0;
}
