/*
 * Moves work into the runtime's queue when Runtime::Inst is set; otherwise logs a warning and
 * discards it unrun.
 */
#include "engine/services/MainThread.h"

#include "engine/Log.h"
#include "engine/Runtime.h"

namespace engine {

void PostToMainThread(std::function<void()> fn) {
    if (Runtime* runtime = Runtime::Inst) {
        runtime->Post(std::move(fn));
        return;
    }
    log::Warning("No runtime: a completion for the main thread was dropped");
}

}  // namespace engine
