#include "engine/Runtime.h"

#include <cmath>
#include <string>

#include "engine/Log.h"
#include "engine/Math.h"
#include "engine/RuntimeImpl.h"

namespace engine {
namespace {

// A fixed step is due when the accumulator is within this margin of a whole
// step, so 50 frames of 0.02 s at time scale 1 make exactly 50 steps despite
// float rounding.
constexpr double kStepMargin = 1e-7;
// Repeating invocations are never more frequent than this (in practice: once
// per frame).
constexpr float kShortestPeriod = 1e-4f;

Runtime::Impl* RuntimeFor(const char* what) {
    Runtime::Impl* runtime = CurrentRuntime();
    if (!runtime) {
        log::Warning(std::string(what) + " without a runtime: ignored");
        return nullptr;
    }
    return runtime->shuttingDown ? nullptr : runtime;
}

float FiniteSeconds(float seconds, const char* what) {
    if (std::isfinite(seconds)) return seconds;
    log::Warning(std::string(what) + ": a non-finite time is taken as 0");
    return 0;
}

double Now(const Clock& clock, TimeKind kind) {
    return kind == TimeKind::Game ? clock.gameTime : clock.realTime;
}

void DeliverPosted(Runtime::Impl& m) {
    {
        std::lock_guard<std::mutex> lock(m.postMutex);
        m.delivering.swap(m.posted);
    }
    // Work posted while this runs (from any thread) waits for the next frame.
    for (auto& fn : m.delivering) SafeCall("Posted work", fn);
    m.delivering.clear();
}

}  // namespace

// ---- Time ------------------------------------------------------------------

double Time::time() {
    Runtime::Impl* r = CurrentRuntime();
    return r ? r->clock.gameTime : 0;
}

float Time::deltaTime() {
    Runtime::Impl* r = CurrentRuntime();
    if (!r) return 0;
    // Inside a fixed step the frame's time is one step.
    return r->clock.inFixedStep ? Runtime::kFixedStep : r->clock.deltaTime;
}

float Time::unscaledDeltaTime() {
    Runtime::Impl* r = CurrentRuntime();
    return r ? r->clock.unscaledDelta : 0;
}

double Time::realtimeSinceStartup() {
    Runtime::Impl* r = CurrentRuntime();
    return r ? r->clock.realTime : 0;
}

float Time::fixedDeltaTime() {
    return Runtime::kFixedStep;
}

double Time::fixedTime() {
    Runtime::Impl* r = CurrentRuntime();
    return r ? r->clock.fixedTime : 0;
}

float Time::timeScale() {
    Runtime::Impl* r = CurrentRuntime();
    return r ? r->clock.timeScale : 1;
}

void Time::setTimeScale(float scale) {
    Runtime::Impl* r = CurrentRuntime();
    if (!r) {
        log::Warning("Time::setTimeScale without a runtime: ignored");
        return;
    }
    if (std::isnan(scale)) {
        log::Warning("Time::setTimeScale(NaN): the time scale stays " +
                     std::to_string(r->clock.timeScale));
        return;
    }
    r->clock.timeScale = Clamp(scale, 0.f, 100.f);
}

std::int64_t Time::frameCount() {
    Runtime::Impl* r = CurrentRuntime();
    return r ? r->clock.frame : 0;
}

// ---- Runtime ---------------------------------------------------------------

Runtime::Runtime() : impl_(std::make_unique<Impl>()) {}

Runtime::~Runtime() {
    Impl& m = *impl_;
    m.shuttingDown = true;
    // The scene first: its OnDestroy and destructors still find the runtime.
    m.scenes.UnloadActive();
    m.routines.DestroyAll();
    m.tweens.Clear();
    m.invocations.Clear();
    m.preFrame.Clear();
    m.fixedUpdate.Clear();
    m.physicsStep.Clear();
    m.update.Clear();
    m.lateUpdate.Clear();
    std::vector<std::function<void()>> dropped;
    {
        std::lock_guard<std::mutex> lock(m.postMutex);
        dropped.swap(m.posted);
    }
    dropped.clear();
    // From here on nothing may reach the parts being destroyed.
    if (Inst == this) Inst = nullptr;
}

void Runtime::Frame(float realDelta) {
    Impl& m = *impl_;
    if (m.inFrame || m.shuttingDown) {
        log::Error("Runtime::Frame called inside a frame; ignored");
        return;
    }
    if (!std::isfinite(realDelta) || realDelta < 0) {
        log::Warning("Runtime::Frame: a bad frame time (" + std::to_string(realDelta) +
                     ") is taken as 0");
        realDelta = 0;
    }
    m.inFrame = true;
    Clock& c = m.clock;
    ++c.frame;
    c.unscaledDelta = realDelta;
    c.deltaTime = realDelta * c.timeScale;
    c.realTime += realDelta;
    const double gameDelta = double(realDelta) * c.timeScale;
    c.gameTime += gameDelta;

    // 1. Work from other threads, then the platform's input.
    DeliverPosted(m);
    m.preFrame.Run(c.frame);

    // 2. Fixed steps.
    c.accumulator += gameDelta;
    int steps = 0;
    while (steps < kMaxStepsPerFrame && c.accumulator + kStepMargin >= kFixedStep) {
        c.accumulator -= kFixedStep;
        ++steps;
        ++c.fixedSteps;
        c.fixedTime += kFixedStep;
        c.inFixedStep = true;
        m.fixedUpdate.Run(c.frame);
        m.physicsStep.Run(c.frame, kFixedStep);
        m.routines.ResumeFixedStep();
        c.inFixedStep = false;
    }
    // A frame too long for the bound drops the steps it could not run, so the
    // next frames do not fall further and further behind.
    if (c.accumulator + kStepMargin >= kFixedStep) c.accumulator = 0;
    c.lastFrameSteps = steps;

    // 3. Update.
    m.update.Run(c.frame);

    // 4. Timed invocations, then routines.
    m.invocations.RunDue(c.gameTime, c.realTime, c.frame);
    m.routines.ResumeFrame();

    // 5. Tweens.
    m.tweens.Advance();

    // 6. Late update, then a requested scene change.
    m.lateUpdate.Run(c.frame);
    m.scenes.ApplyPendingLoad();
    // Frames of routines whose owner died this frame (a whole scene, say) go
    // now rather than at their next resumption.
    m.routines.DropDeadOwners();
    m.inFrame = false;
}

int Runtime::lastFrameSteps() const {
    return impl_->clock.lastFrameSteps;
}

void Runtime::Post(std::function<void()> fn) {
    if (!fn) return;
    std::lock_guard<std::mutex> lock(impl_->postMutex);
    impl_->posted.push_back(std::move(fn));
}

// ---- frame callbacks -------------------------------------------------------

void OnPreFrame(const Object& owner, std::function<void()> fn) {
    if (Runtime::Impl* r = RuntimeFor("OnPreFrame"))
        r->preFrame.Add(owner.life(), std::move(fn), r->nextFrame());
}

void OnFixedUpdate(const Object& owner, std::function<void()> fn) {
    if (Runtime::Impl* r = RuntimeFor("OnFixedUpdate"))
        r->fixedUpdate.Add(owner.life(), std::move(fn), r->nextFrame());
}

void OnPhysicsStep(const Object& owner, std::function<void(float dt)> fn) {
    if (Runtime::Impl* r = RuntimeFor("OnPhysicsStep"))
        r->physicsStep.Add(owner.life(), std::move(fn), r->nextFrame());
}

void OnUpdate(const Object& owner, std::function<void()> fn) {
    if (Runtime::Impl* r = RuntimeFor("OnUpdate"))
        r->update.Add(owner.life(), std::move(fn), r->nextFrame());
}

void OnLateUpdate(const Object& owner, std::function<void()> fn) {
    if (Runtime::Impl* r = RuntimeFor("OnLateUpdate"))
        r->lateUpdate.Add(owner.life(), std::move(fn), r->nextFrame());
}

void RemoveFrameCallbacks(const Object& owner) {
    Runtime::Impl* r = CurrentRuntime();
    if (!r) return;
    const Life life = owner.life();
    r->preFrame.Remove(life);
    r->fixedUpdate.Remove(life);
    r->physicsStep.Remove(life);
    r->update.Remove(life);
    r->lateUpdate.Remove(life);
}

// ---- timed invocations -----------------------------------------------------

void Invoke(const Object& owner, std::string name, float delay, std::function<void()> fn,
            TimeKind time) {
    Runtime::Impl* r = RuntimeFor("Invoke");
    if (!r || !Alive(owner.life())) return;
    delay = FiniteSeconds(delay, "Invoke");
    r->invocations.Add(owner.life(), std::move(name), Now(r->clock, time) + delay, 0, time,
                       std::move(fn), r->nextFrame());
}

void InvokeRepeating(const Object& owner, std::string name, float delay, float period,
                     std::function<void()> fn, TimeKind time) {
    Runtime::Impl* r = RuntimeFor("InvokeRepeating");
    if (!r || !Alive(owner.life())) return;
    delay = FiniteSeconds(delay, "InvokeRepeating");
    if (!(period >= kShortestPeriod)) {
        log::Warning("InvokeRepeating \"" + name + "\": period " + std::to_string(period) +
                     " is too short; it repeats once per frame");
        period = kShortestPeriod;
    }
    r->invocations.Add(owner.life(), std::move(name), Now(r->clock, time) + delay, period, time,
                       std::move(fn), r->nextFrame());
}

void CancelInvoke(const Object& owner, std::string_view name) {
    if (Runtime::Impl* r = CurrentRuntime()) r->invocations.Cancel(owner.life(), name);
}

void CancelInvoke(const Object& owner) {
    if (Runtime::Impl* r = CurrentRuntime()) r->invocations.Cancel(owner.life());
}

bool IsInvoking(const Object& owner, std::string_view name) {
    Runtime::Impl* r = CurrentRuntime();
    return r && r->invocations.IsInvoking(owner.life(), name);
}

bool IsInvoking(const Object& owner) {
    Runtime::Impl* r = CurrentRuntime();
    return r && r->invocations.IsInvoking(owner.life());
}

}  // namespace engine
