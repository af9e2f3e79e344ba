#pragma once
// A server under test run as a child process: started with its arguments, its
// port read from its first lines of output ("PORT <n>" or "listening on
// host:<n>"), the rest of its output drained so it never blocks, and ended by
// its own pid.

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace bench {

class ServerProcess {
  public:
    ServerProcess(const std::string& program, const std::vector<std::string>& args);
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // The port it listens on; 0 when it did not say within the timeout.
    int WaitForPort(std::chrono::milliseconds timeout);
    void Stop();

  private:
    pid_t pid_ = -1;
    int out_ = -1;
    std::thread drain_;
};

}  // namespace bench
