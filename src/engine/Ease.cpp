/*
 * Turns tween progress into an eased ratio. Evaluate settles the end points and out-of-range input
 * itself and passes only values strictly between 0 and 1 to Curve, which picks the formula. Many
 * of the out and in-out curves are derived from an in curve by mirroring, so a change to one of
 * the helpers shows in several curves.
 */
#include "engine/Ease.h"

#include <cmath>
#include <numbers>

namespace engine {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Four parabolas of equal steepness, the last three shifted so that they touch 1 where they meet.
// n1 is d1 squared, so the first arc reaches 1 at t = 1/2.75. The second is centred on 1.5/2.75,
// where it dips to 0.75; at its edges, 0.5/2.75 away, it adds 0.25 and is back at 1.
float OutBounce(float t) {
    constexpr float n1 = 7.5625f;
    constexpr float d1 = 2.75f;
    if (t < 1 / d1) return n1 * t * t;
    if (t < 2 / d1) {
        t -= 1.5f / d1;
        return n1 * t * t + 0.75f;
    }
    if (t < 2.5f / d1) {
        t -= 2.25f / d1;
        return n1 * t * t + 0.9375f;
    }
    t -= 2.625f / d1;
    return n1 * t * t + 0.984375f;
}

// A symmetric in-out from an in curve: the first half runs `in` on 2t, the
// second half mirrors it.
template <class In>
float InOutOf(In in, float t) {
    // With a square as the in curve, t = 0.25 gives 0.25 / 2 = 0.125 and t = 0.75 gives 1 - 0.125
    // = 0.875. The halves join at 0.5 only if in(1) is 1.
    return t < 0.5f ? in(2 * t) / 2 : 1 - in(2 - 2 * t) / 2;
}

float InPower(float t, int power) {
    float r = 1;
    for (int i = 0; i < power; ++i) r *= t;
    return r;
}

// c3 - c1 is 1, which makes the curve end on 1. It is negative while t is below c1 / c3, about
// 0.63; at t = 0.5 it gives roughly -0.09, the pull backwards before the move.
float InBack(float t) {
    constexpr float c1 = 1.70158f;
    constexpr float c3 = c1 + 1;
    return c3 * t * t * t - c1 * t * t;
}

// Both halves give 0.5 at t = 0.5, because the c2 terms cancel there. Changing c2 alters the
// overshoot but keeps the join.
float InOutBack(float t) {
    constexpr float c2 = 1.70158f * 1.525f;
    if (t < 0.5f) return (2 * t) * (2 * t) * ((c2 + 1) * 2 * t - c2) / 2;
    float u = 2 * t - 2;
    return (u * u * ((c2 + 1) * u + c2) + 2) / 2;
}

// A sine with a period of 0.3 in t, whose swing doubles every 0.1. At t = 1 the sine's argument is
// -pi/2, so the result is 1; at t = 0 a remainder of about -0.0005 is left, which Evaluate hides.
float InElastic(float t) {
    constexpr float c4 = 2 * kPi / 3;
    return -std::pow(2.f, 10 * t - 10) * std::sin((t * 10 - 10.75f) * c4);
}

// The mirror of InElastic, written out: it starts at 0 and swings around 1, the swing halving
// every 0.1 of t.
float OutElastic(float t) {
    constexpr float c4 = 2 * kPi / 3;
    return std::pow(2.f, -10 * t) * std::sin((t * 10 - 0.75f) * c4) + 1;
}

// At t = 0.5 the power is 1 and the sine is -1, so both branches give 0.5. The 11.125 offset and
// the 4.5 in c5 must change together to keep that join.
float InOutElastic(float t) {
    constexpr float c5 = 2 * kPi / 4.5f;
    if (t < 0.5f) return -(std::pow(2.f, 20 * t - 10) * std::sin((20 * t - 11.125f) * c5)) / 2;
    return std::pow(2.f, -20 * t + 10) * std::sin((20 * t - 11.125f) * c5) / 2 + 1;
}

// A spring that overshoots, wobbles and settles on 1.
float Spring(float t) {
    // The power of 1 - t fades the wobble out and the last factor shrinks to 1, which leaves t
    // itself at the end. A t above 1 would give a negative base to a fractional power, hence NaN.
    return (std::sin(t * kPi * (0.2f + 2.5f * t * t * t)) * std::pow(1 - t, 2.2f) + t) *
           (1 + 1.2f * (1 - t));
}

// Expects t strictly inside (0, 1), as Evaluate guarantees. An out curve is 1 - in(1 - t): OutQuad
// at 0.5 gives 1 - 0.25 = 0.75.
float Curve(Ease ease, float t) {
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return InPower(t, 2);
        case Ease::OutQuad:
            return 1 - InPower(1 - t, 2);
        case Ease::InOutQuad:
            return InOutOf([](float x) { return InPower(x, 2); }, t);
        case Ease::InCubic:
            return InPower(t, 3);
        case Ease::OutCubic:
            return 1 - InPower(1 - t, 3);
        case Ease::InOutCubic:
            return InOutOf([](float x) { return InPower(x, 3); }, t);
        case Ease::InQuart:
            return InPower(t, 4);
        case Ease::OutQuart:
            return 1 - InPower(1 - t, 4);
        case Ease::InOutQuart:
            return InOutOf([](float x) { return InPower(x, 4); }, t);
        case Ease::InQuint:
            return InPower(t, 5);
        case Ease::OutQuint:
            return 1 - InPower(1 - t, 5);
        case Ease::InOutQuint:
            return InOutOf([](float x) { return InPower(x, 5); }, t);
        case Ease::InSine:
            return 1 - std::cos(t * kPi / 2);
        case Ease::OutSine:
            return std::sin(t * kPi / 2);
        case Ease::InOutSine:
            return -(std::cos(kPi * t) - 1) / 2;
        case Ease::InExpo:
            return std::pow(2.f, 10 * t - 10);
        case Ease::OutExpo:
            // Covers most of the distance early: at t = 0.5 it is already 1 - 1/32, about 0.97.
            return 1 - std::pow(2.f, -10 * t);
        case Ease::InOutExpo:
            return t < 0.5f ? std::pow(2.f, 20 * t - 10) / 2
                            : (2 - std::pow(2.f, -20 * t + 10)) / 2;
        case Ease::InCirc:
            return 1 - std::sqrt(1 - t * t);
        case Ease::OutCirc:
            return std::sqrt(1 - (t - 1) * (t - 1));
        case Ease::InOutCirc:
            return InOutOf([](float x) { return 1 - std::sqrt(1 - x * x); }, t);
        case Ease::InBack:
            return InBack(t);
        case Ease::OutBack:
            return 1 - InBack(1 - t);
        case Ease::InOutBack:
            return InOutBack(t);
        case Ease::InElastic:
            return InElastic(t);
        case Ease::OutElastic:
            return OutElastic(t);
        case Ease::InOutElastic:
            return InOutElastic(t);
        case Ease::InBounce:
            return 1 - OutBounce(1 - t);
        case Ease::OutBounce:
            return OutBounce(t);
        case Ease::InOutBounce:
            return InOutOf([](float x) { return 1 - OutBounce(1 - x); }, t);
        case Ease::Spring:
            return Spring(t);
    }
    // Reached only by a value that is no enumerator, which then moves linearly.
    return t;
}

}  // namespace

// The clamp also keeps the square roots of the Circ curves and the power in Spring within their
// valid range.
float Evaluate(Ease ease, float t) {
    // The end points are pinned: several curves (Expo, Elastic) only come
    // close to 0 or 1 there, and a tween must land on its end value exactly.
    if (!(t > 0)) return 0;  // also NaN
    if (t >= 1) return 1;
    return Curve(ease, t);
}

// The views point at string literals, so they stay valid for the whole run.
std::string_view EaseName(Ease ease) {
    switch (ease) {
        case Ease::Linear:
            return "Linear";
        case Ease::InQuad:
            return "InQuad";
        case Ease::OutQuad:
            return "OutQuad";
        case Ease::InOutQuad:
            return "InOutQuad";
        case Ease::InCubic:
            return "InCubic";
        case Ease::OutCubic:
            return "OutCubic";
        case Ease::InOutCubic:
            return "InOutCubic";
        case Ease::InQuart:
            return "InQuart";
        case Ease::OutQuart:
            return "OutQuart";
        case Ease::InOutQuart:
            return "InOutQuart";
        case Ease::InQuint:
            return "InQuint";
        case Ease::OutQuint:
            return "OutQuint";
        case Ease::InOutQuint:
            return "InOutQuint";
        case Ease::InSine:
            return "InSine";
        case Ease::OutSine:
            return "OutSine";
        case Ease::InOutSine:
            return "InOutSine";
        case Ease::InExpo:
            return "InExpo";
        case Ease::OutExpo:
            return "OutExpo";
        case Ease::InOutExpo:
            return "InOutExpo";
        case Ease::InCirc:
            return "InCirc";
        case Ease::OutCirc:
            return "OutCirc";
        case Ease::InOutCirc:
            return "InOutCirc";
        case Ease::InBack:
            return "InBack";
        case Ease::OutBack:
            return "OutBack";
        case Ease::InOutBack:
            return "InOutBack";
        case Ease::InElastic:
            return "InElastic";
        case Ease::OutElastic:
            return "OutElastic";
        case Ease::InOutElastic:
            return "InOutElastic";
        case Ease::InBounce:
            return "InBounce";
        case Ease::OutBounce:
            return "OutBounce";
        case Ease::InOutBounce:
            return "InOutBounce";
        case Ease::Spring:
            return "Spring";
    }
    return "Unknown";
}

}  // namespace engine
