/*
 * Builds ready-made bodies for physics tests and records what happens to them. Small functions
 * fill the description structs, the court's constructor adds them to its world and keeps the ids,
 * and a test adds its own ball. A recorder attached to that ball stores its callbacks in order of
 * arrival, to be counted afterwards by kind and by the other collider's name.
 */
#pragma once
// A small court for the physics tests: floor, table top, net and a racket,
// with a ball and a recorder of its collision callbacks.

#include <string>
#include <utility>
#include <vector>

#include "engine/Object.h"
#include "engine/physics/World.h"

namespace engine::physics::testing {

constexpr float kStep = 0.02f;
// A ball resting on the table therefore has its centre at y = 1.02.
constexpr float kBallRadius = 0.02f;
constexpr float kTableTop = 1.0f;
constexpr float kNetHalfThickness = 0.01f;

inline BoxDesc Box(std::string name, Vec3 centre, Vec3 halfExtents, Material material,
                   Quat rotation = Quat::Identity(), std::string tag = "") {
    BoxDesc d;
    d.name = std::move(name);
    d.tag = std::move(tag);
    d.centre = centre;
    d.halfExtents = halfExtents;
    d.rotation = rotation;
    d.material = material;
    return d;
}

inline PlaneDesc Plane(std::string name, Vec3 point, Vec3 normal, Material material) {
    PlaneDesc d;
    d.name = std::move(name);
    d.point = point;
    d.normal = normal;
    d.material = material;
    return d;
}

struct Court {
    World world;
    ColliderId floor, table, net, racket;

    Court() {
        floor = world.AddPlane(Plane("TennisCourt", {0, 0, 0}, {0, 1, 0}, {0.6f, 0.3f}));
        // The centre is half a thickness below the top: 0.95 plus 0.05 gives a surface at exactly
        // 1.0.
        table =
            world.AddBox(Box("Plane", {0, kTableTop - 0.05f, 0}, {5, 0.05f, 2.5f}, {0.88f, 0.1f}));
        // Stands on the table from y = 1.0 to 1.5 and reaches 0.3 past its sides in z, 2.8 against
        // 2.5.
        net = world.AddBox(
            Box("net", {0, kTableTop + 0.25f, 0}, {kNetHalfThickness, 0.25f, 2.8f}, {0.2f, 0.5f}));
        racket = world.AddBox(Box("Racket", {7.5f, 2.1f, 0}, {0.02f, 0.3f, 0.3f}, {0.5f, 0.2f},
                                  Quat::Identity(), "Player"));
    }
};

struct Recorded {
    enum Kind { Enter, Stay, Exit } kind;
    std::string name;
    std::vector<ContactPoint> contacts;
    Vec3 velocity;
};

// Records every callback of one body.
class Recorder : public Object {
  public:
    // The callbacks hold this recorder's address, so it must not be moved after attaching. The id
    // must name an existing body, since the result is used unchecked.
    void Attach(World& world, BodyId body) {
        world.body(body)->SetCollisionCallbacks(
            *this, {.onCollisionEnter = [this](const Collision& c) { Add(Recorded::Enter, c); },
                    .onCollisionStay = [this](const Collision& c) { Add(Recorded::Stay, c); },
                    .onCollisionExit = [this](const Collision& c) { Add(Recorded::Exit, c); }});
    }
    int Count(Recorded::Kind kind, const std::string& name) const {
        int n = 0;
        // The condition counts as 1 or 0, so the sum is the number of matches.
        for (const Recorded& r : events) n += r.kind == kind && r.name == name;
        return n;
    }
    std::vector<Recorded> events;

  private:
    void Add(Recorded::Kind kind, const Collision& c) {
        // Name and contacts are copied, so events stay readable after the callback has returned.
        // The values follow the field order of Recorded.
        events.push_back({kind,
                          std::string(c.name),
                          {c.contacts.begin(), c.contacts.end()},
                          c.relativeVelocity});
    }
};

inline SphereDesc Ball(Vec3 position, Vec3 velocity = {}, float bounciness = 0.88f) {
    SphereDesc d;
    d.name = "Ball";
    d.position = position;
    d.velocity = velocity;
    d.radius = kBallRadius;
    d.mass = 0.0027f;
    // Bounciness comes first in a material, as in the pairs the court uses.
    d.material = {bounciness, 0.1f};
    return d;
}

}  // namespace engine::physics::testing
