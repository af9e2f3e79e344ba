/*
 * Simulates the ball ahead of time in a separate physics world and records where it goes and what
 * it touches. The constructor copies the match's world settings, three colliders and ball
 * properties once; Predict() then reuses that world for each forecast. During a forecast the
 * collision callback and the stepping loop work together through step_ and path_: the loop numbers
 * the step, and the callback files contacts under that number. Predict() returns a reference to
 * the one shared path_, so the next call overwrites the previous result.
 */
#include "match/AutoForecast.h"

#include <algorithm>

#include "match/MatchScene.h"
#include "match/RallyRules.h"

namespace physics = engine::physics;
using engine::Vec3;

namespace {

// A copy of one of the match's colliders, or nothing when it is missing.
void CopyCollider(const physics::World& from, physics::ColliderId id, physics::World& to) {
    const physics::Collider* c = from.collider(id);
    if (!c) return;
    // Every shape that is not a box is read as a plane, so a collider passed here must be one of
    // the two.
    if (c->kind() == physics::ShapeKind::Box) {
        physics::BoxDesc d;
        // The name has to be carried over, because the contact callback tells table, net and floor
        // apart by it.
        d.name = c->name();
        d.tag = c->tag();
        d.centre = c->box().centre;
        d.halfExtents = c->box().halfExtents;
        d.rotation = c->box().rotation;
        d.material = c->material();
        to.AddBox(d);
    } else {
        physics::PlaneDesc d;
        d.name = c->name();
        d.tag = c->tag();
        d.point = c->plane().point;
        d.normal = c->plane().normal;
        d.material = c->material();
        to.AddPlane(d);
    }
}

}  // namespace

// The step itself is included: with bounces at steps 12 and 40, step 11 gives 0, step 12 gives 1
// and step 40 gives 2.
int AutoForecast::Path::LocalBouncesBy(int step) const {
    return static_cast<int>(std::count_if(localBounceSteps.begin(), localBounceSteps.end(),
                                          [step](int s) { return s <= step; }));
}

int AutoForecast::Path::FarBouncesBy(int step) const {
    return static_cast<int>(std::count_if(farBounceSteps.begin(), farBounceSteps.end(),
                                          [step](int s) { return s <= step; }));
}

AutoForecast::AutoForecast(MatchScene& scene) {
    physics::World& match = scene.world();
    // These values are taken once, so a later change to the match's world does not reach the
    // forecast.
    world_.SetGravity(match.gravity());
    world_.SetBounceThreshold(match.bounceThreshold());
    world_.SetContactOffset(match.contactOffset());
    CopyCollider(match, scene.table(), world_);
    CopyCollider(match, scene.net(), world_);
    CopyCollider(match, scene.floor(), world_);

    const MatchSettings& s = scene.settings();
    physics::SphereDesc ball;
    ball.name = "Forecast";
    ball.radius = s.ballRadius;
    ball.mass = s.ballMass;
    ball.drag = s.ballDrag;
    ball.material = s.ballMaterial;
    // The ball is held kinematic between forecasts; Predict() releases it only while it steps the
    // world.
    ball.isKinematic = true;
    ball_ = world_.AddSphere(ball);
    world_.body(ball_)->SetCollisionCallbacks(
        *this, {.onCollisionEnter =
                    [this](const physics::Collision& c) {
                        switch (rally::ContactOf(c.name)) {
                            case rally::Contact::Table:
                                // One collision is one bounce, on the half of its first point.
                                if (c.contacts.empty()) break;
                                // The sign of x picks the half, and a contact at exactly x = 0
                                // counts for neither.
                                if (c.contacts.front().point.x > 0) {
                                    path_.localBounceSteps.push_back(step_);
                                    ++path_.localBounces;
                                    if (path_.firstLocalBounce < 0) path_.firstLocalBounce = step_;
                                } else if (c.contacts.front().point.x < 0) {
                                    path_.farBounceSteps.push_back(step_);
                                    ++path_.farBounces;
                                    if (path_.firstFarBounce < 0) path_.firstFarBounce = step_;
                                }
                                break;
                            case rally::Contact::Net:
                                // Only the first touch is kept; later net contacts leave the step
                                // as it is.
                                if (path_.netStep < 0) path_.netStep = step_;
                                break;
                            case rally::Contact::Floor:
                                if (path_.floorStep < 0) path_.floorStep = step_;
                                break;
                            case rally::Contact::Other:
                                break;
                        }
                    },
                .onCollisionStay = nullptr,
                .onCollisionExit = nullptr});
}

AutoForecast::~AutoForecast() = default;

const AutoForecast::Path& AutoForecast::Predict(Vec3 position, Vec3 velocity, int steps, float dt) {
    path_.points.clear();
    path_.velocities.clear();
    path_.localBounceSteps.clear();
    path_.farBounceSteps.clear();
    // -1 can mean "none" because contacts are filed under steps counted from 1, with 0 being the
    // start.
    path_.firstLocalBounce = path_.firstFarBounce = path_.netStep = path_.floorStep = -1;
    path_.localBounces = path_.farBounces = 0;
    // The start is stored before the checks below, so even a refused forecast has one point and
    // one velocity.
    path_.points.push_back(position);
    path_.velocities.push_back(velocity);
    physics::SphereBody* body = world_.body(ball_);
    // Written as !(dt > 0) so that a NaN step length is refused along with zero and negative ones.
    if (!body || !position.finite() || !velocity.finite() || !(dt > 0)) return path_;

    // Freezing forgets the last forecast's touches; releasing starts afresh.
    body->SetKinematic(true);
    body->SetPosition(position);
    body->SetKinematic(false);
    body->SetVelocity(velocity);
    // step_ must already hold the new number when Step() runs, since the callback stamps contacts
    // with it. With steps = 3 and no floor contact the path has 4 points; a floor contact at step
    // 2 leaves 3.
    for (step_ = 1; step_ <= steps; ++step_) {
        world_.Step(dt);
        path_.points.push_back(body->position());
        path_.velocities.push_back(body->velocity());
        // Checked after the push, so points[floorStep] exists and is the last point.
        if (path_.floorStep >= 0) break;
    }
    body->SetKinematic(true);
    return path_;
}
