// Clients that ask for large answers and stop reading, against the whole server
// in-process on loopback. A stalled client has a tiny receive buffer and never
// reads, so what the server sends it piles up in the server. Waits are bounded
// polls of the server's own counters; the request loops are bounded in count.

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <thread>
#include <vector>

#include "TestServer.h"
#include "engine/Log.h"
#include "protocol/Envelope.h"
#include "server/GameServer.h"

namespace {

using engine::Json;
using testing_support::WireClient;

constexpr int kAnswerBytes = 256 * 1024;
constexpr int kStalledReceiveBuffer = 4096;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

template <class Done>
bool WaitFor(Done done, std::chrono::seconds limit = std::chrono::seconds(30)) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// This process's resident memory, in bytes.
std::int64_t ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::int64_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * ::sysconf(_SC_PAGESIZE);
}

// The server with one request that asks for an answer of a given size:
// "TRACKREPO" {"bytes": N} is answered with a blob of N bytes.
struct Server : testing_support::TestServer {
    explicit Server(Json extra)
        : TestServer(
              std::move(extra),
              [](server::GameServer& server) {
                  server.router().Register(
                      "TRACKREPO", [](server::RequestContext& c, const Json& e) {
                          int bytes = e["data"]["bytes"].get<int>();
                          c.Reply(protocol::MakeEnvelope("TRACKREPO",
                                                         {{"blob", std::string(bytes, 'x')}}));
                      });
              },
              "slow-reader") {}

    Json Ask(int bytes) const {
        return *codec.Seal(protocol::MakeEnvelope("TRACKREPO", {{"bytes", bytes}}));
    }
    // Asks for an answer and reads it; its blob's size, -1 when none came.
    int RoundTrip(WireClient& client, int bytes) const {
        if (!client.Emit("req", Ask(bytes))) return -1;
        auto answer = testing_support::NextAnswer(client, codec, std::chrono::seconds(10));
        if (!answer || (*answer)["en"] != "TRACKREPO") return -1;
        return static_cast<int>((*answer)["data"]["blob"].get<std::string>().size());
    }
};

TEST(SlowReader, ClosedAtItsOwnBoundWhileAnotherClientIsServed) {
    for (bool tls : {false, true}) {
        SCOPED_TRACE(tls ? "TLS" : "plain");
        Server s(Json{{"plain", !tls}, {"max_pending_per_connection", 4 * 1024 * 1024}});
        WireClient::Options reading;
        reading.caFile = s.server->CaFile();
        WireClient::Options stalled = reading;
        stalled.receiveBuffer = kStalledReceiveBuffer;
        WireClient good(s.port(), reading), slow(s.port(), stalled);
        ASSERT_TRUE(good.Connect());
        ASSERT_TRUE(slow.Connect());
        // The slow client asks for far more than it takes in until the server gives
        // up on it; once it is cut its sends may fail, which is fine.
        for (int asked = 0; asked < 400 && s.server->ClosedOverOwnBound() == 0; ++asked) {
            slow.Emit("req", s.Ask(kAnswerBytes));
            if (asked % 8 == 0) {
                ASSERT_EQ(s.RoundTrip(good, 1000), 1000);
            }
        }
        ASSERT_TRUE(WaitFor([&] { return s.server->OpenConnections() == 1; }));
        EXPECT_EQ(s.server->ClosedOverOwnBound(), 1u);
        EXPECT_EQ(s.server->PendingWriteBytes(), 0u);
        EXPECT_EQ(s.RoundTrip(good, kAnswerBytes), kAnswerBytes);
        // Reading now, the slow client gets what had already left and then the end.
        EXPECT_TRUE(slow.WaitClosed(std::chrono::seconds(30)));
        s.server->Stop();
        EXPECT_TRUE(s.capture.Contains("client reads too slowly, closed"));
        EXPECT_FALSE(s.capture.Contains("unexpected error"));
    }
}

// Sixty stalled clients at a time, several rounds. The reading client holds next
// to nothing and is never the one closed. Once the stalled ones have left, the
// memory their backlogs took is given back to the system, round after round.
TEST(SlowReader, TheTotalBoundClosesTheBiggestBacklogsAndTheMemoryComesBack) {
    constexpr std::int64_t kMiB = 1024 * 1024;
    constexpr int kStalled = 60;
    for (std::uint64_t total : {8 * kMiB, 128 * kMiB}) {
        SCOPED_TRACE("max_pending_bytes " + std::to_string(total / kMiB) + " MiB");
        Server s(Json{{"max_pending_bytes", total}, {"threads", 4}});
        WireClient good(s.port());
        ASSERT_TRUE(good.Connect());
        ASSERT_EQ(s.RoundTrip(good, kAnswerBytes), kAnswerBytes);
        const std::int64_t idle = ResidentBytes();
        std::vector<std::int64_t> afterRounds;
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            std::uint64_t closedBefore = s.server->ClosedOverTotal();
            {
                std::vector<std::unique_ptr<WireClient>> stalled;
                WireClient::Options options;
                options.receiveBuffer = kStalledReceiveBuffer;
                for (int i = 0; i < kStalled; ++i) {
                    stalled.push_back(std::make_unique<WireClient>(s.port(), options));
                    ASSERT_TRUE(stalled.back()->Connect());
                }
                // Pass after pass of requests until the bound has closed several of them.
                for (int pass = 0; pass < 30 && s.server->ClosedOverTotal() < closedBefore + 10;
                     ++pass) {
                    for (auto& client : stalled) client->Emit("req", s.Ask(kAnswerBytes));
                    ASSERT_EQ(s.RoundTrip(good, 1000), 1000);
                }
                // Requests sent may still be on their way through a busy server.
                EXPECT_TRUE(WaitFor([&] {
                    return s.server->ClosedOverTotal() >= closedBefore + 10;
                })) << s.server->ClosedOverTotal() - closedBefore
                    << " closed";
            }
            ASSERT_TRUE(WaitFor([&] {
                return s.server->OpenConnections() == 1 && s.server->PendingWriteBytes() == 0;
            }));
            afterRounds.push_back(ResidentBytes());
        }
        EXPECT_EQ(s.RoundTrip(good, kAnswerBytes), kAnswerBytes);
        EXPECT_LE(s.server->PendingWritePeak(), total);
        EXPECT_GT(s.server->PendingWritePeak(), total / 2);
        // The sanitizer keeps freed memory in quarantine: resident size means nothing there.
        if (!kSanitized) {
            for (std::int64_t rss : afterRounds) {
                EXPECT_LT(rss - idle, 32 * kMiB)
                    << "idle " << idle / kMiB << " MiB, after a round " << rss / kMiB << " MiB";
            }
        }
        s.server->Stop();
        EXPECT_TRUE(s.capture.Contains("server write memory full"));
        EXPECT_FALSE(s.capture.Contains("unexpected error"));
    }
}

}  // namespace
