#pragma once
// Where the ball will be: a private copy of the match's table, net and floor
// in a physics world of its own, stepped ahead from the ball's present
// position and velocity with the match's own fixed step. The built-in player
// uses it the way a person reads the ball's flight; the match's world and the
// ball are never touched.

#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/physics/World.h"

class MatchScene;

class AutoForecast : public engine::Object {
  public:
    // One forecast: points[0] is the start, points[i] the ball after i steps.
    // A bounce step is the step whose move made the contact (-1: none).
    struct Path {
        std::vector<engine::Vec3> points;
        std::vector<engine::Vec3> velocities;
        int firstLocalBounce = -1;  // on the table, x > 0
        int firstFarBounce = -1;    // on the table, x < 0
        int localBounces = 0;       // up to the end of the path
        int farBounces = 0;
        int netStep = -1;
        int floorStep = -1;  // the path ends here

        // Bounces counted on each half by the end of step `step`.
        int LocalBouncesBy(int step) const;
        int FarBouncesBy(int step) const;
        std::vector<int> localBounceSteps, farBounceSteps;
    };

    explicit AutoForecast(MatchScene& scene);
    ~AutoForecast() override;

    // Steps the copy of the ball from (position, velocity) `steps` times, or
    // until it reaches the floor. A non-finite start gives a path of the start only.
    const Path& Predict(engine::Vec3 position, engine::Vec3 velocity, int steps, float dt);
    const Path& path() const { return path_; }

  private:
    engine::physics::World world_;
    engine::physics::BodyId ball_{};
    Path path_;
    int step_ = 0;
};
