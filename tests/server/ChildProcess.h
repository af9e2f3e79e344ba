#pragma once
// A program run as a child process for tests, with its standard input and
// output (and error, when asked) on pipes. Reads are bounded by a timeout; the
// child is ended by its own pid when the object goes.

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

class ChildProcess {
  public:
    // Looks the program up on PATH when it has no slash.
    ChildProcess(const std::string& program, const std::vector<std::string>& args,
                 bool withErrors = false);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    bool WriteLine(const std::string& line);
    void CloseInput();
    // The next line of output; nullopt at the end of output or after the timeout.
    std::optional<std::string> ReadLine(
        std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // The first line containing `fragment`, reading on; nullopt when none came in time.
    std::optional<std::string> WaitForLine(
        const std::string& fragment, std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Reads the rest of the output (until the child closes it), then its exit
    // status; -1 when it did not finish in time or was ended by a signal.
    int Finish(std::chrono::milliseconds timeout, std::string* output = nullptr);
    // Sends a signal to the child (by its pid).
    void Signal(int signal);

  private:
    pid_t pid_ = -1;
    int in_ = -1;
    int out_ = -1;
    std::string pending_;
};

}  // namespace testing_support
