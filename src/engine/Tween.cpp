/*
 * Turns animation requests for floats, vectors and colours into one form, a function of the eased
 * ratio, and hands it to the runtime's TweenScheduler. The returned handle holds only a weak
 * pointer to the state that the scheduler keeps, so once a tween has been dropped there, calls on
 * its handle do nothing. The setters change that shared state in place, and the scheduler reads it
 * at its next step.
 */
#include "engine/Tween.h"

#include <cmath>

#include "engine/Log.h"
#include "engine/RuntimeImpl.h"

namespace engine {
namespace {

// from + (to - from) * r, landing on the ends exactly.
float Mix(float from, float to, float r) {
    // Rounding can miss the end: from 1e8 to 1, to - from rounds to -1e8 and the sum gives 0, not
    // 1. Other ratios are not clamped, so 1.1 between 0 and 10 gives 11.
    if (r == 0) return from;
    if (r == 1) return to;
    return from + (to - from) * r;
}

// Negative values become 0 too, but without a warning. A duration of 0 makes every step complete a
// whole pass.
float CheckedSeconds(float seconds, const char* what) {
    if (std::isfinite(seconds)) return seconds > 0 ? seconds : 0.f;
    log::Warning(std::string("Tween: a non-finite ") + what + " is taken as 0");
    return 0;
}

}  // namespace

Tween Tween::Make(const Object& owner, const void* target, float duration,
                  std::function<void(float)> apply) {
    Runtime::Impl* runtime = CurrentRuntime();
    if (!runtime) {
        log::Warning("Tween without a runtime: nothing is animated");
        return {};
    }
    if (!Alive(owner.life())) return {};
    return Tween(runtime->tweens.Add(owner.life(), target, CheckedSeconds(duration, "duration"),
                                     std::move(apply)));
}

Tween Tween::Value(const Object& owner, const void* target, float from, float to, float duration,
                   std::function<void(float)> set) {
    if (!set) return {};
    return Make(owner, target, duration,
                [from, to, set = std::move(set)](float r) { set(Mix(from, to, r)); });
}

Tween Tween::Vector(const Object& owner, const void* target, Vec3 from, Vec3 to, float duration,
                    std::function<void(Vec3)> set) {
    if (!set) return {};
    return Make(owner, target, duration, [from, to, set = std::move(set)](float r) {
        set(Vec3{Mix(from.x, to.x, r), Mix(from.y, to.y, r), Mix(from.z, to.z, r)});
    });
}

Tween Tween::Colour(const Object& owner, const void* target, Color from, Color to, float duration,
                    std::function<void(Color)> set) {
    if (!set) return {};
    return Make(owner, target, duration, [from, to, set = std::move(set)](float r) {
        set(Color{Mix(from.r, to.r, r), Mix(from.g, to.g, r), Mix(from.b, to.b, r),
                  Mix(from.a, to.a, r)});
    });
}

Tween& Tween::setEase(Ease ease) {
    if (auto s = state_.lock(); s && !s->done) s->ease = ease;
    return *this;
}

Tween& Tween::setDelay(float seconds) {
    // Step counts this down and leaves elapsed alone, so a delay set midway pauses the tween,
    // which then resumes where it was.
    if (auto s = state_.lock(); s && !s->done) s->delay = CheckedSeconds(seconds, "delay");
    return *this;
}

Tween& Tween::setIgnoreTimeScale(bool ignore) {
    if (auto s = state_.lock(); s && !s->done) s->realTime = ignore;
    return *this;
}

Tween& Tween::setLoopPingPong(int loops) {
    if (auto s = state_.lock(); s && !s->done) {
        s->loop = tween_detail::Loop::PingPong;
        // One loop is two passes: 3 loops give 6, and 0 is raised to 1 loop, so 2 passes. Step
        // does not count -1 down, hence endless.
        s->passesLeft = loops < 0 ? -1 : 2 * std::max(loops, 1);
    }
    return *this;
}

Tween& Tween::setLoopClamp(int loops) {
    if (auto s = state_.lock(); s && !s->done) {
        s->loop = tween_detail::Loop::Clamp;
        s->passesLeft = loops < 0 ? -1 : std::max(loops, 1);
    }
    return *this;
}

Tween& Tween::setOnUpdate(std::function<void(float)> fn) {
    if (auto s = state_.lock(); s && !s->done)
        s->onUpdate = fn ? std::make_shared<std::function<void(float)>>(std::move(fn)) : nullptr;
    return *this;
}

Tween& Tween::setOnComplete(std::function<void()> fn) {
    if (auto s = state_.lock(); s && !s->done)
        s->onComplete = fn ? std::make_shared<std::function<void()>>(std::move(fn)) : nullptr;
    return *this;
}

void Tween::Cancel() {
    auto s = state_.lock();
    if (!s || s->done) return;
    if (Runtime::Impl* runtime = CurrentRuntime()) runtime->tweens.Cancel(*s);
}

// Already false inside the tween's own completion callback, since done is set before that runs.
// The owner is checked as well because a destroyed owner's tween stays listed until the scheduler
// next cleans up.
bool Tween::running() const {
    auto s = state_.lock();
    return s && !s->done && Alive(s->owner);
}

std::uint64_t Tween::id() const {
    auto s = state_.lock();
    return s ? s->id : 0;
}

void Tween::Cancel(const void* target) {
    if (Runtime::Impl* runtime = CurrentRuntime()) runtime->tweens.Cancel(target);
}

bool Tween::IsTweening(const void* target) {
    Runtime::Impl* runtime = CurrentRuntime();
    return runtime && runtime->tweens.IsTweening(target);
}

void Tween::CancelOwned(const Object& owner) {
    if (Runtime::Impl* runtime = CurrentRuntime()) runtime->tweens.CancelOwned(owner.life());
}

}  // namespace engine
