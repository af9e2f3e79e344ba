#pragma once
// A program started by a test (the game server, the game, a Node peer): its
// standard output, and its standard error unless asked otherwise, are read
// through one pipe, so the test can wait for the line that says it is ready;
// its standard input can be a pipe the test writes lines to. Stopped with
// SIGTERM when the object goes.
//
// A thread of its own reads the pipe all the time: a chatty program never
// waits on a full pipe while the test attends to another one (a game whose
// log filled the pipe would freeze mid-match).

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace nettest {

// How a started program's standard streams are connected.
struct ChildStreams {
    bool input = false;  // a pipe to its standard input (WriteLine, CloseInput); else the test's
    bool errors = true;  // its standard error read with its output; else the test's
};

class ChildProcess {
  public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts `program` (looked up on PATH unless it has a '/') with `args` (environment inherited,
    // plus `extraEnv` "NAME=value").
    bool Start(const std::string& program, const std::vector<std::string>& args,
               const std::vector<std::string>& extraEnv = {}, ChildStreams streams = {});
    // Reads output until a line contains `fragment`; returns that line ("" when the
    // program ended or `limit`, a safety net, passed first).
    std::string WaitForLine(const std::string& fragment,
                            std::chrono::milliseconds limit = std::chrono::seconds(20));
    // The next line of output; nullopt when the program closed its output or
    // `limit` passed first.
    std::optional<std::string> ReadLine(std::chrono::milliseconds limit = std::chrono::seconds(10));
    // Writes `line` and a newline to its standard input; false when that is not
    // a pipe or the program no longer reads it.
    bool WriteLine(const std::string& line);
    // Closes its standard input, so that it reads the end.
    void CloseInput();
    // Returns once what the program has written so far is in output().
    void Drain();
    // SIGTERM, then waits for the end; returns the exit status (-1 when not running).
    int Stop();
    // SIGKILL, then waits for the end; returns the exit status, -1 when it was
    // killed (or not running).
    int Kill();
    // Waits for the program to end by itself, reading its output; its exit status,
    // or -1 when it was not running or had not ended within `limit` (then stopped).
    int Wait(std::chrono::milliseconds limit);
    bool running() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    // Everything read so far.
    std::string output() const;

  private:
    using Clock = std::chrono::steady_clock;
    void ReadAll();  // the reader thread
    // Waits for the end of the output until `end`; true when it came.
    bool WaitForEnd(Clock::time_point end);
    void StopReader();
    int End(int signal);
    int Reap();

    pid_t pid_ = -1;
    int in_ = -1;
    int out_ = -1;
    std::thread reader_;
    std::atomic<bool> stopReading_{false};
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::string output_;            // all of it
    std::string pending_;           // not yet handed out as lines
    bool ended_ = false;            // the program closed its output
    std::uint64_t quietTurns_ = 0;  // the reader found the pipe empty this often
};

// A TCP port on 127.0.0.1 that was free a moment ago.
int FreeLoopbackPort();

}  // namespace nettest
