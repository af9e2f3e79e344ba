#pragma once
// The runtime's side of tweens: the live tweens and how they advance.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/Clock.h"
#include "engine/Ease.h"
#include "engine/Object.h"

namespace engine {

namespace tween_detail {
enum class Loop { Once, Clamp, PingPong };

struct State {
    Life owner;
    const void* target = nullptr;
    std::function<void(float)> apply;  // eased ratio -> value written to the target
    float duration = 0;
    float delay = 0;
    double elapsed = 0;  // in the current pass
    Ease ease = Ease::Linear;
    bool realTime = false;
    Loop loop = Loop::Once;
    int passesLeft = 1;  // -1: endless
    bool forward = true;
    // Held by pointer so that a callback may replace itself while it runs.
    std::shared_ptr<std::function<void(float)>> onUpdate;
    std::shared_ptr<std::function<void()>> onComplete;
    std::int64_t firstFrame = 0;
    std::uint64_t id = 0;
    bool done = false;
};
}  // namespace tween_detail

class TweenScheduler {
  public:
    explicit TweenScheduler(const Clock& clock) : clock_(clock) {}

    std::shared_ptr<tween_detail::State> Add(Life owner, const void* target, float duration,
                                             std::function<void(float)> apply);
    // Phase 5: every live tween made before this frame takes one step.
    void Advance();

    void Cancel(tween_detail::State& state);
    void Cancel(const void* target);
    void CancelOwned(const Life& owner);
    bool IsTweening(const void* target) const;
    void Clear();
    std::size_t size() const { return tweens_.size(); }

  private:
    void Step(tween_detail::State& s);
    void Compact();

    const Clock& clock_;
    std::vector<std::shared_ptr<tween_detail::State>> tweens_;
    std::uint64_t nextId_ = 1;
    int depth_ = 0;
};

}  // namespace engine
