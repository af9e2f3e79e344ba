/*
 * Checks delayed and repeating calls: when they run, in what order, and how they are cancelled. A
 * manual clock advances time frame by frame, and 60 default frames make one second. Calls belong
 * to an owner and carry a name; both are used to query and cancel them. The tests count calls or
 * record their order, and some change the schedule from inside a running call.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/ManualClock.h"
#include "engine/Runtime.h"

using namespace engine;
using namespace engine::testing;

namespace {

TEST(Invoke, RunsOnceAfterTheDelay) {
    ManualClock clock;
    Owner owner;
    int calls = 0;
    Invoke(owner, "Tick", 0.5f, [&] { ++calls; });
    EXPECT_TRUE(IsInvoking(owner, "Tick"));
    // Half a second is 30 frames, so after 29 the call is still pending.
    clock.Frames(29);
    EXPECT_EQ(calls, 0);
    clock.Frame();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(IsInvoking(owner, "Tick"));
    clock.Frames(60);
    EXPECT_EQ(calls, 1);
}

TEST(Invoke, GameTimeWaitsForTheScaleRealTimeDoesNot) {
    ManualClock clock;
    Owner owner;
    int game = 0;
    int real = 0;
    // With scale 0 game time stands still, so the game call still has its full second to wait once
    // the scale is back at 1.
    Time::setTimeScale(0);
    Invoke(owner, "Game", 1, [&] { ++game; });
    Invoke(
        owner, "Real", 1, [&] { ++real; }, TimeKind::Real);
    clock.Frames(60);
    EXPECT_EQ(real, 1);
    EXPECT_EQ(game, 0);
    Time::setTimeScale(1);
    clock.Frames(60);
    EXPECT_EQ(game, 1);
}

TEST(Invoke, RepeatingKeepsItsPeriodAndCancelsByName) {
    ManualClock clock;
    Owner owner;
    int calls = 0;
    InvokeRepeating(
        owner, "Ticks", 1, 1, [&] { ++calls; }, TimeKind::Real);
    // The first call comes at 1 s and the fifth at 5 s, the last of these 300 frames.
    clock.Frames(60 * 5);
    EXPECT_EQ(calls, 5);
    EXPECT_TRUE(IsInvoking(owner, "Ticks"));
    EXPECT_FALSE(IsInvoking(owner, "Other"));
    CancelInvoke(owner, "Ticks");
    EXPECT_FALSE(IsInvoking(owner));
    clock.Frames(120);
    EXPECT_EQ(calls, 5);
}

TEST(Invoke, ALongFrameSkipsMissedRepeats) {
    ManualClock clock;
    Owner owner;
    int calls = 0;
    InvokeRepeating(owner, "Ticks", 0, 1, [&] { ++calls; });
    clock.Frame();
    EXPECT_EQ(calls, 1);
    // The clock stood at 1/60 s, so this frame ends near 10.517 s and 29 more frames bring it to
    // 11 s.
    clock.Frame(10.5f);  // ten periods in one frame: one call, not ten
    EXPECT_EQ(calls, 2);
    clock.Frames(28);  // back on the original phase: next at 11 s (29 frames on)
    EXPECT_EQ(calls, 2);
    clock.Frame();
    EXPECT_EQ(calls, 3);
}

TEST(Invoke, ARepeatingCallMayCancelItself) {
    ManualClock clock;
    Owner owner;
    int calls = 0;
    InvokeRepeating(owner, "Count", 0.1f, 0.1f, [&] {
        // The third call cancels the entry while it is running, so the scheduler must not put it
        // back once the call returns.
        if (++calls == 3) CancelInvoke(owner, "Count");
    });
    clock.Frames(120);
    EXPECT_EQ(calls, 3);
    EXPECT_FALSE(IsInvoking(owner, "Count"));
}

TEST(Invoke, DueCallsRunEarliestFirst) {
    ManualClock clock;
    Owner owner;
    std::vector<std::string> order;
    Invoke(owner, "late", 0.03f, [&] { order.push_back("late"); });
    Invoke(owner, "early", 0.01f, [&] { order.push_back("early"); });
    // Same due time as "early", so the order in which the calls were made decides.
    Invoke(owner, "tie", 0.01f, [&] { order.push_back("tie"); });
    clock.Frame(0.1f);
    EXPECT_EQ(order, (std::vector<std::string>{"early", "tie", "late"}));
}

TEST(Invoke, AnInvocationMadeDuringAFrameRunsInALaterFrame) {
    ManualClock clock;
    Owner owner;
    std::vector<std::int64_t> frames;
    OnUpdate(owner, [&] {
        // A zero delay set during frame 2 waits for frame 3, so a call that schedules itself again
        // cannot keep one frame going forever.
        if (Time::frameCount() == 2)
            Invoke(owner, "Now", 0, [&] { frames.push_back(Time::frameCount()); });
    });
    clock.Frames(4);
    EXPECT_EQ(frames, std::vector<std::int64_t>{3});
}

TEST(Invoke, CancellingOneOwnerLeavesAnother) {
    ManualClock clock;
    Owner a;
    Owner b;
    int calls = 0;
    // The weights 1 and 10 show which call ran: a total of 10 means only b's.
    Invoke(a, "Same", 0.1f, [&] { calls += 1; });
    Invoke(b, "Same", 0.1f, [&] { calls += 10; });
    CancelInvoke(a);
    EXPECT_FALSE(IsInvoking(a));
    EXPECT_TRUE(IsInvoking(b, "Same"));
    clock.Frames(10);
    EXPECT_EQ(calls, 10);
}

TEST(Invoke, AThrowingCallIsLoggedAndTheFrameGoesOn) {
    ManualClock clock;
    Owner owner;
    bool next = false;
    Invoke(owner, "Bad", 0, [] { throw std::runtime_error("handler fault"); });
    Invoke(owner, "Good", 0, [&] { next = true; });
    clock.Frame();
    EXPECT_TRUE(next);
}

TEST(Invoke, TooShortAPeriodRepeatsOncePerFrame) {
    ManualClock clock;
    Owner owner;
    int calls = 0;
    // Catching up with a period of 0 would never end; the limit is one call per frame.
    InvokeRepeating(owner, "Fast", 0, 0, [&] { ++calls; });
    clock.Frames(5);
    EXPECT_EQ(calls, 5);
}

}  // namespace

namespace {

TEST(Invoke, ACallDestroyingAnotherOwnerStopsThatOwnersDueCall) {
    ManualClock clock;
    auto victim = std::make_unique<Owner>();
    Owner killer;
    bool victimCalled = false;
    Invoke(killer, "Kill", 0.1f, [&] { victim.reset(); });
    // Destroying the owner cancels its calls, so this one must be dropped even though it is
    // already due when the earlier call runs.
    Invoke(*victim, "Late", 0.2f, [&] { victimCalled = true; });
    clock.Frame(0.5f);  // both due in the same frame; the earlier one runs first
    EXPECT_EQ(victim, nullptr);
    EXPECT_FALSE(victimCalled);
}

}  // namespace
