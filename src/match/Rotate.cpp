/*
 * Advances a stored angle each frame and writes it to the node.
 */
#include "match/Rotate.h"

#include <cmath>

#include "engine/Runtime.h"

Rotate::Rotate(engine::graph::Node& object) : object_(object), angles_(object.localEulerAngles()) {
    engine::OnUpdate(*this, [this] { Step(engine::Time::deltaTime()); });
}

void Rotate::Step(float deltaTime) {
    // A NaN added to the angle would stay there for good.
    if (!std::isfinite(deltaTime)) return;
    angles_.y = std::fmod(angles_.y + kDegreesPerSecond * deltaTime, 360.f);
    object_.setLocalEulerAngles(angles_);
}
