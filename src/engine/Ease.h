#pragma once
// Easing curves for tweens. Every curve maps [0, 1] onto itself at the end
// points exactly (f(0) = 0, f(1) = 1); inside, Back and Elastic overshoot and
// Spring wobbles past 1 before settling. Inputs outside [0, 1] are clamped.

#include <array>
#include <string_view>

namespace engine {

enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InSine,
    OutSine,
    InOutSine,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
    Spring,
};

// Every curve, in declaration order.
inline constexpr std::array<Ease, 32> kAllEases = {
    Ease::Linear,      Ease::InQuad,     Ease::OutQuad,      Ease::InOutQuad, Ease::InCubic,
    Ease::OutCubic,    Ease::InOutCubic, Ease::InQuart,      Ease::OutQuart,  Ease::InOutQuart,
    Ease::InQuint,     Ease::OutQuint,   Ease::InOutQuint,   Ease::InSine,    Ease::OutSine,
    Ease::InOutSine,   Ease::InExpo,     Ease::OutExpo,      Ease::InOutExpo, Ease::InCirc,
    Ease::OutCirc,     Ease::InOutCirc,  Ease::InBack,       Ease::OutBack,   Ease::InOutBack,
    Ease::InElastic,   Ease::OutElastic, Ease::InOutElastic, Ease::InBounce,  Ease::OutBounce,
    Ease::InOutBounce, Ease::Spring,
};

// The eased ratio for progress t.
float Evaluate(Ease ease, float t);

// "OutExpo", "Spring", ... (for logs and test names).
std::string_view EaseName(Ease ease);

}  // namespace engine
