#pragma once
// The frame loop. One main thread runs everything; other threads only Post()
// work that the next frame delivers. Every frame, in this order:
//   1. posted work (network and HTTP completions) and pre-frame callbacks
//      (platform events -> input snapshot);
//   2. fixed steps: game time accumulates real frame time x timeScale; while a
//      whole step (fixedDeltaTime of game time) is due, and at most
//      kMaxStepsPerFrame times: fixed-update callbacks, physics callbacks,
//      routines waiting for the fixed step;
//   3. update callbacks;
//   4. due invocations, then routines (next frame, game-time and real-time
//      waits, wait-until);
//   5. tweens;
//   6. late-update callbacks, then a scene load requested during the frame.
// Rendering, when there is a front end, follows Frame().
//
// Every callback has an owner (engine/Object.h): a destroyed owner's work is
// dropped. Callbacks registered during a frame first run in the next frame's
// matching phase.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Object.h"

namespace engine {

enum class TimeKind { Game, Real };

// The clock as game code reads it. Valid while a Runtime exists.
struct Time {
    static double time();                  // game seconds since the runtime started
    static float deltaTime();              // game seconds this frame (0 at timeScale 0)
    static float unscaledDeltaTime();      // real seconds this frame
    static double realtimeSinceStartup();  // real seconds since the runtime started
    static float fixedDeltaTime();         // game seconds of one fixed step (0.02)
    static double fixedTime();             // game time at the current/last fixed step
    static float timeScale();
    static void setTimeScale(float scale);  // clamped to [0, 100]; 0 freezes game time
    static std::int64_t frameCount();
};

class Runtime : public Singleton<Runtime> {
  public:
    static constexpr float kFixedStep = 0.02f;
    static constexpr int kMaxStepsPerFrame = 8;

    Runtime();
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // Runs one frame that took `realDelta` real seconds (tests pass e.g. 1/60).
    void Frame(float realDelta);
    // How many fixed steps the last frame ran.
    int lastFrameSteps() const;

    // Thread-safe: queues fn to run on the main thread at the next frame's start.
    void Post(std::function<void()> fn);

    struct Impl;
    Impl& impl() { return *impl_; }

  private:
    std::unique_ptr<Impl> impl_;
};

// ---- frame callbacks ------------------------------------------------------
void OnPreFrame(const Object& owner, std::function<void()> fn);
void OnFixedUpdate(const Object& owner, std::function<void()> fn);
void OnPhysicsStep(const Object& owner, std::function<void(float dt)> fn);
void OnUpdate(const Object& owner, std::function<void()> fn);
void OnLateUpdate(const Object& owner, std::function<void()> fn);
// Drops every frame callback of `owner` (its other work goes on). Safe from
// inside one of those callbacks.
void RemoveFrameCallbacks(const Object& owner);

// ---- timed invocations ----------------------------------------------------
// Named per owner, like a method name: IsInvoking/CancelInvoke find them by it.
void Invoke(const Object& owner, std::string name, float delay, std::function<void()> fn,
            TimeKind time = TimeKind::Game);
void InvokeRepeating(const Object& owner, std::string name, float delay, float period,
                     std::function<void()> fn, TimeKind time = TimeKind::Game);
void CancelInvoke(const Object& owner, std::string_view name);
void CancelInvoke(const Object& owner);  // every invocation of the owner
bool IsInvoking(const Object& owner, std::string_view name);
bool IsInvoking(const Object& owner);

}  // namespace engine
