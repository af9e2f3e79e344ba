#pragma once
// Resumable routines: C++20 coroutines run by the frame loop.
//
//   engine::Routine Blink(Node& n) {
//       for (int i = 0; i < 3; ++i) {
//           n.active = !n.active;
//           co_await engine::WaitRealSeconds(0.2f);
//       }
//   }
//   engine::StartRoutine(screen, Blink(node));
//
// StartRoutine runs the routine at once up to its first wait; after that the
// frame loop resumes it: NextFixedStep in phase 2 (after the physics step),
// the others in phase 4 (after the due invocations). Every wait lasts at least
// until the next frame (or the next fixed step), except WaitUntil on a
// condition that already holds, which goes straight on.
//
// `co_await` on another Routine runs that child as part of the parent, which
// goes on when the child finishes; an exception in the child reaches the
// parent. An exception that leaves a started routine is logged and ends it.
//
// A lambda may be a routine, but its captures live in the lambda object, not
// in the routine's frame: keep such a lambda alive as long as the routine
// runs, or pass what the routine needs as parameters (they are copied into
// the frame).
//
// A routine belongs to its owner: when the owner is destroyed the routine is
// destroyed at the next point where it would resume, never resumed. Stopping a
// routine destroys its frame (and the frames of the children it awaits); a
// routine that stops itself or destroys its owner goes on to its next wait and
// is destroyed there.

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>

#include "engine/Object.h"

namespace engine {

namespace routine_detail {
struct Task;
enum class WaitKind { NextFrame, NextFixedStep, GameSeconds, RealSeconds, Until };
// Records what the suspended coroutine `handle` of `task` waits for.
void Suspend(Task* task, std::coroutine_handle<> handle, WaitKind kind, float seconds,
             std::function<bool()> condition);
}  // namespace routine_detail

class [[nodiscard]] Routine {
  public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct promise_type {
        routine_detail::Task* task = nullptr;  // the started routine this frame runs in
        std::coroutine_handle<> parent;        // the routine awaiting this one, if any
        std::exception_ptr error;

        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(Handle h) noexcept {
                std::coroutine_handle<> parent = h.promise().parent;
                return parent ? parent : std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }
    };

    // Awaiting a child routine: the child starts at once inside the parent.
    struct ChildAwaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        std::coroutine_handle<> await_suspend(Handle parent) noexcept {
            child.promise().task = parent.promise().task;
            child.promise().parent = parent;
            return child;
        }
        void await_resume() const {
            if (child && child.promise().error) std::rethrow_exception(child.promise().error);
        }
    };

    Routine() = default;
    Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Reset();
            handle_ = other.handle_;
            other.handle_ = {};
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    explicit operator bool() const { return static_cast<bool>(handle_); }
    bool done() const { return !handle_ || handle_.done(); }
    Handle handle() const { return handle_; }

    ChildAwaiter operator co_await() & noexcept { return {handle_}; }
    ChildAwaiter operator co_await() && noexcept { return {handle_}; }

  private:
    explicit Routine(Handle h) : handle_(h) {}
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }

    Handle handle_;
};

// A started routine, seen from outside. Cheap to copy; outliving the routine
// (or the runtime) is fine: running() turns false and Stop() does nothing.
class RoutineHandle {
  public:
    RoutineHandle() = default;
    void Stop();
    bool running() const;

  private:
    friend class RoutineScheduler;
    explicit RoutineHandle(std::weak_ptr<routine_detail::Task> task) : task_(std::move(task)) {}
    std::weak_ptr<routine_detail::Task> task_;
};

// Starts `routine` for `owner` (runs it up to its first wait). Without a runtime,
// or with a dead owner, the routine is dropped with a log line.
RoutineHandle StartRoutine(const Object& owner, Routine routine);
// Stops every routine of `owner`.
void StopRoutines(const Object& owner);

// ---- awaitables (only inside a Routine) -----------------------------------
namespace routine_detail {
struct WaitAwaiter {
    WaitKind kind;
    float seconds = 0;
    std::function<bool()> condition;

    bool await_ready() const;
    void await_suspend(Routine::Handle h) {
        Suspend(h.promise().task, h, kind, seconds, std::move(condition));
    }
    void await_resume() const noexcept {}
};
}  // namespace routine_detail

// Resumes in the next frame's phase 4.
inline routine_detail::WaitAwaiter NextFrame() {
    return {routine_detail::WaitKind::NextFrame, 0, {}};
}
// Resumes at the next fixed step, after its physics step.
inline routine_detail::WaitAwaiter NextFixedStep() {
    return {routine_detail::WaitKind::NextFixedStep, 0, {}};
}
// Waits `seconds` of game time (frozen while the time scale is 0).
inline routine_detail::WaitAwaiter WaitSeconds(float seconds) {
    return {routine_detail::WaitKind::GameSeconds, seconds, {}};
}
// Waits `seconds` of real time, whatever the time scale.
inline routine_detail::WaitAwaiter WaitRealSeconds(float seconds) {
    return {routine_detail::WaitKind::RealSeconds, seconds, {}};
}
// Waits until `condition` holds, checked once per frame in phase 4. A condition
// that throws ends the routine (logged).
//
// GCC 12 destroys the temporary awaiter of `co_await WaitUntil(...)` twice. A
// condition that owns something (a shared pointer, a string) must therefore be
// awaited from a named local: `auto done = WaitUntil(...); co_await done;`.
// Conditions that capture only pointers or nothing are stored inside the
// std::function and are not harmed.
inline routine_detail::WaitAwaiter WaitUntil(std::function<bool()> condition) {
    return {routine_detail::WaitKind::Until, 0, std::move(condition)};
}

}  // namespace engine
