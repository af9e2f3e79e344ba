// The match's physics step as the game runs it: the ball's rules (reach
// tests, in-flight rules), the world's step with its callbacks, the ball's
// node and the camera, with the ball in flight over the table.

#include <benchmark/benchmark.h>

#include <memory>

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "match/Ball.h"
#include "match/Constant.h"
#include "match/TableTennisScene.h"

namespace {

using engine::Vec3;

struct Match {
    engine::Runtime runtime;
    TableTennisScene scene;
    std::unique_ptr<Ball> ball;

    Match() {
        engine::log::SetConsole(false);
        Constant::RestoreInitialValues();
        scene.Build();  // no match mode: the controller stays idle
        ball = std::make_unique<Ball>(scene.objects(), Vec3{3, 2.5f, 0.2f});
        ball->SetBallKinematic(false);
        Constant::Game_start = true;
        Constant::turn = Turn::Opp_turn;  // the local player has struck
    }
    ~Match() {
        ball.reset();
        Constant::RestoreInitialValues();
        engine::log::SetConsole(true);
    }
    void Launch(Vec3 from, Vec3 velocity) {
        ball->SetPosition(from);
        ball->SetVelocity(velocity);
        Constant::oSide_pitch_counter = Constant::sSide_pitch_counter = 0;
    }
};

// A step with the ball high over the table, touching nothing.
void BM_MatchStepInFlight(benchmark::State& state) {
    Match match;
    for (auto _ : state) {
        match.Launch({3, 2.5f, 0.2f}, {-10, 2, 0.5f});
        match.scene.PhysicsStep(engine::Runtime::kFixedStep);
        benchmark::DoNotOptimize(match.ball->position());
    }
}
BENCHMARK(BM_MatchStepInFlight);

// A step in which the ball bounces on the far half and is counted.
void BM_MatchStepWithBounce(benchmark::State& state) {
    Match match;
    for (auto _ : state) {
        match.Launch({-3, match.scene.objects().settings().BallOnTableHeight() + 0.05f, 0.3f},
                     {-8, -4, 0.2f});
        match.scene.PhysicsStep(engine::Runtime::kFixedStep);
        benchmark::DoNotOptimize(Constant::sSide_pitch_counter);
    }
}
BENCHMARK(BM_MatchStepWithBounce);

}  // namespace
