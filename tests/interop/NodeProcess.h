#pragma once
// A Node script run as a child process, with its standard input and output on
// pipes. Reads are bounded by a timeout; the child is ended (by its own pid)
// when the object goes.

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

// Where the interop scripts and their node_modules live.
std::string InteropDir();
// Why the interop tests cannot run here ("" when they can).
std::string NodeMissing();

class NodeProcess {
  public:
    // Runs `node <script> <args...>` in InteropDir().
    NodeProcess(const std::string& script, const std::vector<std::string>& args);
    ~NodeProcess();
    NodeProcess(const NodeProcess&) = delete;
    NodeProcess& operator=(const NodeProcess&) = delete;

    bool started() const { return pid_ > 0; }
    bool WriteLine(const std::string& line);
    // The next line of output; nullopt at the end of output or after the timeout.
    std::optional<std::string> ReadLine(
        std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Reads the rest of the output (until the child closes it), then its exit
    // status; -1 when it did not finish in time.
    int Finish(std::chrono::milliseconds timeout, std::string* output = nullptr);

  private:
    pid_t pid_ = -1;
    int in_ = -1;
    int out_ = -1;
    std::string pending_;
};

}  // namespace testing_support
