/*
 * Connects coroutine code to the frame loop. A waiting routine records in its Task which handle to
 * resume and what ends the wait, while starting and stopping are passed to the current runtime's
 * scheduler. A RoutineHandle holds its Task weakly and must lock it before each use.
 */
#include "engine/Routine.h"

#include <cmath>
#include <string>

#include "engine/Log.h"
#include "engine/RuntimeImpl.h"

namespace engine {
namespace routine_detail {

void Suspend(Task* task, std::coroutine_handle<> handle, WaitKind kind, float seconds,
             std::function<bool()> condition) {
    if (!task) {
        log::Error("A routine waited without having been started; it will not resume");
        return;
    }
    if (!std::isfinite(seconds) || seconds < 0) {
        if (!std::isfinite(seconds))
            log::Warning("A routine asked to wait a non-finite time; it waits one frame");
        seconds = 0;
    }
    const Clock& clock = *task->clock;
    // This is the frame that waits, possibly a child's, so the scheduler resumes there directly
    // and not at the root.
    task->current = handle;
    task->wait = kind;
    task->condition = std::move(condition);
    // The scheduler resumes only in a later frame or step than the one recorded here, so even a
    // zero-second wait does not continue in the same pass.
    task->suspendedFrame = clock.frame;
    task->suspendedStep = clock.fixedSteps;
    task->deadline = 0;
    if (kind == WaitKind::GameSeconds) task->deadline = clock.gameTime + seconds;
    if (kind == WaitKind::RealSeconds) task->deadline = clock.realTime + seconds;
}

bool WaitAwaiter::await_ready() const {
    if (kind != WaitKind::Until) return false;
    if (!condition) {
        log::Warning("WaitUntil without a condition goes straight on");
        return true;
    }
    // True skips the suspension altogether. An exception thrown here surfaces at the co_await
    // inside the routine, which can catch it.
    return condition();
}

}  // namespace routine_detail

void RoutineHandle::Stop() {
    std::shared_ptr<routine_detail::Task> task = task_.lock();
    if (!task || task->finished) return;
    if (Runtime::Impl* runtime = CurrentRuntime()) runtime->routines.Stop(*task);
}

bool RoutineHandle::running() const {
    std::shared_ptr<routine_detail::Task> task = task_.lock();
    return task && !task->finished && Alive(task->owner);
}

RoutineHandle StartRoutine(const Object& owner, Routine routine) {
    Runtime::Impl* runtime = CurrentRuntime();
    if (!runtime) {
        log::Warning("StartRoutine without a runtime: the routine is dropped");
        return {};
    }
    return runtime->routines.Start(owner.life(), std::move(routine));
}

void StopRoutines(const Object& owner) {
    if (Runtime::Impl* runtime = CurrentRuntime()) runtime->routines.StopOwned(owner.life());
}

}  // namespace engine
