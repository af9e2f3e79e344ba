#pragma once
// How services that work on other threads hand results back to the game: a
// function that queues work for the main thread. The game uses the runtime's
// queue; tests pass a queue they drain by hand.

#include <functional>

namespace engine {

using PostFunction = std::function<void(std::function<void()>)>;

// Queues `fn` on the runtime (engine::Runtime::Inst->Post). Without a runtime the
// work is dropped with a log line. Safe from any thread while the runtime lives.
void PostToMainThread(std::function<void()> fn);

}  // namespace engine
