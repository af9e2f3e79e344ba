/*
 * Drives a Runtime by hand through ManualClock and checks what one frame does and in what order.
 * Callbacks, routines, tweens and posted work write to a local trace or counter, which is compared
 * after each Frame() call. The tests also pin down what may happen during a frame: removing and
 * adding callbacks, destroying an owner, throwing, calling Frame() again and posting more work.
 * What the callbacks capture is declared so that it is still alive whenever they run.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/ManualClock.h"
#include "engine/Routine.h"
#include "engine/Runtime.h"
#include "engine/SceneManager.h"
#include "engine/Tween.h"

using namespace engine;
using namespace engine::testing;

namespace {

struct RecordingScene : Scene {
    explicit RecordingScene(std::vector<std::string>& t) : trace(t) {}
    void Build() override { trace.push_back("build " + name()); }
    void OnDestroy() override { trace.push_back("destroy " + name()); }
    std::vector<std::string>& trace;
};

TEST(FrameOrder, PhasesRunInOrderAndTheSceneLoadsLast) {
    std::vector<std::string> trace;  // the runtime's end destroys the scene, which writes here
    ManualClock clock;
    Owner owner;
    SceneManager::Inst->Register("Menu", [&] { return std::make_unique<RecordingScene>(trace); });

    // The callbacks are registered out of phase order, so the expected trace can only come from
    // the phases themselves.
    OnLateUpdate(owner, [&] { trace.push_back("late"); });
    OnUpdate(owner, [&] {
        trace.push_back("update");
        if (Time::frameCount() == 2) {
            // The request only takes note of the scene: "requested" is traced at once, but "build
            // Menu" comes after "late", when the frame's other phases are over.
            SceneManager::Inst->LoadScene("Menu");  // requested mid-frame
            trace.push_back("requested");
        }
    });
    OnPhysicsStep(owner, [&](float) { trace.push_back("physics"); });
    OnFixedUpdate(owner, [&] { trace.push_back("fixed"); });
    OnPreFrame(owner, [&] { trace.push_back("pre"); });
    clock.runtime().Post([&] { trace.push_back("posted"); });
    // With a delay of 0 this runs in the first frame, after the updates, and only once: the second
    // trace has no "invoke".
    Invoke(owner, "Due", 0, [&] { trace.push_back("invoke"); });
    // The lambda is kept in a variable because a coroutine lambda reaches its captures through the
    // closure object, which must outlive every resumption.
    auto routine = [&]() -> Routine {
        for (;;) {
            co_await NextFrame();
            trace.push_back("routine");
        }
    };
    auto fixedRoutine = [&]() -> Routine {
        for (;;) {
            co_await NextFixedStep();
            trace.push_back("fixed routine");
        }
    };
    StartRoutine(owner, routine());
    StartRoutine(owner, fixedRoutine());
    Tween::Value(owner, nullptr, 0, 1, 10, [&](float) { trace.push_back("tween"); });

    // Each frame of 0.02 s is expected to hold exactly one fixed step.
    clock.Frame(0.02f);
    EXPECT_EQ(trace, (std::vector<std::string>{"posted", "pre", "fixed", "physics", "fixed routine",
                                               "update", "invoke", "routine", "tween", "late"}));
    trace.clear();
    clock.Frame(0.02f);
    EXPECT_EQ(trace,
              (std::vector<std::string>{"pre", "fixed", "physics", "fixed routine", "update",
                                        "requested", "routine", "tween", "late", "build Menu"}));
    EXPECT_EQ(SceneManager::Inst->activeSceneName(), "Menu");
}

TEST(FrameCallbacks, ACallbackMayRemoveItselfAndAddOthers) {
    ManualClock clock;
    auto self = std::make_unique<Owner>();
    Owner other;
    std::vector<std::string> trace;
    int selfCalls = 0;
    OnUpdate(*self, [&] {
        ++selfCalls;
        trace.push_back("self");
        OnUpdate(other, [&] { trace.push_back("added"); });
        // The list is being walked at this moment. The removal must neither skip "other" in this
        // frame nor let this callback run again in the next.
        RemoveFrameCallbacks(*self);
    });
    OnUpdate(other, [&] { trace.push_back("other"); });
    clock.Frame();
    // The added callback waits for the next frame; the other still runs now.
    EXPECT_EQ(trace, (std::vector<std::string>{"self", "other"}));
    trace.clear();
    clock.Frame();
    EXPECT_EQ(trace, (std::vector<std::string>{"other", "added"}));
    EXPECT_EQ(selfCalls, 1);
}

TEST(FrameCallbacks, ACallbackDestroyingItsOwnOwnerIsSafe) {
    ManualClock clock;
    auto owner = std::make_unique<Owner>();
    int calls = 0;
    OnUpdate(*owner, [&] {
        ++calls;
        owner.reset();  // the callback itself lives on until the list is done
    });
    // The owner dies in the update phase, so this later callback of the same frame must not run;
    // if it did, calls would reach 2.
    OnLateUpdate(*owner, [&] { ++calls; });
    clock.Frames(3);
    EXPECT_EQ(calls, 1);
}

TEST(FrameCallbacks, ThrowingCallbacksAreLoggedAndTheOthersRun) {
    ManualClock clock;
    Owner owner;
    int after = 0;
    // Registered ahead of the counter, so an exception that ended the phase would leave after
    // below 2.
    OnUpdate(owner, [] { throw std::runtime_error("update fault"); });
    OnUpdate(owner, [&] { ++after; });
    clock.Frames(2);
    EXPECT_EQ(after, 2);
}

TEST(FrameCallbacks, FrameInsideAFrameIsRefused) {
    ManualClock clock;
    Owner owner;
    int updates = 0;
    OnUpdate(owner, [&] {
        ++updates;
        // The inner call must return without running a frame. Otherwise it would reach this
        // callback again and recurse without end.
        clock.Frame();
    });
    clock.Frame();
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(Time::frameCount(), 1);
}

TEST(Post, WorkFromOtherThreadsRunsOnTheNextFrame) {
    ManualClock clock;
    std::vector<int> delivered;
    std::vector<std::thread> threads;
    // The value carries thread and sequence: 2005 is item 5 of thread 2, and dividing by 1000
    // gives the thread back.
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 100; ++i)
                clock.runtime().Post([&delivered, t, i] { delivered.push_back(t * 1000 + i); });
        });
    }
    // After the joins all 400 items are queued and no other thread runs. Delivery happens inside
    // Frame() on this thread, so the vector needs no lock.
    for (auto& th : threads) th.join();
    EXPECT_TRUE(delivered.empty());
    clock.Frame();
    EXPECT_EQ(delivered.size(), 400u);
    // Each thread's work keeps its order.
    for (int t = 0; t < 4; ++t) {
        int last = -1;
        for (int v : delivered)
            if (v / 1000 == t) {
                EXPECT_GT(v, last);
                last = v;
            }
    }
}

TEST(Post, WorkPostedWhileDeliveringWaitsForTheNextFrame) {
    ManualClock clock;
    int calls = 0;
    clock.runtime().Post([&] {
        ++calls;
        // If this ran in the same delivery, work that posts itself again would keep the frame from
        // ever ending.
        clock.runtime().Post([&] { ++calls; });
    });
    clock.Frame();
    EXPECT_EQ(calls, 1);
    clock.Frame();
    EXPECT_EQ(calls, 2);
}

TEST(Post, PendingWorkIsDroppedWithTheRuntime) {
    auto held = std::make_shared<int>(0);
    std::weak_ptr<int> watch = held;
    {
        ManualClock clock;
        // The closure takes over the only strong reference and no frame is run, so watch expires
        // only if the runtime destroys its undelivered work.
        clock.runtime().Post([held = std::move(held)] {});
    }
    EXPECT_TRUE(watch.expired());
}

}  // namespace
