#pragma once
// The runtime's side of routines: the started routines, what each waits for,
// and when it is resumed or destroyed.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/Clock.h"
#include "engine/Object.h"
#include "engine/Routine.h"

namespace engine {

namespace routine_detail {
struct Task {
    Life owner;
    const Clock* clock = nullptr;
    Routine root;                     // owns the outermost frame (and so every child)
    std::coroutine_handle<> current;  // the innermost frame, resumed next
    WaitKind wait = WaitKind::NextFrame;
    double deadline = 0;              // game or real time, for the timed waits
    std::function<bool()> condition;  // for WaitUntil
    std::int64_t suspendedFrame = 0;
    std::int64_t suspendedStep = 0;
    bool running = false;  // inside resume(): must not be destroyed now
    bool stopRequested = false;
    bool finished = false;
};
}  // namespace routine_detail

class RoutineScheduler {
  public:
    explicit RoutineScheduler(const Clock& clock) : clock_(clock) {}
    ~RoutineScheduler() { DestroyAll(); }
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    RoutineHandle Start(Life owner, Routine routine);
    void Stop(routine_detail::Task& task);
    void StopOwned(const Life& owner);

    // Phase 2, inside each fixed step: routines waiting for a fixed step.
    void ResumeFixedStep();
    // Phase 4: next-frame, timed and conditional waits that are over.
    void ResumeFrame();

    // Destroys the frames of routines whose owner has died (end of frame).
    void DropDeadOwners();
    // Destroys every routine frame (runtime shutdown). Routines started while
    // this runs are dropped.
    void DestroyAll();

    std::size_t size() const { return tasks_.size(); }
    const Clock& clock() const { return clock_; }

  private:
    void Resume(routine_detail::Task& task);
    void Finish(routine_detail::Task& task);
    bool WaitIsOver(routine_detail::Task& task);
    void Compact();

    const Clock& clock_;
    std::vector<std::shared_ptr<routine_detail::Task>> tasks_;
    int depth_ = 0;
    bool shuttingDown_ = false;
};

}  // namespace engine
