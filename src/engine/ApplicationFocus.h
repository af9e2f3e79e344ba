#pragma once
// The app going to the background and coming back, as the platform reports it:
// the window minimised or restored, its focus lost or gained (a phone's pause
// and resume take the same path), or the automation's `background S`. Each
// change reaches every subscriber whose owner lives, on the main thread. A
// report of the state the app is already in changes nothing, except the first
// one: the platform reports one return to the foreground when the app starts.

#include <functional>

#include "engine/Object.h"

namespace engine {

class ApplicationFocus {
  public:
    // `paused` true: the app went to the background; false: it came back.
    static void Report(bool paused);
    static bool paused();
    // `fn` gets each change for as long as `owner` lives.
    static void Subscribe(const Object& owner, std::function<void(bool paused)> fn);
    // Forgets the subscribers and the state (a new runtime, tests).
    static void Reset();
};

}  // namespace engine
