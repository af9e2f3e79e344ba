/*
 * Loads a socket.io server from many clients spread over a few threads and measures its answers.
 * Each worker thread runs one io_context, and its clients' handlers run there one after another,
 * so client state needs no locks; the coordinating thread reaches it by posting work and shares
 * only atomics. ConnectAll comes first, then RunClosedLoop or RunOpenLoop sets the mode, starts
 * the sending and hands over to Measure. Measure times the window, returns the mode to Idle, waits
 * for outstanding answers and gathers the figures.
 */
#include "LoadGenerator.h"

#include <algorithm>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <deque>
#include <future>
#include <random>
#include <thread>

#include "CpuMeter.h"
#include "protocol/ClientProtocol.h"
#include "protocol/Envelope.h"

namespace bench {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace net = boost::asio;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;

// Closed sends a new message for each answer, Open sends on a timer whatever the answers do, and
// Idle lets both die out.
enum class Mode { Idle, Closed, Open };

// Everything a worker thread owns; only that thread touches it while running.
struct LoadGenerator::Worker {
    net::io_context io{1};
    // Keeps run() from returning while there is nothing to do, as before ConnectAll or between two
    // runs.
    net::executor_work_guard<net::io_context::executor_type> guard = net::make_work_guard(io);
    std::thread thread;
    std::vector<std::shared_ptr<Client>> clients;
    std::vector<std::uint32_t> latenciesUs;
    std::uint64_t answers = 0;
    std::uint64_t wrong = 0;
    std::atomic<int>* joined = nullptr;
    std::atomic<std::int64_t>* inFlight = nullptr;
    std::atomic<int>* mode = nullptr;
    std::atomic<bool>* measuring = nullptr;
    const protocol::EnvelopeCodec* codec = nullptr;
    const LoadOptions* options = nullptr;
    // The connection chains of ConnectAll share this index; they run on this one thread, so no
    // client is started twice.
    size_t nextToConnect = 0;
};

// One simulated phone. Each pending handler holds a shared_ptr to its client, which keeps the
// client alive until the handler has run.
struct LoadGenerator::Client : std::enable_shared_from_this<LoadGenerator::Client> {
    Client(Worker& w, int index) : worker(w), ws(w.io), timer(w.io), number(index) {}

    Worker& worker;
    websocket::stream<beast::tcp_stream> ws;
    net::steady_timer timer;
    protocol::ClientProtocol protocol;
    beast::flat_buffer buffer;
    std::deque<std::string> writes;
    // `sent` and `sentPing` are parallel queues, pushed together in SendNext and popped together
    // in OnAnswer; changing one alone would pair answers with the wrong messages.
    std::deque<Clock::time_point> sent;
    std::deque<bool> sentPing;
    std::string request;  // the sealed "req" argument, printed once
    bool writing = false;
    bool joined = false;
    bool dead = false;
    int number;
    std::uint64_t counter = 0;
    Clock::duration period{};
    Clock::time_point nextSend{};

    void Start(tcp::endpoint endpoint, std::function<void()> done) {
        auto self = shared_from_this();
        beast::get_lowest_layer(ws).async_connect(endpoint, [self, done](beast::error_code ec) {
            if (ec) return self->Fail(done);
            beast::get_lowest_layer(self->ws).socket().set_option(tcp::no_delay(true));
            self->ws.async_handshake("127.0.0.1", "/socket.io/?EIO=4&transport=websocket",
                                     [self, done](beast::error_code ec) {
                                         if (ec) return self->Fail(done);
                                         self->ws.text(true);
                                         self->protocol.Begin(Clock::now());
                                         self->onJoin = done;
                                         self->Read();
                                     });
        });
    }
    // Called once, by the join or by a read error before it; it is emptied before the call so that
    // it cannot run again.
    std::function<void()> onJoin;

    // There is no retry, but `done` still runs, so that the chain in ConnectAll goes on to its
    // next client.
    void Fail(const std::function<void()>& done) {
        dead = true;
        if (done) done();
    }

    void Read() {
        auto self = shared_from_this();
        ws.async_read(buffer, [self](beast::error_code ec, size_t) {
            if (ec) {
                self->dead = true;
                if (self->onJoin) std::exchange(self->onJoin, nullptr)();
                return;
            }
            std::string frame = beast::buffers_to_string(self->buffer.data());
            // async_read appends to the buffer, so a handled frame has to be removed before the
            // next read.
            self->buffer.consume(self->buffer.size());
            self->OnFrame(frame);
            self->Read();
        });
    }

    void OnFrame(const std::string& frame) {
        protocol::ProtocolOutput out;
        protocol.OnFrame(frame, Clock::now(), out);
        // The protocol's own replies, such as pongs, are queued ahead of any load this frame sets
        // off.
        for (auto& f : out.frames) Queue(std::move(f));
        if (out.joined) {
            joined = true;
            // ConnectAll may see this count before `request` is ready, but a run's first sends are
            // posted to this same thread and so wait until this handler is done.
            worker.joined->fetch_add(1);
            // Sealed once per client and then reused, so sending costs no encryption during a run.
            auto sealed = worker.codec->Seal(
                protocol::MakeEnvelope("RELAY", {{"client", number}, {"body", "Zo\xC3\xAB"}}));
            request = sealed ? engine::json::Print(*sealed) : "";
            if (onJoin) std::exchange(onJoin, nullptr)();
        }
        for (auto& event : out.events) OnAnswer(event);
    }

    void OnAnswer(const protocol::ReceivedEvent& event) {
        if (sent.empty()) return;  // a push nobody asked for
        auto at = Clock::now();
        // Answers carry no number here: the oldest unanswered message is taken as the one
        // answered, which relies on the server answering a connection in order.
        bool wasPing = sentPing.front();
        auto latency = at - sent.front();
        sent.pop_front();
        sentPing.pop_front();
        worker.inFlight->fetch_sub(1);
        bool right = event.name == (wasPing ? "pong" : "res");
        // Opening an envelope costs CPU, so only a sample is opened: with verifyEvery at 100, the
        // 100th, 200th and so on of the "res" answers. The expected content is an "ERROR"
        // envelope. Pings and wrongly named events do not advance the count.
        if (right && !wasPing &&
            ++checked % static_cast<std::uint64_t>(worker.options->verifyEvery) == 0) {
            auto envelope = worker.codec->Open(event.argument);
            right = envelope && (*envelope)["en"] == "ERROR";
        }
        // Answers count by when they arrive, so one to a message sent during the warm-up is
        // included if it comes inside the window.
        if (worker.measuring->load(std::memory_order_relaxed)) {
            ++worker.answers;
            if (!right) ++worker.wrong;
            worker.latenciesUs.push_back(static_cast<std::uint32_t>(
                std::chrono::duration_cast<std::chrono::microseconds>(latency).count()));
        }
        // Replacing each answered message keeps the number in flight constant; leaving Closed mode
        // ends the cycle.
        if (static_cast<Mode>(worker.mode->load(std::memory_order_relaxed)) == Mode::Closed)
            SendNext(Clock::now());
    }
    std::uint64_t checked = 0;

    // `due` is the time the message counts its latency from.
    void SendNext(Clock::time_point due) {
        if (dead || !joined) return;
        // With pingEvery at 10, messages 10, 20, 30 and so on are pings and the rest are requests.
        bool ping = ++counter % static_cast<std::uint64_t>(worker.options->pingEvery) == 0;
        std::string frame =
            ping ? std::string(R"(42["ping",null])") : "42[\"req\"," + request + "]";
        // Recorded before the frame is queued, so the entry exists by the time an answer can come.
        sent.push_back(due);
        sentPing.push_back(ping);
        worker.inFlight->fetch_add(1);
        Queue(std::move(frame));
    }

    void Queue(std::string frame) {
        writes.push_back(std::move(frame));
        Write();
    }

    void Write() {
        // Beast allows one write at a time on a stream, so further frames wait in `writes` until
        // the current one completes.
        if (writing || writes.empty() || dead) return;
        writing = true;
        auto self = shared_from_this();
        // The write borrows the front string, which must stay until completion; push_back on a
        // deque leaves existing elements in place.
        ws.async_write(net::buffer(writes.front()), [self](beast::error_code ec, size_t) {
            self->writing = false;
            if (ec) {
                self->dead = true;
                return;
            }
            self->writes.pop_front();
            self->Write();
        });
    }

    void StartTicking(Clock::duration every, Clock::duration offset) {
        period = every;
        nextSend = Clock::now() + offset;
        Tick();
    }

    void Tick() {
        // A time already past fires at once, so a late client catches up on its missed sends.
        timer.expires_at(nextSend);
        auto self = shared_from_this();
        timer.async_wait([self](beast::error_code ec) {
            if (ec || static_cast<Mode>(self->worker.mode->load()) != Mode::Open) return;
            // Latency counts from the due time, not the real send time. If a client with a 100 ms
            // period stalls for 250 ms, the messages it missed carry that delay in their latency
            // instead of hiding it.
            self->SendNext(self->nextSend);
            // Stepping from the due time rather than from now keeps the rate from drifting.
            self->nextSend += self->period;
            self->Tick();
        });
    }

    void Close() {
        // Closes the TCP socket without a websocket close handshake; the pending read then ends
        // with an error and marks the client dead.
        beast::error_code ec;
        timer.cancel();
        beast::get_lowest_layer(ws).socket().close(ec);
    }
};

// What the coordinating thread and the workers share.
struct LoadGenerator::Shared {
    std::atomic<int> joined{0};
    std::atomic<std::int64_t> inFlight{0};
    // A Mode kept as an int; 0 is Idle, so joined clients send no load until a run begins.
    std::atomic<int> mode{0};
    std::atomic<bool> measuring{false};
    std::unique_ptr<protocol::EnvelopeCodec> codec;
};

LoadGenerator::LoadGenerator(LoadOptions options) : options_(std::move(options)) {
    shared_ = std::make_unique<Shared>();
    // Made before the workers, which keep plain pointers to it, to the atomics and to options_.
    shared_->codec = std::make_unique<protocol::EnvelopeCodec>(options_.key, options_.iv);
    for (int t = 0; t < options_.threads; ++t) {
        auto worker = std::make_unique<Worker>();
        worker->joined = &shared_->joined;
        worker->inFlight = &shared_->inFlight;
        worker->mode = &shared_->mode;
        worker->measuring = &shared_->measuring;
        worker->codec = shared_->codec.get();
        worker->options = &options_;
        workers_.push_back(std::move(worker));
    }
    int index = 0;
    for (int c = 0; c < options_.clients; ++c) {
        // Clients are dealt out in turn: 10 clients on 4 threads make 3, 3, 2 and 2.
        Worker& w = *workers_[c % options_.threads];
        w.clients.push_back(std::make_shared<Client>(w, index++));
    }
    for (auto& w : workers_) {
        Worker* raw = w.get();
        w->thread = std::thread([raw, cores = options_.cores] {
            PinThisThread(cores);
            raw->io.run();
        });
    }
}

LoadGenerator::~LoadGenerator() {
    // Needs the worker threads still running, since it waits for work posted to them; stopping an
    // io_context first would leave it waiting forever.
    CloseAll();
    for (auto& w : workers_) {
        w->guard.reset();
        w->io.stop();
        if (w->thread.joinable()) w->thread.join();
    }
}

// Counts joins; a connection that drops later is not subtracted.
int LoadGenerator::Connected() const {
    return shared_->joined.load();
}

bool LoadGenerator::ConnectAll(std::chrono::seconds timeout, std::string& error) {
    tcp::endpoint endpoint(net::ip::make_address("127.0.0.1"),
                           static_cast<unsigned short>(options_.port));
    // A few connections at a time per worker, so that no server's backlog overflows.
    constexpr int kAtOnce = 32;
    for (auto& w : workers_) {
        Worker* raw = w.get();
        net::post(raw->io, [raw, endpoint] {
            // Each call starts one client and passes itself on as that client's `done`. With 250
            // clients on a worker, 32 start at once and the other 218 follow one by one as earlier
            // ones join or fail.
            auto startNext = std::make_shared<std::function<void()>>();
            *startNext = [raw, endpoint, startNext] {
                if (raw->nextToConnect >= raw->clients.size()) return;
                auto& client = raw->clients[raw->nextToConnect++];
                client->Start(endpoint, [startNext] { (*startNext)(); });
            };
            for (int i = 0; i < kAtOnce; ++i) (*startNext)();
        });
    }
    auto end = Clock::now() + timeout;
    while (shared_->joined.load() < options_.clients && Clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (shared_->joined.load() < options_.clients) {
        error = std::to_string(shared_->joined.load()) + " of " + std::to_string(options_.clients) +
                " clients joined";
        return false;
    }
    return true;
}

void LoadGenerator::WaitForQuiet(std::chrono::milliseconds timeout) {
    auto end = Clock::now() + timeout;
    // The time limit matters when an answer never comes, for instance because its connection
    // dropped.
    while (shared_->inFlight.load() > 0 && Clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

PhaseResult LoadGenerator::Collect(double seconds) {
    std::vector<double> allMs;
    PhaseResult result;
    result.seconds = seconds;
    for (auto& w : workers_) {
        // Read each worker's figures on its own thread, where they are written.
        std::promise<void> done;
        // Capturing by reference is fine because the wait below outlasts the handler; it also
        // means one worker at a time adds to the shared result.
        net::post(w->io, [&] {
            result.answers += w->answers;
            result.wrong += w->wrong;
            // Microseconds to milliseconds: 1500 becomes 1.5.
            for (std::uint32_t us : w->latenciesUs) allMs.push_back(us / 1000.0);
            // Reset here so that the next run starts from zero.
            w->answers = 0;
            w->wrong = 0;
            w->latenciesUs.clear();
            done.set_value();
        });
        done.get_future().wait();
    }
    result.perSecond = seconds > 0 ? static_cast<double>(result.answers) / seconds : 0;
    result.latency = Summarize(std::move(allMs));
    return result;
}

PhaseResult LoadGenerator::Measure(std::chrono::milliseconds warmUp,
                                   std::chrono::milliseconds measured) {
    std::this_thread::sleep_for(warmUp);
    auto threadTimes = [this] {
        std::vector<double> times;
        for (auto& w : workers_) times.push_back(ThreadCpuSeconds(w->thread));
        return times;
    };
    auto serverTime = [this] {
        return options_.serverPid > 0 ? ProcessCpuSeconds(options_.serverPid) : 0.0;
    };
    // The CPU readings enclose the measured window on both sides, and the load keeps running until
    // the second set is taken.
    std::vector<double> threadsBefore = threadTimes();
    double serverBefore = serverTime();
    MachineTimes machineBefore = ReadMachineTimes();
    shared_->measuring = true;
    auto start = Clock::now();
    std::this_thread::sleep_for(measured);
    shared_->measuring = false;
    // The real length is used, as a sleep can last longer than asked.
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::vector<double> threadsAfter = threadTimes();
    double serverAfter = serverTime();
    MachineTimes machineAfter = ReadMachineTimes();
    // Sending stops and the last answers drain before Collect, so that they do not spill into a
    // later run.
    shared_->mode = static_cast<int>(Mode::Idle);
    WaitForQuiet(std::chrono::seconds(10));
    PhaseResult result = Collect(seconds);
    for (size_t t = 0; t < threadsBefore.size(); ++t) {
        // Two threads that used 4.5 s and 2 s of a 5 s window give 0.9 and 0.4: 1.3 cores in all,
        // busiest 0.9. A busiest value near 1 means the generator itself is the limit.
        double busy = (threadsAfter[t] - threadsBefore[t]) / seconds;
        result.generatorCores += busy;
        result.generatorBusiest = std::max(result.generatorBusiest, busy);
    }
    result.serverCores = (serverAfter - serverBefore) / seconds;
    result.machineBusyCores = (machineAfter.busy - machineBefore.busy) / seconds;
    return result;
}

PhaseResult LoadGenerator::RunClosedLoop(std::chrono::milliseconds warmUp,
                                         std::chrono::milliseconds measured, int window) {
    // Set before the first sends, because an answer that finds another mode starts no new message.
    shared_->mode = static_cast<int>(Mode::Closed);
    for (auto& w : workers_) {
        Worker* raw = w.get();
        net::post(raw->io, [raw, window] {
            // `window` messages per client stay in flight: 100 clients with a window of 4 keep 400
            // outstanding.
            for (auto& c : raw->clients)
                for (int i = 0; i < window; ++i) c->SendNext(Clock::now());
        });
    }
    return Measure(warmUp, measured);
}

PhaseResult LoadGenerator::RunOpenLoop(std::chrono::milliseconds warmUp,
                                       std::chrono::milliseconds measured, double perClientRate) {
    shared_->mode = static_cast<int>(Mode::Open);
    auto period = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(1.0 / perClientRate));
    for (auto& w : workers_) {
        Worker* raw = w.get();
        net::post(raw->io, [raw, period] {
            // The seed depends only on the client count, so the phases repeat from run to run.
            // Random starts within one period keep the clients from all sending at the same
            // moment.
            std::mt19937 random(static_cast<unsigned>(raw->clients.size()));
            std::uniform_int_distribution<long long> phase(0, period.count());
            for (auto& c : raw->clients) c->StartTicking(period, Clock::duration(phase(random)));
        });
    }
    PhaseResult result = Measure(warmUp, measured);
    // What was asked for, to set against perSecond: 500 clients at 2 a second offer 1000.
    result.offeredPerSecond = perClientRate * options_.clients;
    return result;
}

void LoadGenerator::CloseAll() {
    for (auto& w : workers_) {
        std::promise<void> done;
        Worker* raw = w.get();
        // Sockets and timers are closed on the thread that uses them, never from the caller's.
        net::post(raw->io, [raw, &done] {
            for (auto& c : raw->clients) c->Close();
            done.set_value();
        });
        done.get_future().wait();
    }
}

}  // namespace bench
