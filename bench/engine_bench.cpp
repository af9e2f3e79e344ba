// The runtime's frame as the game loads it: live tweens, resumable routines,
// timed invocations and frame callbacks. Each benchmark iteration is one frame
// of 1/60 s, so the reported time is the cost of one frame.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/Runtime.h"
#include "engine/Tween.h"

namespace {

// Each frame benchmark fills a fresh runtime with endless work, runs one untimed frame, then times
// repeated frames over that constant load. Tweens write into nodes, while routines, invocations
// and callbacks bump a shared counter that is handed to DoNotOptimize. The load is measured
// combined and by kind, so a slower combined frame can be traced to one of them. The last
// benchmark runs no frames and times starting routines instead.
constexpr float kFrame = 1.f / 60.f;

struct Node {
    engine::Vec3 scale;
    float fill = 0;
};

// Never finishes, so the load stays constant. It holds the counter by reference, which must
// outlive the routine.
engine::Routine Ticker(int& counter) {
    for (;;) {
        co_await engine::NextFrame();
        ++counter;
    }
}

engine::Routine Waiter(int& counter, float seconds) {
    for (;;) {
        co_await engine::WaitSeconds(seconds);
        ++counter;
    }
}

// Endless ping-pong scale tweens, the lobby's most common animation.
void AddTweens(const engine::Object& owner, std::vector<Node>& nodes) {
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        // The tween keeps this raw pointer, so the vector must not grow or move its elements
        // afterwards.
        Node* node = &nodes[i];
        // Each duration is 1 ms longer than the one before, from 0.5 s for node 0 to 1.499 s for
        // node 999, so the tweens do not all turn round in the same frame.
        engine::Tween::Vector(owner, node, {0, 0, 0}, {1, 1, 1}, 0.5f + 0.001f * float(i),
                              [node](engine::Vec3 s) { node->scale = s; })
            .setEase(engine::Ease::OutExpo)
            .setLoopPingPong();
    }
}

void BM_FrameWithTweensAndRoutines(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    engine::Runtime runtime;
    engine::Object owner;
    std::vector<Node> nodes(count);
    int counter = 0;
    AddTweens(owner, nodes);
    for (std::size_t i = 0; i < count; ++i) engine::StartRoutine(owner, Ticker(counter));
    // One frame outside the timed loop keeps first-frame costs out of the figure.
    runtime.Frame(kFrame);
    for (auto _ : state) {
        runtime.Frame(kFrame);
        benchmark::DoNotOptimize(counter);
    }
    state.SetLabel("time per frame");
    // Each count stands for one tween and one routine, so 1000 gives 2000 items a frame.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(2 * count));
}
BENCHMARK(BM_FrameWithTweensAndRoutines)->Arg(1000)->Arg(100)->Arg(10000);

void BM_FrameWithTweens(benchmark::State& state) {
    engine::Runtime runtime;
    engine::Object owner;
    std::vector<Node> nodes(static_cast<std::size_t>(state.range(0)));
    AddTweens(owner, nodes);
    runtime.Frame(kFrame);
    for (auto _ : state) runtime.Frame(kFrame);
    state.SetLabel("time per frame");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameWithTweens)->Arg(1000);

void BM_FrameWithRoutines(benchmark::State& state) {
    engine::Runtime runtime;
    engine::Object owner;
    int counter = 0;
    // Half resume every frame, half wait for a second of game time.
    for (int i = 0; i < state.range(0); ++i)
        engine::StartRoutine(owner, i % 2 ? Ticker(counter) : Waiter(counter, 1.f));
    runtime.Frame(kFrame);
    for (auto _ : state) {
        runtime.Frame(kFrame);
        benchmark::DoNotOptimize(counter);
    }
    state.SetLabel("time per frame");
    // Waiting routines count as items too, so this is a rate per live routine, not per resume.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameWithRoutines)->Arg(1000);

void BM_FrameWithInvocationsAndCallbacks(benchmark::State& state) {
    engine::Runtime runtime;
    std::vector<std::unique_ptr<engine::Object>> owners;
    int counter = 0;
    for (int i = 0; i < state.range(0); ++i) {
        owners.push_back(std::make_unique<engine::Object>());
        // At 1/60 s a frame, 0.1 s comes due about every sixth frame, while the update callback
        // below is per frame.
        engine::InvokeRepeating(*owners.back(), "Tick", 0, 0.1f, [&counter] { ++counter; });
        engine::OnUpdate(*owners.back(), [&counter] { ++counter; });
    }
    runtime.Frame(kFrame);
    for (auto _ : state) {
        runtime.Frame(kFrame);
        benchmark::DoNotOptimize(counter);
    }
    state.SetLabel("time per frame");
}
BENCHMARK(BM_FrameWithInvocationsAndCallbacks)->Arg(1000);

// Starting and finishing routines: the cost a screen pays per routine.
void BM_StartAndFinishRoutine(benchmark::State& state) {
    engine::Runtime runtime;
    engine::Object owner;
    int counter = 0;
    // The counter is a parameter because a coroutine lambda's captures live in the lambda object,
    // not in the coroutine's frame.
    auto once = [](int& c) -> engine::Routine {
        ++c;
        co_return;
    };
    for (auto _ : state) engine::StartRoutine(owner, once(counter));
    benchmark::DoNotOptimize(counter);
}
BENCHMARK(BM_StartAndFinishRoutine);

}  // namespace
