// The physics step as the match runs it: one ball among the floor, the table,
// the net, two rackets and the touch surface, plus the touch ray cast.

#include <benchmark/benchmark.h>

#include "engine/Object.h"
#include "engine/physics/World.h"

namespace {

using engine::Quat;
using engine::Vec3;
using namespace engine::physics;

struct Arena {
    World world;
    ColliderId touch;
    BodyId ball;
    engine::Object owner;
    int enters = 0;

    Arena() {
        PlaneDesc floor;
        floor.name = "TennisCourt";
        floor.material = {0.6f, 0.3f};
        world.AddPlane(floor);
        world.AddBox(Box("Plane", {0, 0.95f, 0}, {5, 0.05f, 2.5f}, {0.88f, 0.1f}));
        world.AddBox(Box("net", {0, 1.25f, 0}, {0.01f, 0.25f, 2.8f}, {0.2f, 0.5f}));
        world.AddBox(Box("Racket", {7.5f, 2.1f, 0}, {0.02f, 0.3f, 0.3f}, {0.5f, 0.2f},
                         Quat::AngleAxis(20, {1, 0, 0})));
        world.AddBox(Box("Racket", {-7.5f, 2.1f, 0}, {0.02f, 0.3f, 0.3f}, {0.5f, 0.2f}));
        BoxDesc surface = Box("SwipeSurface", {4.5f, 2.1f, 0}, {4.5f, 0.01f, 3}, {});
        surface.tag = "RayCourt";
        touch = world.AddBox(surface);
        SphereDesc desc;
        desc.radius = 0.02f;
        desc.drag = 0.1f;
        desc.material = {0.88f, 0.1f};
        ball = world.AddSphere(desc);
        world.IgnoreCollision(ball, touch);
        world.body(ball)->SetCollisionCallbacks(
            owner,
            {.onCollisionEnter = [this](const Collision& c) { enters += int(c.contacts.size()); },
             .onCollisionStay = nullptr,
             .onCollisionExit = nullptr});
    }

    static BoxDesc Box(const char* name, Vec3 centre, Vec3 half, Material material,
                       Quat rotation = Quat::Identity()) {
        BoxDesc d;
        d.name = name;
        d.centre = centre;
        d.halfExtents = half;
        d.rotation = rotation;
        d.material = material;
        return d;
    }

    void Launch(Vec3 from, Vec3 velocity) {
        SphereBody* b = world.body(ball);
        b->SetPosition(from);
        b->SetVelocity(velocity);
    }
};

// A step with the ball high over the table, touching nothing.
void BM_StepInFlight(benchmark::State& state) {
    Arena arena;
    for (auto _ : state) {
        arena.Launch({3, 2, 0.2f}, {-10, 2, 0.5f});
        arena.world.Step(0.02f);
        benchmark::DoNotOptimize(arena.world.body(arena.ball)->position());
    }
}
BENCHMARK(BM_StepInFlight);

// A step in which the ball bounces on the table.
void BM_StepWithBounce(benchmark::State& state) {
    Arena arena;
    for (auto _ : state) {
        arena.Launch({2, 1.05f, 0.2f}, {-10, -3, 0.5f});
        arena.world.Step(0.02f);
        benchmark::DoNotOptimize(arena.world.body(arena.ball)->position());
    }
}
BENCHMARK(BM_StepWithBounce);

// A whole stroke: a second of steps from the racket over the net, a bounce on
// the far half and on to the floor.
void BM_StrokeOfFiftySteps(benchmark::State& state) {
    Arena arena;
    for (auto _ : state) {
        arena.Launch({7, 2.1f, 0}, {-12, 2.5f, 0.3f});
        for (int i = 0; i < 50; ++i) arena.world.Step(0.02f);
        benchmark::DoNotOptimize(arena.world.body(arena.ball)->position());
    }
}
BENCHMARK(BM_StrokeOfFiftySteps);

// The touch ray from the camera to the touch surface.
void BM_TouchRaycast(benchmark::State& state) {
    Arena arena;
    Vec3 camera{12, 5, 0};
    Vec3 direction = Vec3{4, 2.11f, 1} - camera;
    for (auto _ : state) {
        auto hit = arena.world.Raycast(camera, direction);
        benchmark::DoNotOptimize(hit);
    }
}
BENCHMARK(BM_TouchRaycast);

}  // namespace

BENCHMARK_MAIN();
