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

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ServerProcess.h"
#include "engine/Json.h"
#include "protocol/ClientProtocol.h"
#include "protocol/Envelope.h"

namespace {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace net = boost::asio;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;
using engine::Json;

struct Options {
    int clients = 2000;
    int threads = 8;
    int serverThreads = 4;
};

bool ReadKeys(std::string& key, std::string& iv) {
    std::ifstream in(TT_DEV_SETTINGS);
    std::stringstream text;
    text << in.rdbuf();
    auto settings = Json::parse(text.str(), nullptr, false);
    if (!settings.is_object()) return false;
    key = settings.value("aes_key", "");
    iv = settings.value("aes_iv", "");
    return key.size() == 32 && iv.size() == 16;
}

// One blocking socket.io client. Its reads have no time limit of their own:
// the watchdog in main ends a run that stops making progress.
class Client {
  public:
    Client(net::io_context& io, const protocol::EnvelopeCodec& codec) : ws_(io), codec_(codec) {}

    bool Connect(int port) {
        beast::error_code ec;
        tcp::endpoint at(net::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port));
        ws_.next_layer().connect(at, ec);
        if (ec) return false;
        ws_.next_layer().set_option(tcp::no_delay(true), ec);
        ws_.handshake("127.0.0.1:" + std::to_string(port), "/socket.io/?EIO=4&transport=websocket",
                      ec);
        if (ec) return false;
        ws_.text(true);
        protocol_.Begin(protocol::Clock::now());
        while (!protocol_.joined()) {
            protocol::ProtocolOutput out;
            if (!Read(out) || out.close) return false;
        }
        return true;
    }

    bool Send(const Json& envelope) {
        std::optional<Json> sealed = codec_.Seal(envelope);
        protocol::ProtocolOutput out;
        return sealed && protocol_.Emit("req", *sealed, out) && Flush(out);
    }

    // The data of the next envelope with `code`; nullopt on a close or an "ERROR".
    std::optional<Json> Await(std::string_view code) {
        for (;;) {
            protocol::ProtocolOutput out;
            if (!Read(out) || out.close) return std::nullopt;
            for (const auto& event : out.events) {
                if (event.name != "res") continue;
                std::optional<Json> envelope = codec_.Open(event.argument);
                if (!envelope) return std::nullopt;
                std::string got = envelope->value("en", "");
                if (got == code) return (*envelope)["data"];
                if (got == "ERROR") return std::nullopt;
            }
        }
    }

    void Close() {
        beast::error_code ec;
        ws_.close(websocket::close_code::normal, ec);
    }

  private:
    // One frame through the protocol; what it answers (pongs) is sent at once.
    bool Read(protocol::ProtocolOutput& out) {
        beast::error_code ec;
        buffer_.clear();
        ws_.read(buffer_, ec);
        if (ec) return false;
        protocol_.OnFrame(beast::buffers_to_string(buffer_.data()), protocol::Clock::now(), out);
        return Flush(out);
    }
    bool Flush(protocol::ProtocolOutput& out) {
        for (const auto& frame : out.frames) {
            beast::error_code ec;
            ws_.write(net::buffer(frame), ec);
            if (ec) return false;
        }
        out.frames.clear();
        return true;
    }

    websocket::stream<tcp::socket> ws_;
    const protocol::EnvelopeCodec& codec_;
    protocol::ClientProtocol protocol_;
    beast::flat_buffer buffer_;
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

double Percentile(std::vector<double> sorted, double p) {
    if (sorted.empty()) return 0;
    size_t at = static_cast<size_t>(p * static_cast<double>(sorted.size() - 1) + 0.5);
    return sorted[std::min(at, sorted.size() - 1)];
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    std::map<std::string, std::string> args;
    for (int i = 1; i + 1 < argc; i += 2) args[argv[i]] = argv[i + 1];
    if (argc % 2 == 0) {
        std::fprintf(stderr,
                     "usage: tt-signin-bench [--clients N] [--threads N] [--server-threads N]\n");
        return 2;
    }
    auto number = [&](const char* name, int& out) {
        if (auto it = args.find(name); it != args.end()) out = std::stoi(it->second);
    };
    number("--clients", o.clients);
    number("--threads", o.threads);
    number("--server-threads", o.serverThreads);
    o.threads = std::clamp(o.threads, 1, std::max(1, o.clients));

    // Each client and each server connection needs a descriptor.
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
    std::string key, iv;
    if (!ReadKeys(key, iv)) {
        std::fprintf(stderr, "tt-signin-bench: cannot read the key and IV from %s\n",
                     TT_DEV_SETTINGS);
        return 1;
    }
    auto data =
        std::filesystem::temp_directory_path() / ("tt-signin-bench-" + std::to_string(::getpid()));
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
    std::atomic<bool> finished{false};
    std::thread watchdog([&] {
        auto end = Clock::now() + std::chrono::seconds(120);
        while (!finished && Clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!finished) {
            std::fprintf(stderr, "tt-signin-bench: no progress for 120 s, giving up\n");
            std::_Exit(1);
        }
    });

    protocol::EnvelopeCodec codec(key, iv);
    std::vector<Guest> guests(static_cast<size_t>(o.clients));
    std::fprintf(stderr, "signing up %d guests on port %d\n", o.clients, port);
    bool signedUp = Spread(o.threads, [&](int t) {
        net::io_context io;
        for (int i = t; i < o.clients; i += o.threads) {
            Client client(io, codec);
            if (!client.Connect(port) || !client.Send(protocol::MakeEnvelope(
                                             "GuestSignup", {{"ult", "guest"},
                                                             {"det", "android"},
                                                             {"sno", "bench-" + std::to_string(i)},
                                                             {"dids", ""},
                                                             {"os", ""},
                                                             {"ver", 1.0f},
                                                             {"speed", 1.0f},
                                                             {"dc", ""}})))
                return false;
            std::optional<Json> profile = client.Await("user_data");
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
            std::vector<std::pair<int, std::unique_ptr<Client>>> mine;
            bool connected = true;
            for (int i = t; connected && i < o.clients; i += o.threads) {
                auto client = std::make_unique<Client>(io, codec);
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
                if (!client->Send(protocol::MakeEnvelope("RLR", {{"UserId", g.id},
                                                                 {"det", "android"},
                                                                 {"tableId", false},
                                                                 {"speed", 1.0f},
                                                                 {"secret", g.secret}})))
                    return false;
                std::optional<Json> profile = client->Await("user_data");
                if (!profile || profile->value("id", "") != g.id) return false;
                latencies[static_cast<size_t>(i)] =
                    std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
            }
            return true;
        });
    ended = Clock::now();
    finished = true;
    watchdog.join();
    server.Stop();
    std::filesystem::remove_all(data);
    if (!signedIn) {
        std::fprintf(stderr, "tt-signin-bench: a sign-up or sign-in failed\n");
        return 1;
    }
    double seconds = std::chrono::duration<double>(ended - started).count();
    std::sort(latencies.begin(), latencies.end());
    std::printf(
        "\nsign-in benchmark: %d guests, %d load threads, tt-server on %d threads\n"
        "RLR with the secret: %.0f sign-ins/s; RLR -> user_data p50 %.3f ms, p99 %.3f ms, "
        "max %.3f ms\n",
        o.clients, o.threads, o.serverThreads, o.clients / seconds, Percentile(latencies, 0.5),
        Percentile(latencies, 0.99), latencies.back());
    return 0;
}
