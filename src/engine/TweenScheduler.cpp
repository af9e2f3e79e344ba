/*
 * Holds the list of live tweens and moves those that are due on by one step per Advance. Step uses
 * up the delay, adds the frame's time to the pass, eases the ratio, calls the setter and
 * callbacks, and then ends the tween or starts its next pass. Ending and cancelling set done;
 * Compact erases such entries, but not while Advance is walking the list, since callbacks may add
 * or cancel tweens.
 */
#include "engine/TweenScheduler.h"

#include <algorithm>

#include "engine/Owners.h"

namespace engine {

using tween_detail::Loop;
using tween_detail::State;

std::shared_ptr<State> TweenScheduler::Add(Life owner, const void* target, float duration,
                                           std::function<void(float)> apply) {
    auto state = std::make_shared<State>();
    state->owner = std::move(owner);
    state->target = target;
    state->duration = duration;
    state->apply = std::move(apply);
    state->firstFrame = clock_.frame + 1;
    state->id = nextId_++;
    tweens_.push_back(state);
    return state;
}

void TweenScheduler::Advance() {
    ++depth_;
    // With the count fixed here and Compact held off by depth_, indexes stay valid and tweens
    // added by callbacks are not visited.
    const std::size_t count = tweens_.size();
    for (std::size_t i = 0; i < count; ++i) {
        // A copy of the pointer, because an Add from a callback may reallocate the vector.
        std::shared_ptr<State> state = tweens_[i];
        if (state->done || state->firstFrame > clock_.frame) continue;
        if (!Alive(state->owner)) {
            state->done = true;
            continue;
        }
        Step(*state);
    }
    --depth_;
    Compact();
}

void TweenScheduler::Step(State& s) {
    float dt = s.realTime ? clock_.unscaledDelta : clock_.deltaTime;
    if (s.delay > 0) {
        s.delay -= dt;
        if (s.delay > 0) return;
        // With 0.01 s of delay left and a 0.016 s frame, delay becomes -0.006 and the tween starts
        // with 0.006 s.
        dt = -s.delay;  // the part of this frame after the delay
        s.delay = 0;
    }
    s.elapsed += dt;
    const float t =
        s.duration > 0 ? static_cast<float>(std::min(1.0, s.elapsed / s.duration)) : 1.f;
    // A backward pass mirrors the time, not the eased result: t = 0.25 is eased at 0.75, so the
    // way back retraces the same curve.
    const float ratio = Evaluate(s.ease, s.forward ? t : 1 - t);

    // Any callback may cancel this tween or destroy its owner.
    auto stopped = [&s] { return s.done || !Alive(s.owner); };
    SafeCall("A tween's setter", s.apply, ratio);
    if (stopped()) return;
    if (s.onUpdate) {
        std::shared_ptr<std::function<void(float)>> onUpdate = s.onUpdate;
        SafeCall("A tween's update callback", *onUpdate, ratio);
        if (stopped()) return;
    }
    if (t < 1) return;

    if (s.passesLeft > 0) --s.passesLeft;
    // done is set before the completion callback, so IsTweening no longer counts this tween while
    // the callback runs.
    if (s.passesLeft == 0) {
        s.done = true;
        if (std::shared_ptr<std::function<void()>> onComplete = std::move(s.onComplete))
            SafeCall("A tween's completion callback", *onComplete);
        return;
    }
    // The next pass starts with what this frame had left, at most one pass.
    s.elapsed = s.duration > 0 ? std::clamp(s.elapsed - s.duration, 0.0, double(s.duration)) : 0;
    // A Clamp loop keeps its direction, so its next pass jumps back to the start.
    if (s.loop == Loop::PingPong) s.forward = !s.forward;
}

void TweenScheduler::Cancel(State& state) {
    state.done = true;
    Compact();
}

void TweenScheduler::Cancel(const void* target) {
    if (!target) return;
    for (auto& s : tweens_)
        if (s->target == target) s->done = true;
    Compact();
}

void TweenScheduler::CancelOwned(const Life& owner) {
    for (auto& s : tweens_)
        if (SameOwner(s->owner, owner)) s->done = true;
    Compact();
}

bool TweenScheduler::IsTweening(const void* target) const {
    if (!target) return false;
    return std::any_of(tweens_.begin(), tweens_.end(), [target](const std::shared_ptr<State>& s) {
        return !s->done && s->target == target && Alive(s->owner);
    });
}

void TweenScheduler::Clear() {
    for (auto& s : tweens_) s->done = true;
    Compact();
}

void TweenScheduler::Compact() {
    if (depth_ > 0) return;
    std::erase_if(tweens_,
                  [](const std::shared_ptr<State>& s) { return s->done || !Alive(s->owner); });
}

}  // namespace engine
