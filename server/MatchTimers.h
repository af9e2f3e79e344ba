#pragma once
// The clock the online matches wait on: the computer player's arrival, the
// shot clock, the time a match waits for a lost player. Tasks run on a thread
// of the timers' own (each match locks itself), never on the caller's.
// Nothing is cancelled here: a match ignores a task it no longer expects.

#include <chrono>
#include <functional>
#include <memory>

namespace server {

class MatchTimers {
  public:
    using Task = std::function<void()>;
    virtual ~MatchTimers() = default;
    // Runs `task` once `delay` has passed (or never, when the timers stop first).
    virtual void After(std::chrono::milliseconds delay, Task task) = 0;
};

// Real time, on one thread of its own; pending tasks are dropped when it is
// destroyed.
std::unique_ptr<MatchTimers> MakeSteadyMatchTimers();

}  // namespace server
