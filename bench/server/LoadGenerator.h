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
// Latency is the time from a message's send time to reading its answer; answers
// come back in order on each connection. In the closed loop the send time is
// when the message is queued; in the open loop it is the time the schedule set
// for it, so that a generator or server running late counts its delay in full
// (no coordinated omission).
//
// Around each measured phase the generator reads the CPU time of its own
// threads, of the server process (`serverPid`) and of the whole machine, so
// that a figure can be told apart from a starved generator.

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
    int pingEvery = 5;       // every n-th message is a "ping"
    int verifyEvery = 8;     // every n-th "res" is decrypted and checked
    std::vector<int> cores;  // the generator's threads run on these (any when empty)
    int serverPid = 0;       // the server under test, for its CPU time
};

struct PhaseResult {
    double seconds = 0;
    std::uint64_t answers = 0;
    std::uint64_t wrong = 0;  // answers that were not what the request asked for
    double perSecond = 0;
    double offeredPerSecond = 0;  // open loop: what the schedule sent at
    LatencyStats latency;
    // CPU over the measured seconds, in cores (1.0 = one core all the time).
    double generatorCores = 0;    // all generator threads together
    double generatorBusiest = 0;  // its busiest thread (1.0 = saturated)
    double serverCores = 0;
    double machineBusyCores = 0;  // every process on the machine, this run too
    // A generator thread busy nearly all the time is a bottleneck of its own:
    // the figures then say more about the generator than about the server.
    bool GeneratorSaturated() const { return generatorBusiest > 0.9; }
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
