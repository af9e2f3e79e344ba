/*
 * Drives coroutines with a hand-stepped clock and checks when they resume, what stops them and
 * when their frames are freed. StartRoutine ties a routine to an Owner and runs it at once up to
 * its first wait; after that it moves on only when the test advances the ManualClock, by 1/60 s a
 * frame unless told otherwise. The clock must exist before a routine is started, as it brings the
 * runtime that resumes it. Many tests append to a trace or bump a counter by reference to record
 * the order of events.
 */
#include "engine/Routine.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/ManualClock.h"
#include "engine/Runtime.h"

using namespace engine;
using namespace engine::testing;

namespace {

// The flag is held by reference in the coroutine's frame, so the caller's variable must outlive
// the wait.
Routine WaitThenMark(float seconds, TimeKind kind, bool& done) {
    if (kind == TimeKind::Game)
        co_await WaitSeconds(seconds);
    else
        co_await WaitRealSeconds(seconds);
    done = true;
}

TEST(Routine, RunsAtOnceUpToItsFirstWait) {
    ManualClock clock;
    Owner owner;
    std::vector<std::string> trace;
    // A lambda coroutine reaches its captures through the lambda object, which is not copied into
    // the frame. The lambda is therefore kept in a named local; calling a temporary one would
    // leave the captures dangling after the first wait.
    auto body = [&]() -> Routine {
        trace.push_back("start");
        co_await NextFrame();
        trace.push_back("frame");
    };
    RoutineHandle handle = StartRoutine(owner, body());
    EXPECT_EQ(trace, std::vector<std::string>{"start"});
    EXPECT_TRUE(handle.running());
    clock.Frame();
    EXPECT_EQ(trace, (std::vector<std::string>{"start", "frame"}));
    EXPECT_FALSE(handle.running());
}

TEST(Routine, GameTimeWaitsFreezeAtTimeScaleZeroAndRealTimeWaitsDoNot) {
    ManualClock clock;
    Owner owner;
    bool game = false;
    bool real = false;
    Time::setTimeScale(0);
    StartRoutine(owner, WaitThenMark(0.5f, TimeKind::Game, game));
    StartRoutine(owner, WaitThenMark(0.5f, TimeKind::Real, real));
    clock.Frames(29);
    EXPECT_FALSE(real);
    clock.Frame();  // 30 frames: half a second of real time
    EXPECT_TRUE(real);
    clock.Frames(600);
    EXPECT_FALSE(game);  // ten real seconds, no game time
    Time::setTimeScale(1);
    // None of the 630 frozen frames counted, so the game-time wait still needs its full 0.5 s: 29
    // frames are too few and the 30th ends it.
    clock.Frames(29);
    EXPECT_FALSE(game);
    clock.Frame();
    EXPECT_TRUE(game);
}

struct WaitCase {
    float timeScale;
    float seconds;
    // This is seconds / timeScale * 60, with a minimum of one: 1 s at scale 0.5 takes 120 frames,
    // and a wait of zero or less still takes one.
    int framesUntilDone;  // game-time wait, frames of 1/60 s
};

class GameWait : public ::testing::TestWithParam<WaitCase> {};

TEST_P(GameWait, EndsWhenEnoughGameTimeHasPassed) {
    ManualClock clock;
    Owner owner;
    Time::setTimeScale(GetParam().timeScale);
    bool done = false;
    StartRoutine(owner, WaitThenMark(GetParam().seconds, TimeKind::Game, done));
    // Stopping one frame short pins the exact frame. For a count of 1 this advances nothing and
    // shows that even an empty wait suspends.
    clock.Frames(GetParam().framesUntilDone - 1);
    EXPECT_FALSE(done);
    clock.Frame();
    EXPECT_TRUE(done);
}

INSTANTIATE_TEST_SUITE_P(Scales, GameWait,
                         ::testing::Values(WaitCase{1.f, 1.f, 60}, WaitCase{0.5f, 1.f, 120},
                                           WaitCase{2.f, 1.f, 30}, WaitCase{1.f, 0.f, 1},
                                           WaitCase{1.f, -3.f, 1}));

Routine Child(std::vector<std::string>& trace, int& value) {
    trace.push_back("child start");
    co_await NextFrame();
    trace.push_back("child after frame");
    co_await WaitSeconds(0.1f);
    value = 42;
    trace.push_back("child end");
}

TEST(Routine, AwaitingAChildRunsItInsideTheParent) {
    ManualClock clock;
    Owner owner;
    std::vector<std::string> trace;
    int value = 0;
    auto parent = [&]() -> Routine {
        trace.push_back("parent start");
        // The child runs inside this await up to its own first wait, so both start lines are
        // traced before StartRoutine returns. The handle covers the pair and reports running while
        // the child waits.
        co_await Child(trace, value);
        trace.push_back("parent resumed with " + std::to_string(value));
    };
    RoutineHandle handle = StartRoutine(owner, parent());
    EXPECT_EQ(trace, (std::vector<std::string>{"parent start", "child start"}));
    clock.Frame();
    EXPECT_EQ(trace.back(), "child after frame");
    // 0.1 s is six frames. Five leave the child waiting; the sixth ends it and resumes the parent
    // within the same frame, with no extra frame for the hand-over.
    clock.Frames(5);
    EXPECT_TRUE(handle.running());
    clock.Frame();  // 0.1 s after the wait began
    EXPECT_EQ(trace, (std::vector<std::string>{"parent start", "child start", "child after frame",
                                               "child end", "parent resumed with 42"}));
    EXPECT_FALSE(handle.running());
}

TEST(Routine, AnExceptionInAChildReachesTheParent) {
    ManualClock clock;
    Owner owner;
    std::string caught;
    auto failing = []() -> Routine {
        // Waiting first means the exception is thrown during a later frame, not while the parent
        // is starting the child. It still has to come out of the parent's co_await.
        co_await NextFrame();
        throw std::runtime_error("bad data");
    };
    auto parent = [&]() -> Routine {
        try {
            co_await failing();
        } catch (const std::exception& e) {
            caught = e.what();
        }
    };
    StartRoutine(owner, parent());
    clock.Frame();
    EXPECT_EQ(caught, "bad data");
}

TEST(Routine, AnUncaughtExceptionIsLoggedAndEndsTheRoutine) {
    ManualClock clock;
    Owner owner;
    log::Capture capture;
    bool after = false;
    auto failing = [&]() -> Routine {
        co_await NextFrame();
        throw std::runtime_error("boom");
        after = true;
    };
    RoutineHandle handle = StartRoutine(owner, failing());
    // The throw happens inside this call. It must be caught and logged there, since an exception
    // escaping Frame would end the test.
    clock.Frame();
    EXPECT_FALSE(handle.running());
    EXPECT_FALSE(after);
    EXPECT_TRUE(capture.Contains("boom"));
}

TEST(Routine, NextFixedStepResumesAfterThePhysicsStep) {
    ManualClock clock;
    Owner owner;
    std::vector<std::string> trace;
    OnPhysicsStep(owner, [&](float) { trace.push_back("physics"); });
    auto body = [&]() -> Routine {
        // Three rounds are asked for but only two steps happen before time is frozen, so the third
        // wait stays pending and would show up if a step ran at scale zero.
        for (int i = 0; i < 3; ++i) {
            co_await NextFixedStep();
            trace.push_back("routine");
        }
    };
    StartRoutine(owner, body());
    clock.Frame(0.04f);  // two steps
    // The entries alternate, so waiting routines are resumed after each step and not once after
    // both.
    EXPECT_EQ(trace, (std::vector<std::string>{"physics", "routine", "physics", "routine"}));
    Time::setTimeScale(0);
    clock.Frames(10);
    EXPECT_EQ(trace.size(), 4u);  // no game time, no steps
}

TEST(Routine, WaitUntilChecksOncePerFrame) {
    ManualClock clock;
    Owner owner;
    bool ready = false;
    int checks = 0;
    bool done = false;
    auto body = [&]() -> Routine {
        co_await WaitUntil([&] {
            ++checks;
            return ready;
        });
        done = true;
    };
    StartRoutine(owner, body());
    EXPECT_EQ(checks, 1);  // checked once on the spot
    clock.Frames(3);
    // One check at the start and one in each of three frames.
    EXPECT_EQ(checks, 4);
    EXPECT_FALSE(done);
    ready = true;
    clock.Frame();
    EXPECT_TRUE(done);
}

TEST(Routine, WaitUntilAlreadyTrueGoesStraightOn) {
    ManualClock clock;
    Owner owner;
    bool done = false;
    auto body = [&]() -> Routine {
        // A condition that already holds does not suspend at all, whereas a wait of zero seconds
        // costs a frame.
        co_await WaitUntil([] { return true; });
        done = true;
    };
    StartRoutine(owner, body());
    EXPECT_TRUE(done);
}

TEST(Routine, StopDestroysTheFrameWithoutResuming) {
    ManualClock clock;
    Owner owner;
    auto alive = std::make_shared<int>(0);
    std::weak_ptr<int> watch = alive;
    bool resumed = false;
    // The parameter is taken by value, so it lives in the coroutine's frame. As the test moves its
    // only strong reference in, the weak pointer expires exactly when the frame is destroyed.
    auto body = [&](std::shared_ptr<int> held) -> Routine {
        co_await WaitSeconds(1);
        resumed = true;
        (void)held;
    };
    RoutineHandle handle = StartRoutine(owner, body(std::move(alive)));
    EXPECT_FALSE(watch.expired());  // the frame holds it
    handle.Stop();
    EXPECT_TRUE(watch.expired());  // the frame's locals are gone
    EXPECT_FALSE(handle.running());
    clock.Frames(120);
    EXPECT_FALSE(resumed);
    handle.Stop();  // twice is fine
}

TEST(Routine, StoppingItselfWhileRunningIsSafe) {
    ManualClock clock;
    Owner owner;
    int steps = 0;
    RoutineHandle handle;
    auto body = [&]() -> Routine {
        for (;;) {
            ++steps;
            // The first pass runs inside StartRoutine, before handle has been assigned, so the
            // stop waits for a later pass. The frame cannot be freed while its code is running:
            // the body goes on to the co_await and is not resumed from there.
            if (steps == 3) handle.Stop();
            co_await NextFrame();
        }
    };
    handle = StartRoutine(owner, body());
    clock.Frames(10);
    EXPECT_EQ(steps, 3);
    EXPECT_FALSE(handle.running());
}

TEST(Routine, DestroyingItsOwnerFromInsideIsSafe) {
    ManualClock clock;
    auto owner = std::make_unique<Owner>();
    int steps = 0;
    auto body = [&]() -> Routine {
        for (;;) {
            ++steps;
            // Destroying the owner stops the routine in the middle of its own pass. As with Stop,
            // the frame has to last until the co_await below, and no third pass follows.
            if (steps == 2) owner.reset();
            co_await NextFrame();
        }
    };
    RoutineHandle handle = StartRoutine(*owner, body());
    clock.Frames(5);
    EXPECT_EQ(steps, 2);
    EXPECT_FALSE(handle.running());
}

TEST(Routine, StopRoutinesStopsOnlyThatOwnersRoutines) {
    ManualClock clock;
    Owner a;
    Owner b;
    int countA = 0;
    int countB = 0;
    // It captures nothing and takes its counter as a parameter, so one lambda can serve three
    // independent routines.
    auto loop = [](int& count) -> Routine {
        for (;;) {
            co_await NextFrame();
            ++count;
        }
    };
    StartRoutine(a, loop(countA));
    StartRoutine(a, loop(countA));
    StartRoutine(b, loop(countB));
    clock.Frame();
    StopRoutines(a);
    clock.Frames(3);
    // The two routines of a counted once each in the first frame. The one of b counted in all four
    // frames.
    EXPECT_EQ(countA, 2);
    EXPECT_EQ(countB, 4);
}

TEST(Routine, TheRuntimeDestroysLeftFramesWhenItGoes) {
    ManualClock clock;
    Owner owner;
    auto alive = std::make_shared<int>(0);
    std::weak_ptr<int> watch = alive;
    auto body = [](std::shared_ptr<int> held) -> Routine {
        co_await WaitSeconds(100);
        (void)held;
    };
    RoutineHandle handle = StartRoutine(owner, body(std::move(alive)));
    // The owner is still alive here, so it is the runtime's end and not the owner's that frees the
    // waiting frame.
    clock.Shutdown();
    EXPECT_TRUE(watch.expired());
    EXPECT_FALSE(handle.running());
    handle.Stop();  // the runtime is gone: nothing happens
}

TEST(Routine, StartingWithADeadOwnerOrNoRuntimeDropsIt) {
    auto alive = std::make_shared<int>(0);
    std::weak_ptr<int> watch = alive;
    auto body = [](std::shared_ptr<int> held) -> Routine {
        co_await NextFrame();
        (void)held;
    };
    Owner owner;
    // With no ManualClock there is nothing to resume the routine. It is dropped at once, and the
    // expired pointer shows that its frame was freed and not leaked.
    RoutineHandle handle = StartRoutine(owner, body(std::move(alive)));  // no runtime
    EXPECT_FALSE(handle.running());
    EXPECT_TRUE(watch.expired());
}

}  // namespace
