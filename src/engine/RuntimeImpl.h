#pragma once
// The runtime's parts, for the engine's own files (Runtime, routines, tweens).
// Game code uses Runtime.h, Routine.h, Tween.h and SceneManager.h instead.

#include <functional>
#include <mutex>
#include <vector>

#include "engine/CallbackList.h"
#include "engine/Clock.h"
#include "engine/InvocationList.h"
#include "engine/RoutineScheduler.h"
#include "engine/Runtime.h"
#include "engine/SceneManager.h"
#include "engine/TweenScheduler.h"

namespace engine {

struct Runtime::Impl {
    Clock clock;

    std::mutex postMutex;  // the only lock of the game: guards `posted`
    std::vector<std::function<void()>> posted;
    std::vector<std::function<void()>> delivering;  // drained on the main thread

    CallbackList<> preFrame;
    CallbackList<> fixedUpdate;
    CallbackList<float> physicsStep;
    CallbackList<> update;
    CallbackList<> lateUpdate;
    InvocationList invocations;
    RoutineScheduler routines{clock};
    TweenScheduler tweens{clock};
    SceneManager scenes;

    bool inFrame = false;
    bool shuttingDown = false;

    // The first frame an entry registered now may run in: always the next one
    // (registrations made during a frame wait for the next frame's phase).
    std::int64_t nextFrame() const { return clock.frame + 1; }
};

// The live runtime's parts, or null when no runtime exists.
inline Runtime::Impl* CurrentRuntime() {
    Runtime* runtime = Runtime::Inst;
    return runtime ? &runtime->impl() : nullptr;
}

}  // namespace engine
