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

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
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
    int matches = 1000;
    int threads = 16;
    int serverThreads = 4;
    int seconds = 10;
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

// One blocking socket.io client that counts the envelopes it reads. Its reads
// have no time limit of their own: the watchdog in main ends a stuck run.
class Phone {
  public:
    Phone(net::io_context& io, const protocol::EnvelopeCodec& codec) : ws_(io), codec_(codec) {}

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

    bool Send(const std::string& code, const Json& data) {
        std::optional<Json> sealed = codec_.Seal(protocol::MakeEnvelope(code, data));
        protocol::ProtocolOutput out;
        return sealed && protocol_.Emit("req", *sealed, out) && Flush(out);
    }

    // The next envelope with `code` (those before it only counted); nullopt on
    // a close or an "ERROR".
    std::optional<Json> Await(std::string_view code) {
        for (;;) {
            while (!pending_.empty()) {
                Json envelope = std::move(pending_.front());
                pending_.erase(pending_.begin());
                std::string got = envelope.value("en", "");
                if (got == code) return envelope;
                if (got == "ERROR") return std::nullopt;
            }
            protocol::ProtocolOutput out;
            if (!Read(out) || out.close) return std::nullopt;
            for (const auto& event : out.events) {
                if (event.name != "res") continue;
                std::optional<Json> envelope = codec_.Open(event.argument);
                if (!envelope) return std::nullopt;
                ++received;
                pending_.push_back(std::move(*envelope));
            }
        }
    }

    void Close() {
        beast::error_code ec;
        ws_.close(websocket::close_code::normal, ec);
    }

    std::string id;
    std::uint64_t received = 0;

  private:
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
    std::vector<Json> pending_;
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
    if (!phone.Connect(port) || !phone.Send("GuestSignup", {{"ult", "guest"},
                                                            {"det", "android"},
                                                            {"sno", "bench-" + std::to_string(n)},
                                                            {"dids", ""},
                                                            {"os", ""},
                                                            {"ver", 1.0f},
                                                            {"speed", 1.0f},
                                                            {"dc", ""}}))
        return false;
    std::optional<Json> profile = phone.Await("user_data");
    if (!profile) return false;
    phone.id = (*profile)["data"].value("id", "");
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
    const int winner = (*tossed)["data"].value("ID", "") == a.id ? 0 : 1;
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

double Percentile(const std::vector<double>& sorted, double p) {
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
                     "usage: tt-match-bench [--matches N] [--threads N] [--server-threads N] "
                     "[--seconds N]\n");
        return 2;
    }
    auto number = [&](const char* name, int& out) {
        if (auto it = args.find(name); it != args.end()) out = std::stoi(it->second);
    };
    number("--matches", o.matches);
    number("--threads", o.threads);
    number("--server-threads", o.serverThreads);
    number("--seconds", o.seconds);
    o.threads = std::clamp(o.threads, 1, std::max(1, o.matches));

    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
    std::string key, iv;
    if (!ReadKeys(key, iv)) {
        std::fprintf(stderr, "tt-match-bench: cannot read the key and IV from %s\n",
                     TT_DEV_SETTINGS);
        return 1;
    }
    auto data =
        std::filesystem::temp_directory_path() / ("tt-match-bench-" + std::to_string(::getpid()));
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
    std::atomic<bool> finished{false};
    std::thread watchdog([&] {
        auto end = Clock::now() + std::chrono::seconds(120 + o.seconds);
        while (!finished && Clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!finished) {
            std::fprintf(stderr, "tt-match-bench: no end in sight, giving up\n");
            std::_Exit(1);
        }
    });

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
        for (const auto& phone : m.phones) receivedBefore += phone ? phone->received : 0;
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
        for (const auto& phone : m.phones) received += phone ? phone->received : 0;
    finished = true;
    watchdog.join();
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
    std::sort(all.begin(), all.end());
    double seconds = std::chrono::duration<double>(ended - started).count();
    std::printf(
        "\nmatch benchmark: %d concurrent matches (%d phones), %d load threads, tt-server on %d "
        "threads\n"
        "strokes relayed: %zu (%.0f/s); stroke -> other phone's CLR p50 %.3f ms, p99 %.3f ms, "
        "max %.3f ms; messages received by the phones: %.0f/s\n",
        o.matches, 2 * o.matches, o.threads, o.serverThreads, all.size(), all.size() / seconds,
        Percentile(all, 0.5), Percentile(all, 0.99), all.empty() ? 0 : all.back(),
        static_cast<double>(received - receivedBefore) / seconds);
    return 0;
}
