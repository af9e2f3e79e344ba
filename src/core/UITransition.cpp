/*
 * Moves two strips in mirror image from one tweened value; the single tween handle is cancelled by
 * a new move and by the destructor.
 */
#include "core/UITransition.h"

#include <cmath>

#include "engine/Log.h"

UITransition::UITransition(engine::ui::Node& root)
    : BlueStrip(root.Require("BlueStrip")), YellowStrip(root.Require("YellowStrip")) {}

UITransition::~UITransition() {
    move_.Cancel();
}

void UITransition::MoveStrips(float from, float to) {
    if (!std::isfinite(from) || !std::isfinite(to)) {
        engine::log::Warning("UITransition: strips cannot move from " + std::to_string(from) +
                             " to " + std::to_string(to));
        return;
    }
    move_.Cancel();
    move_ = engine::Tween::Value(*this, this, from, to, kSeconds,
                                 [this](float value) { SetStrips(value); })
                .setEase(engine::Ease::OutExpo)
                .setIgnoreTimeScale(true);
}

void UITransition::SetStrips(float value) {
    // At value 800 blue sits at x -800 and yellow at 800; at 0 both are at 0.
    BlueStrip.anchoredPosition.x = -value;
    YellowStrip.anchoredPosition.x = value;
}
