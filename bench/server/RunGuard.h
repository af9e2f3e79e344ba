#pragma once
// Gives up a run that is stuck or has lost a server: when the time limit passes
// or a watched child ends by itself, it says why on stderr and kills the
// watched children, so that every phone blocked on them reads the end of its
// socket and the run winds down through its own failure path (the throw-away
// databases are stopped and removed on the way out). Should the run still not
// end within a grace period, the process ends with status 1.
//
// Unlike Watchdog, it never leaves a child server running behind the bench.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ServerProcess.h"

namespace bench {

class RunGuard {
  public:
    RunGuard(std::string program, std::chrono::seconds limit);
    ~RunGuard();  // disarms
    RunGuard(const RunGuard&) = delete;
    RunGuard& operator=(const RunGuard&) = delete;

    // `child` (named `name` in the message) must outlive the guard or Disarm().
    void Watch(ServerProcess& child, std::string name);
    void Disarm();

    // Why the run was given up; "" while it was not.
    std::string reason() const;
    // After Disarm(), for a run that failed by itself: a watched child that ended
    // (its end may show a moment after its clients read the close), said on
    // stderr as GiveUp would; false when every one still runs.
    bool ReportEndedChild();

  private:
    void Run(std::chrono::seconds limit);
    void GiveUp(std::string why);

    struct Watched {
        ServerProcess* child;
        std::string name;
    };
    const std::string program_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Watched> watched_;
    std::string reason_;
    bool disarmed_ = false;
    std::thread thread_;
};

}  // namespace bench
