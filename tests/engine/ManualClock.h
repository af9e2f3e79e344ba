#pragma once
// A runtime driven by hand: each Frame() is one frame of 1/60 s unless told.

#include <memory>

#include "engine/Object.h"
#include "engine/Runtime.h"

namespace engine::testing {

constexpr float kFrame = 1.f / 60.f;

class ManualClock {
  public:
    ManualClock() : runtime_(std::make_unique<Runtime>()) {}

    Runtime& runtime() { return *runtime_; }
    void Frame(float seconds = kFrame) { runtime_->Frame(seconds); }
    void Frames(int count, float seconds = kFrame) {
        for (int i = 0; i < count; ++i) Frame(seconds);
    }
    // Destroys the runtime before the test's other locals.
    void Shutdown() { runtime_.reset(); }

  private:
    std::unique_ptr<Runtime> runtime_;
};

// An owner the test can destroy at a chosen moment.
struct Owner : Object {};

}  // namespace engine::testing
