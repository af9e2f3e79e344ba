#pragma once
// What the throw-away servers of these tests share: finding a program, a fresh
// folder removed at the end, a child's end noticed without reaping it, and a
// stop that asks first and kills only when asked in vain.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "net/ChildProcess.h"

namespace clustertest {

// The first of `candidates` (full paths) that can be run, then `name` on PATH; "" when none.
std::string FindProgram(const std::string& name, const std::vector<std::string>& candidates = {});

// `bytes` random bytes as hexadecimal digits (passwords of the throw-away servers).
std::string RandomHex(size_t bytes);

// A new, empty folder under /tmp (reachable by any user), removed with its content.
class ThrowAwayFolder {
  public:
    explicit ThrowAwayFolder(const std::string& name);
    ~ThrowAwayFolder();
    ThrowAwayFolder(const ThrowAwayFolder&) = delete;
    ThrowAwayFolder& operator=(const ThrowAwayFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// True once the child has ended (it stays a zombie until ChildProcess reaps it).
bool HasEnded(const nettest::ChildProcess& child);

// Sends `signal`, waits up to `limit` for the end while reading the child's output,
// then kills it if it is still there; the child is reaped either way.
void StopChild(nettest::ChildProcess& child, int signal, std::chrono::milliseconds limit);

// Polls `ready` every 50 ms until it holds, the child ends or `limit` passes (a
// safety net, far above what a loaded machine needs). Reads the child's output
// meanwhile, so that it never blocks writing its log. True when ready.
template <class Ready>
bool WaitUntilReady(nettest::ChildProcess& child, Ready ready, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        child.Drain();
        if (ready()) return true;
        if (HasEnded(child)) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

}  // namespace clustertest
