// tt-relay-bench: tt-server against the official Node socket.io server doing the
// same job (decrypt "req", answer "res"; "ping" to "pong"), both driven by the
// same load generator on loopback. One run prints, side by side:
//   - equal CPU: tt-server on one thread against Node, each pinned to the same
//     single core (Node runs its JavaScript on one thread);
//   - tt-server on all its threads (the server cores) against that same Node;
//   - each server's latency in an open loop at one offered rate for both,
//     below both servers' capacity;
//   - tt-server with 10,000 clients in an open loop, and its resident memory
//     per connection.
// The generator runs on cores of its own, disjoint from the server's, and its
// CPU is printed for every phase: a phase where one of its threads was nearly
// always busy is marked, since its figures say more about the generator.
//
//   tt-relay-bench [--clients 2000] [--seconds 10] [--warmup 2] [--threads 2]
//                  [--threads-all 6] [--server-cores 0-3] [--generator-cores 6-13]
//                  [--server-threads N]
//                  [--rate R] [--window 1] [--big-clients 10000] [--big-rate 5]
//                  [--only tt|node] [--tt-server PROGRAM]
//
// The goals: tt-server on one core answers at least 3.5x the messages Node
// answers on one core; p99 under 2 ms at 10,000 clients open loop; under 10 KB
// of resident memory per connection.

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "BenchSetup.h"
#include "CpuMeter.h"
#include "LoadGenerator.h"
#include "ServerProcess.h"

namespace {

struct Options {
    int clients = 2000;
    int seconds = 10;
    int warmup = 2;
    int threads = 2;     // generator threads against one server core
    int threadsAll = 6;  // ... and against all the server cores
    std::vector<int> serverCores;
    std::vector<int> generatorCores;
    int serverThreads = 0;  // 0: one per server core
    double rate = 0;        // per client, open loop; 0: chosen from Node's capacity
    int window = 1;
    int bigClients = 10000;
    double bigRate = 5;
    std::string only;
    std::string ttServer = TT_SERVER_PROGRAM;  // another build's, to compare with
};

struct Run {
    std::string name;   // "node", "tt-server x1", ...
    std::string cores;  // the cores it was pinned to
    int clients = 0;
    int generatorThreads = 0;
    bool ran = false;
    std::string error;
    std::optional<bench::PhaseResult> closedLoop;  // the throughput
    std::optional<bench::PhaseResult> openLoop;    // the latency at a set load
    long rssBefore = 0;                            // bytes, before the clients connected
    long rssConnected = 0;                         // ... and once all had joined
};

// What a server run does besides starting the process.
struct Plan {
    int generatorThreads = 1;
    bool closedLoop = true;
    double openRate = 0;  // per client; 0: no open loop
    // The open loop offers half of what the closed loop answered (the rate then
    // used for every server), when no rate is given.
    bool openAtHalfCapacity = false;
};

struct Server {
    std::string program;
    std::vector<std::string> args;
};

Run Measure(const std::string& name, const Server& what, const std::vector<int>& cores, int clients,
            const Options& o, const std::string& key, const std::string& iv, const Plan& plan) {
    Run run;
    run.name = name;
    run.cores = bench::DescribeCores(cores);
    run.clients = clients;
    run.generatorThreads = plan.generatorThreads;
    bench::ServerProcess server(what.program, what.args, {}, cores);
    int port = server.WaitForPort(std::chrono::seconds(20));
    if (port == 0) {
        run.error = "did not start (" + what.program + ")";
        return run;
    }
    // A moment for the start-up to settle before the memory is read.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    run.rssBefore = bench::ResidentBytes(server.Pid());
    bench::LoadOptions load;
    load.port = port;
    load.clients = clients;
    load.threads = plan.generatorThreads;
    load.key = key;
    load.iv = iv;
    load.cores = o.generatorCores;
    load.serverPid = server.Pid();
    bench::LoadGenerator generator(load);
    std::string error;
    std::fprintf(stderr, "%s: connecting %d clients on port %d\n", name.c_str(), clients, port);
    if (!generator.ConnectAll(std::chrono::seconds(120), error)) {
        run.error = error;
        return run;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    run.rssConnected = bench::ResidentBytes(server.Pid());
    if (plan.closedLoop) {
        std::fprintf(stderr, "%s: closed loop, window %d, %d s\n", name.c_str(), o.window,
                     o.seconds);
        run.closedLoop = generator.RunClosedLoop(std::chrono::seconds(o.warmup),
                                                 std::chrono::seconds(o.seconds), o.window);
    }
    double rate = plan.openRate;
    if (rate == 0 && plan.openAtHalfCapacity && run.closedLoop)
        rate = run.closedLoop->perSecond / 2 / clients;
    if (rate > 0) {
        std::fprintf(stderr, "%s: open loop, %.2f msg/s per client, %d s\n", name.c_str(), rate,
                     o.seconds);
        run.openLoop = generator.RunOpenLoop(std::chrono::seconds(o.warmup),
                                             std::chrono::seconds(o.seconds), rate);
    }
    generator.CloseAll();
    server.Stop();
    run.ran = true;
    return run;
}

const char* Mark(const bench::PhaseResult& phase) {
    return phase.GeneratorSaturated() ? " SATURATED" : "";
}

void PrintPhase(const char* kind, const Run& run, const bench::PhaseResult& p) {
    std::printf("  %-11s %-13s cores %-6s %6d clients, generator on %d threads", kind,
                run.name.c_str(), run.cores.c_str(), run.clients, run.generatorThreads);
    if (p.offeredPerSecond > 0) std::printf(", offered %8.0f msg/s", p.offeredPerSecond);
    std::printf(
        "\n              answered %9.0f msg/s, %s, wrong %llu\n"
        "              CPU in cores: server %.2f, generator %.2f (busiest thread %.0f%%%s), "
        "whole machine %.1f\n",
        p.perSecond, bench::Describe(p.latency).c_str(), static_cast<unsigned long long>(p.wrong),
        p.serverCores, p.generatorCores, p.generatorBusiest * 100, Mark(p), p.machineBusyCores);
}

const Run* Find(const std::vector<Run>& runs, const std::string& name) {
    for (const Run& r : runs)
        if (r.name == name && r.ran) return &r;
    return nullptr;
}

// Messages answered per second of the server's own CPU time: on a shared
// machine a pinned server may get less than its core, and this figure does not
// depend on how much it got.
double PerCpuSecond(const bench::PhaseResult& p) {
    return p.serverCores > 0 ? p.perSecond / p.serverCores : 0;
}

void Compare(const char* what, const Run* tt, const Run* node, double goal) {
    if (!tt || !node || !tt->closedLoop || !node->closedLoop || node->closedLoop->perSecond <= 0 ||
        PerCpuSecond(*node->closedLoop) <= 0)
        return;
    const auto& t = *tt->closedLoop;
    const auto& n = *node->closedLoop;
    double ratio = t.perSecond / n.perSecond;
    double perCpu = PerCpuSecond(t) / PerCpuSecond(n);
    std::printf(
        "  %s: tt-server %.0f msg/s on cores %s, Node %.0f msg/s on core %s: %.2fx;\n"
        "      per second of the server's CPU: tt-server %.0f, Node %.0f: %.2fx",
        what, t.perSecond, tt->cores.c_str(), n.perSecond, node->cores.c_str(), ratio,
        PerCpuSecond(t), PerCpuSecond(n), perCpu);
    if (goal > 0) std::printf(" (goal >= %.1fx: %s)", goal, perCpu >= goal ? "met" : "NOT met");
    bool trusted = !t.GeneratorSaturated() && !n.GeneratorSaturated();
    std::printf("%s\n", trusted ? "" : " - generator saturated, not to be trusted");
}

void Print(const std::vector<Run>& runs, const Options& o) {
    std::printf(
        "\nrelay benchmark: each client sends \"req\" (an encrypted envelope the server decrypts "
        "and answers with an encrypted \"res\") and, one message in five, \"ping\" (answered "
        "\"pong\"), over socket.io on loopback.\n"
        "closed loop: each client keeps %d message(s) in flight for %d s after %d s of warm-up; "
        "open loop: each client sends on a fixed schedule, latency counted from the scheduled "
        "send time.\n"
        "load generator: %d threads (one server core) or %d (all server cores) on cores %s; "
        "servers on cores %s; %u cores on the machine.\ntt-server: %s\n\n",
        o.window, o.seconds, o.warmup, o.threads, o.threadsAll,
        bench::DescribeCores(o.generatorCores).c_str(), bench::DescribeCores(o.serverCores).c_str(),
        std::thread::hardware_concurrency(), o.ttServer.c_str());
    for (const Run& r : runs) {
        if (!r.ran) {
            std::printf("  %-13s failed: %s\n", r.name.c_str(), r.error.c_str());
            continue;
        }
        if (r.closedLoop) PrintPhase("closed loop", r, *r.closedLoop);
        if (r.openLoop) PrintPhase("open loop", r, *r.openLoop);
    }
    std::printf("\n");
    const Run* node = Find(runs, "node");
    const Run* one = Find(runs, "tt-server x1");
    const Run* all = nullptr;
    for (const Run& r : runs)
        if (r.ran && r.name.rfind("tt-server x", 0) == 0 && &r != one && r.closedLoop) all = &r;
    Compare("equal CPU (one core each)", one, node, 3.5);
    Compare("tt-server on all its threads", all, node, 0);
    for (const Run& r : runs) {
        if (!r.ran || !r.openLoop || r.clients < 10000) continue;
        const auto& p = *r.openLoop;
        std::printf(
            "  %d clients open loop at %.0f msg/s offered: p99 %.3f ms (goal < 2 ms: %s)%s\n",
            r.clients, p.offeredPerSecond, p.latency.p99Ms,
            p.latency.p99Ms < 2.0 ? "met" : "NOT met",
            p.GeneratorSaturated() ? " - generator saturated, not to be trusted" : "");
        double perConnection =
            static_cast<double>(r.rssConnected - r.rssBefore) / r.clients / 1024.0;
        std::printf(
            "  resident memory: %.1f MiB before, %.1f MiB with %d clients joined: %.2f KB per "
            "connection (goal < 10 KB: %s)\n",
            r.rssBefore / 1048576.0, r.rssConnected / 1048576.0, r.clients, perConnection,
            perConnection < 10 ? "met" : "NOT met");
    }
}

std::optional<std::vector<int>> CoresArgument(const bench::BenchArgs& args, const char* name,
                                              const char* fallback) {
    std::string text = fallback;
    args.Text(name, text);
    std::vector<int> cores = bench::ParseCores(text);
    if (cores.empty()) return std::nullopt;
    return cores;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    bench::BenchArgs args;
    bool parsed =
        args.Parse(argc, argv,
                   {"--clients", "--seconds", "--warmup", "--threads", "--threads-all",
                    "--server-cores", "--generator-cores", "--server-threads", "--rate", "--window",
                    "--big-clients", "--big-rate", "--only", "--tt-server"}) &&
        args.Number("--clients", o.clients) && args.Number("--seconds", o.seconds) &&
        args.Number("--warmup", o.warmup) && args.Number("--threads", o.threads) &&
        args.Number("--threads-all", o.threadsAll) &&
        args.Number("--server-threads", o.serverThreads) && args.Number("--rate", o.rate) &&
        args.Number("--window", o.window) && args.Number("--big-clients", o.bigClients) &&
        args.Number("--big-rate", o.bigRate);
    auto serverCores = CoresArgument(args, "--server-cores", "0-3");
    auto generatorCores = CoresArgument(args, "--generator-cores", "6-13");
    args.Text("--only", o.only);
    args.Text("--tt-server", o.ttServer);
    bool disjoint = serverCores && generatorCores;
    if (disjoint)
        for (int c : *serverCores)
            for (int g : *generatorCores) disjoint = disjoint && c != g;
    // The load needs a thread to run on and a rate to send at; the server and the
    // generator never share a core.
    if (!parsed || !disjoint || o.threads < 1 || o.threadsAll < 1 || o.rate < 0 || o.window < 1 ||
        o.clients < 1 || o.bigClients < 0 || !(o.bigRate > 0) || o.serverThreads < 0) {
        std::fprintf(
            stderr,
            "usage: tt-relay-bench [--clients N] [--seconds S] [--warmup S] [--threads N]\n"
            "       [--threads-all N] [--server-cores LIST] [--generator-cores LIST]\n"
            "       [--server-threads N]"
            " [--rate R] [--window W] [--big-clients N] [--big-rate R] [--only tt|node]\n"
            "       [--tt-server PROGRAM]\n"
            "  LIST is like 0-3,8; the two lists must not share a core.\n");
        return 2;
    }
    o.serverCores = *serverCores;
    o.generatorCores = *generatorCores;
    if (o.serverThreads == 0) o.serverThreads = static_cast<int>(o.serverCores.size());

    bench::RaiseDescriptorLimit();
    std::string key, iv;
    if (!bench::ReadKeys("tt-relay-bench", key, iv)) return 1;
    auto data = bench::DataFolder("tt-relay-bench");
    auto ttServer = [&](int threads, int clients) {
        return Server{o.ttServer,
                      {"--plain", "--port", "0", "--threads", std::to_string(threads), "--data_dir",
                       data.string(), "--aes_key", key, "--aes_iv", iv, "--max_connections",
                       std::to_string(clients + 100)}};
    };
    std::vector<int> oneCore = {o.serverCores.front()};
    std::vector<Run> runs;
    double rate = o.rate;
    if (o.only.empty() || o.only == "node") {
        // Node first: the open loop's rate, the same for every server, is half
        // of what Node answered at most, so that it is below both capacities.
        Server node{"node", {TT_NODE_RELAY, "--key", key, "--iv", iv}};
        runs.push_back(
            Measure("node", node, oneCore, o.clients, o, key, iv, {o.threads, true, rate, true}));
        if (runs.back().openLoop) rate = runs.back().openLoop->offeredPerSecond / o.clients;
    }
    if (rate == 0) rate = 5;
    if (o.only.empty() || o.only == "tt") {
        runs.push_back(Measure("tt-server x1", ttServer(1, o.clients), oneCore, o.clients, o, key,
                               iv, {o.threads, true, rate}));
        runs.push_back(Measure("tt-server x" + std::to_string(o.serverThreads),
                               ttServer(o.serverThreads, o.clients), o.serverCores, o.clients, o,
                               key, iv, {o.threadsAll, true, rate}));
        if (o.bigClients > 0)
            runs.push_back(Measure("tt-server x" + std::to_string(o.serverThreads),
                                   ttServer(o.serverThreads, o.bigClients), o.serverCores,
                                   o.bigClients, o, key, iv, {o.threadsAll, false, o.bigRate}));
    }
    std::filesystem::remove_all(data);
    Print(runs, o);
    return 0;
}
