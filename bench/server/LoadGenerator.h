#pragma once
// The relay benchmark's load: N socket.io clients on loopback, spread over a few
// I/O threads, each speaking through our client protocol and envelope codec.
// The traffic is the game's: encrypted "req" envelopes answered by "res", and
// the game's "ping" answered by "pong" (one message in `pingEvery`).
//
// Two ways to load a server:
//   closed loop - each client keeps `window` messages in flight and sends the next
//                 as soon as an answer comes: the server's throughput;
//   open loop   - each client sends at a fixed rate whatever the answers do: the
//                 latency at a given load.
// Latency is the time from sending a message (queueing it on its connection) to
// reading its answer; answers come back in order on each connection.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "LatencyStats.h"

namespace bench {

struct LoadOptions {
    int port = 0;
    int clients = 2000;
    int threads = 4;
    std::string key;
    std::string iv;
    int pingEvery = 5;    // every n-th message is a "ping"
    int verifyEvery = 8;  // every n-th "res" is decrypted and checked
};

struct PhaseResult {
    double seconds = 0;
    std::uint64_t answers = 0;
    std::uint64_t wrong = 0;  // answers that were not what the request asked for
    double perSecond = 0;
    LatencyStats latency;
};

class LoadGenerator {
  public:
    explicit LoadGenerator(LoadOptions options);
    ~LoadGenerator();

    // Connects every client and waits for each namespace join.
    bool ConnectAll(std::chrono::seconds timeout, std::string& error);
    PhaseResult RunClosedLoop(std::chrono::milliseconds warmUp, std::chrono::milliseconds measured,
                              int window);
    PhaseResult RunOpenLoop(std::chrono::milliseconds warmUp, std::chrono::milliseconds measured,
                            double perClientRate);
    int Connected() const;
    void CloseAll();

  private:
    struct Worker;
    struct Client;
    struct Shared;
    // Lets the load started run for `warmUp`, measures it for `measured`, stops
    // it and waits for the answers still in flight.
    PhaseResult Measure(std::chrono::milliseconds warmUp, std::chrono::milliseconds measured);
    PhaseResult Collect(double seconds);
    void WaitForQuiet(std::chrono::milliseconds timeout);

    LoadOptions options_;
    std::unique_ptr<Shared> shared_;
    std::vector<std::unique_ptr<Worker>> workers_;
};

}  // namespace bench
