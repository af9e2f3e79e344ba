#pragma once
// A server under test run as a child process: started with its arguments, its
// output read all the time by a thread of its own (so that a chatty server never
// blocks on a full pipe), its port taken from its first lines ("PORT <n>" or
// "listening on host:<n>"), and ended by its own pid.
//
// Of the output it keeps the beginning (where the start-up lines are) and the
// latest lines (what it said before it died), not everything a long run writes.

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace bench {

class ServerProcess {
  public:
    // `extraEnv` ("NAME=value") is added to the inherited environment. With
    // `cores` the child and every thread it starts run on those cores only.
    ServerProcess(const std::string& program, const std::vector<std::string>& args,
                  const std::vector<std::string>& extraEnv = {},
                  const std::vector<int>& cores = {});
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // The port it listens on; 0 when it did not say within the timeout.
    int WaitForPort(std::chrono::milliseconds timeout);
    // True once it wrote a line containing `fragment` (at any time since it
    // started); false when it ended or the timeout passed first.
    bool WaitForLine(std::string_view fragment, std::chrono::milliseconds timeout);

    // How it ended ("exit status 2", "killed by signal 9") once it has, without
    // reaping it; nullopt while it runs or after Stop(). Safe from any thread.
    std::optional<std::string> Ended() const;
    // Its last `lines` lines of output.
    std::string LastLines(int lines) const;

    // The child's pid while it runs (for /proc); -1 once stopped.
    pid_t Pid() const;

    // SIGTERM, then waits for the end.
    void Stop();
    // SIGKILL at once, from any thread: what a bench does to a run it gives up,
    // so that every client blocked on this server reads the end of its socket.
    void Kill();

  private:
    void ReadAll();
    // The kept output; under mutex_.
    std::string KeptText() const;

    // The child's pid stays valid (its zombie unreaped) until Stop() reaps it
    // under processMutex_, so Kill() and Ended() never reach another process.
    mutable std::mutex processMutex_;
    pid_t pid_ = -1;
    bool stopping_ = false;
    int out_ = -1;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::string head_;  // the first bytes of output
    std::string tail_;  // the latest bytes after the head
    bool closed_ = false;
    std::thread reader_;
};

}  // namespace bench
