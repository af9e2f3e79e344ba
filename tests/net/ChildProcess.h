#pragma once
// A program started by a test (the game server, the game, a Node peer): its
// standard output, and its standard error unless asked otherwise, are read
// through one pipe, so the test can wait for the line that says it is ready;
// its standard input can be a pipe the test writes lines to. Stopped with
// SIGTERM when the object goes.

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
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
    // Reads what is there without waiting (keeps a chatty program from blocking).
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
    const std::string& output() const { return output_; }

  private:
    using Clock = std::chrono::steady_clock;
    // Reads once, waiting until `end`; false when nothing came (the program
    // closed its output, or the time passed).
    bool ReadSome(Clock::time_point end);
    void CloseOutput();
    int End(int signal);

    pid_t pid_ = -1;
    int in_ = -1;
    int out_ = -1;
    std::string output_;
    std::string pending_;
};

// A TCP port on 127.0.0.1 that was free a moment ago.
int FreeLoopbackPort();

}  // namespace nettest
