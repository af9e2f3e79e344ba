/*
 * Start() registers a task and runs it to its first wait; the two resume passes then pick the
 * tasks whose waits are over. Game code running inside a pass may start or stop other routines, so
 * the passes walk by index up to the size at entry, hold a shared pointer to the current task, and
 * raise depth_ to keep finished tasks in the vector until the outermost pass ends. Stopping a
 * running routine only flags it.
 */
#include "engine/RoutineScheduler.h"

#include <string>

#include "engine/Log.h"
#include "engine/Owners.h"

namespace engine {

using routine_detail::Task;
using routine_detail::WaitKind;

namespace {

// Timed waits end within this margin, so that 30 frames of 1/60 s end a 0.5 s
// wait despite float rounding of the frame times.
constexpr double kDueMargin = 1e-6;

// An exception_ptr cannot be inspected directly, so it is rethrown and sorted by type. It must not
// be null.
std::string Describe(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown exception";
    }
}

}  // namespace

RoutineHandle RoutineScheduler::Start(Life owner, Routine routine) {
    if (shuttingDown_) return {};
    if (routine.done()) {
        log::Warning("StartRoutine: the routine has already run to its end");
        return {};
    }
    if (!Alive(owner)) {
        log::Warning("StartRoutine: the owner is already destroyed; the routine is dropped");
        return {};
    }
    auto task = std::make_shared<Task>();
    task->owner = std::move(owner);
    task->root = std::move(routine);
    // Each awaited child copies this pointer from its parent, so every frame of the routine
    // records its waits in the same task.
    task->root.handle().promise().task = task.get();
    task->current = task->root.handle();
    task->clock = &clock_;
    task->suspendedFrame = clock_.frame;
    // Registered before the first resume so that StopOwned() called from inside the routine
    // already finds it. If the routine ends in that first run, the returned handle is not running.
    tasks_.push_back(task);
    Resume(*task);
    return RoutineHandle(task);
}

void RoutineScheduler::Stop(Task& task) {
    if (task.finished) return;
    if (task.running) {
        task.stopRequested = true;  // destroyed when it next waits
        return;
    }
    Finish(task);
}

void RoutineScheduler::StopOwned(const Life& owner) {
    ++depth_;
    // Routines started by destructors of the frames stopped here land beyond count and are left
    // running.
    const std::size_t count = tasks_.size();
    for (std::size_t i = 0; i < count; ++i) {
        std::shared_ptr<Task> task = tasks_[i];
        if (SameOwner(task->owner, owner)) Stop(*task);
    }
    --depth_;
    Compact();
}

void RoutineScheduler::ResumeFixedStep() {
    ++depth_;
    const std::size_t count = tasks_.size();
    for (std::size_t i = 0; i < count; ++i) {
        std::shared_ptr<Task> task = tasks_[i];
        if (task->finished || task->running) continue;
        if (!Alive(task->owner)) {
            Finish(*task);
            continue;
        }
        // The step must be later than the recorded one: a wait begun at step 7 ends at step 8, not
        // in the pass that began it.
        if (task->wait == WaitKind::NextFixedStep && task->suspendedStep < clock_.fixedSteps)
            Resume(*task);
    }
    --depth_;
    Compact();
}

void RoutineScheduler::ResumeFrame() {
    ++depth_;
    const std::size_t count = tasks_.size();
    for (std::size_t i = 0; i < count; ++i) {
        std::shared_ptr<Task> task = tasks_[i];
        if (task->finished || task->running) continue;
        if (!Alive(task->owner)) {
            Finish(*task);
            continue;
        }
        if (WaitIsOver(*task)) Resume(*task);
    }
    --depth_;
    Compact();
}

bool RoutineScheduler::WaitIsOver(Task& task) {
    // This applies to every kind of wait: WaitSeconds(0) begun in frame 10 is due at once but
    // resumes in frame 11.
    if (task.wait == WaitKind::NextFixedStep || clock_.frame <= task.suspendedFrame) return false;
    switch (task.wait) {
        case WaitKind::NextFrame:
            return true;
        case WaitKind::GameSeconds:
            return clock_.gameTime + kDueMargin >= task.deadline;
        case WaitKind::RealSeconds:
            return clock_.realTime + kDueMargin >= task.deadline;
        case WaitKind::Until: {
            // The condition may stop this routine: keep the frame alive meanwhile.
            task.running = true;
            bool met = false;
            auto check = [&] { met = task.condition(); };
            if (!SafeCall("A routine's wait condition", check)) task.stopRequested = true;
            task.running = false;
            // Returning false even when the condition held keeps ResumeFrame() from resuming the
            // frame just destroyed.
            if (task.stopRequested || !Alive(task.owner)) {
                Finish(task);
                return false;
            }
            return met;
        }
        case WaitKind::NextFixedStep:
            return false;
    }
    return false;
}

void RoutineScheduler::Resume(Task& task) {
    task.running = true;
    // Returns when some frame in the chain waits or the root ends. A child that finishes passes
    // control to its parent within this same call.
    task.current.resume();
    task.running = false;
    if (task.root.done()) {
        if (std::exception_ptr error = task.root.handle().promise().error)
            log::Error("A routine ended with an exception: " + Describe(error));
        Finish(task);
    } else if (task.stopRequested || !Alive(task.owner)) {
        Finish(task);
    }
}

void RoutineScheduler::Finish(Task& task) {
    if (task.finished) return;
    task.finished = true;
    task.current = {};
    // Destroying the frames runs the destructors of the routine's locals, which
    // may call back into the runtime; the task is already marked finished.
    Routine dying = std::move(task.root);
    // Both locals are destroyed on return, after Compact(), so callbacks from their destructors do
    // not meet a half-finished removal. Callers must hold their own shared pointer, since
    // Compact() may release the vector's.
    std::function<bool()> condition = std::move(task.condition);
    Compact();
}

void RoutineScheduler::DropDeadOwners() {
    ++depth_;
    const std::size_t count = tasks_.size();
    for (std::size_t i = 0; i < count; ++i) {
        std::shared_ptr<Task> task = tasks_[i];
        if (!task->finished && !task->running && !Alive(task->owner)) Finish(*task);
    }
    --depth_;
    Compact();
}

void RoutineScheduler::DestroyAll() {
    // Set first, so that Start() refuses routines launched by the destructors that run below.
    shuttingDown_ = true;
    ++depth_;
    for (std::size_t i = 0; i < tasks_.size(); ++i) {
        std::shared_ptr<Task> task = tasks_[i];
        if (task->running) {
            log::Error("The runtime was destroyed inside a routine; its frame is left alone");
            continue;
        }
        Finish(*task);
    }
    --depth_;
    Compact();
}

void RoutineScheduler::Compact() {
    // Erasing during a pass would shift later tasks down, making the index loops skip some and
    // read past the end.
    if (depth_ > 0) return;
    std::erase_if(tasks_, [](const std::shared_ptr<Task>& t) { return t->finished; });
}

}  // namespace engine
