// tt-signin-bench: how fast tt-server signs players in. It starts tt-server as a
// child on loopback (plain WebSocket, a fresh database), signs up N guests once
// ("GuestSignup", keeping each one's id and secret), then opens N fresh
// connections and signs each guest in again with "RLR" and its secret, a few
// clients at a time per load thread. Prints the sign-ins per second of that
// second phase and the time from "RLR" sent to "user_data" received
// (p50/p99/max): a secret check in the database, the profile, the session's
// binding and the login's pushes.
//
//   tt-signin-bench [--clients 2000] [--threads 8] [--server-threads 4]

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
#include <utility>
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
using bench::BenchPhone;
using engine::Json;

struct Options {
    int clients = 2000;
    int threads = 8;
    int serverThreads = 4;
};

struct Guest {
    std::string id;
    std::string secret;
};

// Runs work(t) on each of `threads` threads; false when any of them failed.
template <class Work>
bool Spread(int threads, Work&& work) {
    std::atomic<bool> ok{true};
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&, t] {
            if (!work(t)) ok = false;
        });
    for (auto& thread : pool) thread.join();
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    bench::BenchArgs args;
    if (!args.Parse(argc, argv, {"--clients", "--threads", "--server-threads"}) ||
        !args.Number("--clients", o.clients) || !args.Number("--threads", o.threads) ||
        !args.Number("--server-threads", o.serverThreads)) {
        std::fprintf(stderr,
                     "usage: tt-signin-bench [--clients N] [--threads N] [--server-threads N]\n");
        return 2;
    }
    o.threads = std::clamp(o.threads, 1, std::max(1, o.clients));

    bench::RaiseDescriptorLimit();
    std::string key, iv;
    if (!bench::ReadKeys("tt-signin-bench", key, iv)) return 1;
    auto data = bench::DataFolder("tt-signin-bench");
    bench::ServerProcess server(
        TT_SERVER_PROGRAM,
        {"--plain", "--port", "0", "--threads", std::to_string(o.serverThreads), "--data_dir",
         data.string(), "--aes_key", key, "--aes_iv", iv, "--max_connections",
         std::to_string(o.clients + 100), "--ping_interval_ms", "600000"});
    int port = server.WaitForPort(std::chrono::seconds(20));
    if (port == 0) {
        std::fprintf(stderr, "tt-signin-bench: tt-server did not start\n");
        std::filesystem::remove_all(data);
        return 1;
    }
    // A run that hangs (a lost answer) is ended rather than waited on.
    bench::Watchdog watchdog(std::chrono::seconds(120),
                             "tt-signin-bench: no progress for 120 s, giving up");

    protocol::EnvelopeCodec codec(key, iv);
    std::vector<Guest> guests(static_cast<size_t>(o.clients));
    std::fprintf(stderr, "signing up %d guests on port %d\n", o.clients, port);
    bool signedUp = Spread(o.threads, [&](int t) {
        net::io_context io;
        for (int i = t; i < o.clients; i += o.threads) {
            BenchPhone client(io, codec);
            std::optional<Json> profile = bench::SignUpGuest(client, port, i);
            if (!profile) return false;
            guests[static_cast<size_t>(i)] = {profile->value("id", ""),
                                              profile->value("secret", "")};
            client.Close();
        }
        return true;
    });

    // Every guest on a fresh connection, all open at once, then the sign-ins.
    std::vector<double> latencies(static_cast<size_t>(o.clients));
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    Clock::time_point started{}, ended{};
    bool signedIn =
        signedUp && Spread(o.threads, [&](int t) {
            net::io_context io;
            std::vector<std::pair<int, std::unique_ptr<BenchPhone>>> mine;
            bool connected = true;
            for (int i = t; connected && i < o.clients; i += o.threads) {
                auto client = std::make_unique<BenchPhone>(io, codec);
                connected = client->Connect(port);
                mine.emplace_back(i, std::move(client));
            }
            if (++ready == o.threads) {
                started = Clock::now();
                go = true;
            }
            while (!go) std::this_thread::yield();
            if (!connected) return false;
            for (auto& [i, client] : mine) {
                const Guest& g = guests[static_cast<size_t>(i)];
                auto sent = Clock::now();
                if (!client->Send("RLR", {{"UserId", g.id},
                                          {"det", "android"},
                                          {"tableId", false},
                                          {"speed", 1.0f},
                                          {"secret", g.secret}}))
                    return false;
                std::optional<Json> answer = client->Await("user_data");
                if (!answer || bench::DataText(*answer, "id") != g.id) return false;
                latencies[static_cast<size_t>(i)] =
                    std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
            }
            return true;
        });
    ended = Clock::now();
    watchdog.Disarm();
    server.Stop();
    std::filesystem::remove_all(data);
    if (!signedIn) {
        std::fprintf(stderr, "tt-signin-bench: a sign-up or sign-in failed\n");
        return 1;
    }
    double seconds = std::chrono::duration<double>(ended - started).count();
    std::printf(
        "\nsign-in benchmark: %d guests, %d load threads, tt-server on %d threads\n"
        "RLR with the secret: %.0f sign-ins/s; RLR -> user_data %s\n",
        o.clients, o.threads, o.serverThreads, o.clients / seconds,
        bench::Describe(bench::Summarize(std::move(latencies))).c_str());
    return 0;
}
