#pragma once
// A program started by a test (the game server, a Node peer): its standard
// output and error are read through one pipe, so the test can wait for the line
// that says it is ready. Stopped with SIGTERM when the object goes.

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace nettest {

class ChildProcess {
  public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts `program` (looked up on PATH unless it has a '/') with `args` (environment inherited,
    // plus `extraEnv` "NAME=value").
    bool Start(const std::string& program, const std::vector<std::string>& args,
               const std::vector<std::string>& extraEnv = {});
    // Reads output until a line contains `fragment`; returns that line ("" when the
    // program ended or `limit`, a safety net, passed first).
    std::string WaitForLine(const std::string& fragment,
                            std::chrono::milliseconds limit = std::chrono::seconds(20));
    // Reads what is there without waiting (keeps a chatty program from blocking).
    void Drain();
    // SIGTERM, then waits for the end; returns the exit status (-1 when not running).
    int Stop();
    // Waits for the program to end by itself, reading its output; its exit status,
    // or -1 when it was not running or had not ended within `limit` (then stopped).
    int Wait(std::chrono::milliseconds limit);
    bool running() const { return pid_ > 0; }
    // Everything read so far.
    const std::string& output() const { return output_; }

  private:
    pid_t pid_ = -1;
    int out_ = -1;
    std::string output_;
    std::string pending_;
};

// A TCP port on 127.0.0.1 that was free a moment ago.
int FreeLoopbackPort();

}  // namespace nettest
