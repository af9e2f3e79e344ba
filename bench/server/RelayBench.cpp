// tt-relay-bench: tt-server against the official Node socket.io server doing the
// same job (decrypt "req", answer "res"; "ping" to "pong"), both driven by the
// same load generator with N concurrent clients on loopback. Prints messages per
// second and p50/p99 latency for both side by side.
//
//   tt-relay-bench [--clients 2000] [--seconds 10] [--warmup 2] [--threads 6]
//                  [--server-threads 6] [--rate 5] [--window 1] [--only tt|node]
//
// The goal: tt-server answers at least 3x the Node server's messages per second,
// with p99 under 2 ms at 2,000 clients.

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchSetup.h"
#include "LoadGenerator.h"
#include "ServerProcess.h"

namespace {

struct Options {
    int clients = 2000;
    int seconds = 10;
    int warmup = 2;
    int threads = 6;
    int serverThreads = 6;
    double rate = 5;
    int window = 1;
    std::string only;
};

struct Report {
    std::string name;
    bool ran = false;
    std::string error;
    bench::PhaseResult closedLoop;  // the throughput
    bench::PhaseResult openLoop;    // the latency at a set load
};

Report Measure(const std::string& name, const std::string& program,
               const std::vector<std::string>& args, const Options& o, const std::string& key,
               const std::string& iv) {
    Report report;
    report.name = name;
    bench::ServerProcess server(program, args);
    int port = server.WaitForPort(std::chrono::seconds(20));
    if (port == 0) {
        report.error = "did not start (" + program + ")";
        return report;
    }
    bench::LoadOptions load;
    load.port = port;
    load.clients = o.clients;
    load.threads = o.threads;
    load.key = key;
    load.iv = iv;
    bench::LoadGenerator generator(load);
    std::string error;
    std::fprintf(stderr, "%s: connecting %d clients on port %d\n", name.c_str(), o.clients, port);
    if (!generator.ConnectAll(std::chrono::seconds(60), error)) {
        report.error = error;
        return report;
    }
    std::fprintf(stderr, "%s: closed loop, window %d, %d s\n", name.c_str(), o.window, o.seconds);
    report.closedLoop = generator.RunClosedLoop(std::chrono::seconds(o.warmup),
                                                std::chrono::seconds(o.seconds), o.window);
    std::fprintf(stderr, "%s: open loop, %.1f msg/s per client, %d s\n", name.c_str(), o.rate,
                 o.seconds);
    report.openLoop = generator.RunOpenLoop(std::chrono::seconds(o.warmup),
                                            std::chrono::seconds(o.seconds), o.rate);
    generator.CloseAll();
    server.Stop();
    report.ran = true;
    return report;
}

void Print(const std::vector<Report>& reports, const Options& o) {
    std::printf("\nrelay benchmark: %d clients on loopback, load generator on %d threads\n",
                o.clients, o.threads);
    std::printf("%-10s | %14s %9s %9s %7s | %14s %9s %9s %7s\n", "server", "max msg/s", "p50 ms",
                "p99 ms", "wrong", "open-loop msg/s", "p50 ms", "p99 ms", "wrong");
    for (const auto& r : reports) {
        if (!r.ran) {
            std::printf("%-10s | %s\n", r.name.c_str(), r.error.c_str());
            continue;
        }
        std::printf("%-10s | %14.0f %9.3f %9.3f %7llu | %14.0f %9.3f %9.3f %7llu\n", r.name.c_str(),
                    r.closedLoop.perSecond, r.closedLoop.latency.p50Ms, r.closedLoop.latency.p99Ms,
                    static_cast<unsigned long long>(r.closedLoop.wrong), r.openLoop.perSecond,
                    r.openLoop.latency.p50Ms, r.openLoop.latency.p99Ms,
                    static_cast<unsigned long long>(r.openLoop.wrong));
    }
    if (reports.size() == 2 && reports[0].ran && reports[1].ran &&
        reports[1].closedLoop.perSecond > 0) {
        double ratio = reports[0].closedLoop.perSecond / reports[1].closedLoop.perSecond;
        bool fast = ratio >= 3.0;
        bool quick = reports[0].openLoop.latency.p99Ms < 2.0;
        std::printf(
            "\ntt-server / node: %.2fx messages per second (goal >= 3x: %s); tt-server p99 at %.0f "
            "msg/s: "
            "%.3f ms (goal < 2 ms: %s)\n",
            ratio, fast ? "met" : "NOT met", reports[0].openLoop.perSecond,
            reports[0].openLoop.latency.p99Ms, quick ? "met" : "NOT met");
    }
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    bench::BenchArgs args;
    // The load needs a thread to run on and a rate to send at.
    if (!args.Parse(argc, argv,
                    {"--clients", "--seconds", "--warmup", "--threads", "--server-threads",
                     "--rate", "--window", "--only"}) ||
        !args.Number("--clients", o.clients) || !args.Number("--seconds", o.seconds) ||
        !args.Number("--warmup", o.warmup) || !args.Number("--threads", o.threads) ||
        !args.Number("--server-threads", o.serverThreads) || !args.Number("--rate", o.rate) ||
        !args.Number("--window", o.window) || o.threads < 1 || !(o.rate > 0) || o.window < 1) {
        std::fprintf(
            stderr,
            "usage: tt-relay-bench [--clients N] [--seconds S] [--warmup S] [--threads N]\n"
            "       [--server-threads N] [--rate R] [--window W] [--only tt|node]\n");
        return 2;
    }
    args.Text("--only", o.only);

    bench::RaiseDescriptorLimit();
    std::string key, iv;
    if (!bench::ReadKeys("tt-relay-bench", key, iv)) return 1;
    auto data = bench::DataFolder("tt-relay-bench");
    std::vector<Report> reports;
    if (o.only.empty() || o.only == "tt") {
        reports.push_back(
            Measure("tt-server", TT_SERVER_PROGRAM,
                    {"--plain", "--port", "0", "--threads", std::to_string(o.serverThreads),
                     "--data_dir", data.string(), "--aes_key", key, "--aes_iv", iv,
                     "--max_connections", std::to_string(o.clients + 100)},
                    o, key, iv));
    }
    if (o.only.empty() || o.only == "node") {
        reports.push_back(
            Measure("node", "node", {TT_NODE_RELAY, "--key", key, "--iv", iv}, o, key, iv));
    }
    std::filesystem::remove_all(data);
    Print(reports, o);
    return 0;
}
