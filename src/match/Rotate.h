#pragma once
// Spins an object about its vertical axis without end, 100 degrees per
// second of game time, from the Euler angles it had when the spinning began.

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/graph/Node.h"

class Rotate : public engine::Object {
  public:
    static constexpr float kDegreesPerSecond = 100;

    // Starts spinning at once (registers an update callback).
    explicit Rotate(engine::graph::Node& object);

    // One frame of `deltaTime` seconds.
    void Step(float deltaTime);
    engine::Vec3 angles() const { return angles_; }

  private:
    engine::graph::Node& object_;
    engine::Vec3 angles_;
};
