#pragma once
// Tweens: a value, a 3-vector or a colour animated from `from` to `to` over
// `duration` seconds, built and tuned in one chain:
//
//   engine::Tween::Vector(screen, &rect, rect.scale, {1, 1, 1}, 0.5f,
//                         [&rect](engine::Vec3 s) { rect.scale = s; })
//       .setEase(engine::Ease::OutExpo)
//       .setIgnoreTimeScale(true)
//       .setOnComplete([] { ... });
//
// `target` is the thing animated (a UI node, a 3D node, or null for a bare
// value): Cancel(target) and IsTweening(target) find tweens by it. The
// setter runs every frame the tween advances; helpers for concrete node types
// (scale, move, alpha, colour) are built on these three.
//
// Timing: tweens advance in phase 5 of the frame, on game time unless
// setIgnoreTimeScale(true). A tween made during a frame first advances in the
// next one; it does not touch its target before then (nor during its delay).
// The last step of every pass applies the end value exactly. Cancelling (by
// handle, by target, or by the owner's destruction) stops it where it is and
// never calls the completion callback.

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/Ease.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {

namespace tween_detail {
struct State;
}

class Tween {
  public:
    // An empty handle: every call on it does nothing.
    Tween() = default;

    static Tween Value(const Object& owner, const void* target, float from, float to,
                       float duration, std::function<void(float)> set);
    static Tween Vector(const Object& owner, const void* target, Vec3 from, Vec3 to, float duration,
                        std::function<void(Vec3)> set);
    static Tween Colour(const Object& owner, const void* target, Color from, Color to,
                        float duration, std::function<void(Color)> set);

    Tween& setEase(Ease ease);
    // Seconds before the first step, on the tween's own time (game or real).
    Tween& setDelay(float seconds);
    // True: runs on real time, unaffected by the time scale (also when it is 0).
    Tween& setIgnoreTimeScale(bool ignore);
    // There and back `loops` times (-1: endless), ending on `from`.
    Tween& setLoopPingPong(int loops = -1);
    // From `from` to `to` `loops` times (-1: endless), jumping back between passes.
    Tween& setLoopClamp(int loops = -1);
    // Called after each step with the eased ratio (0 at `from`, 1 at `to`).
    Tween& setOnUpdate(std::function<void(float ratio)> fn);
    // Called once, after the last step of the last pass.
    Tween& setOnComplete(std::function<void()> fn);

    void Cancel();
    bool running() const;  // false once finished or cancelled
    std::uint64_t id() const;

    // Cancels every tween of `target` (null matches nothing).
    static void Cancel(const void* target);
    static bool IsTweening(const void* target);
    // Cancels every tween made by `owner`.
    static void CancelOwned(const Object& owner);

  private:
    explicit Tween(std::weak_ptr<tween_detail::State> state) : state_(std::move(state)) {}
    static Tween Make(const Object& owner, const void* target, float duration,
                      std::function<void(float)> apply);

    std::weak_ptr<tween_detail::State> state_;
};

}  // namespace engine
