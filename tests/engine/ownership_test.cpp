/*
 * Checks that scheduled work ends with the object that owns it. A helper object registers frame
 * callbacks, delayed calls, a routine and a tween, all writing to a log held outside it. The tests
 * destroy that object between frames or in the middle of one, run the clock on, and look for
 * entries that should not be there.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/ManualClock.h"
#include "engine/Routine.h"
#include "engine/Runtime.h"
#include "engine/Tween.h"

using namespace engine;
using namespace engine::testing;

namespace {

// A screen-like object that schedules one of every kind of work and records
// every call it receives.
struct Busy : Object {
    explicit Busy(std::vector<std::string>& log) : calls(log) {
        OnPreFrame(*this, [this] { calls.push_back("pre"); });
        OnFixedUpdate(*this, [this] { calls.push_back("fixed"); });
        OnPhysicsStep(*this, [this](float) { calls.push_back("physics"); });
        OnUpdate(*this, [this] { calls.push_back("update"); });
        OnLateUpdate(*this, [this] { calls.push_back("late"); });
        Invoke(*this, "Later", 0.5f, [this] { calls.push_back("invoke"); });
        InvokeRepeating(
            *this, "Ticks", 0, 0.1f, [this] { calls.push_back("repeat"); }, TimeKind::Real);
        StartRoutine(*this, Loop());
        Tween::Value(*this, this, 0, 1, 2, [this](float) { calls.push_back("tween"); })
            .setIgnoreTimeScale(true)
            .setOnComplete([this] { calls.push_back("complete"); });
    }

    // The loop never ends by itself and uses the object after every wait, so it must not be
    // resumed once the owner is gone.
    Routine Loop() {
        for (;;) {
            co_await NextFrame();
            calls.push_back("routine");
        }
    }

    // A reference to the test's own list, so a call arriving after this object's death would still
    // be recorded.
    std::vector<std::string>& calls;
};

TEST(Ownership, DestroyingTheOwnerCancelsAllItsWork) {
    ManualClock clock;
    std::vector<std::string> calls;
    auto busy = std::make_unique<Busy>(calls);
    // Kept as a plain address to ask about the tween after the object is gone; the test does not
    // read through it.
    const void* target = busy.get();
    clock.Frames(3);
    // "invoke" and "complete" are absent because three frames, 0.05 s, reach neither 0.5 s nor 2
    // s.
    for (const char* kind :
         {"pre", "fixed", "physics", "update", "late", "repeat", "routine", "tween"}) {
        EXPECT_NE(std::find(calls.begin(), calls.end(), kind), calls.end()) << kind;
    }
    EXPECT_TRUE(IsInvoking(*busy));
    EXPECT_TRUE(Tween::IsTweening(target));

    busy.reset();
    calls.clear();
    EXPECT_FALSE(Tween::IsTweening(target));
    // 180 frames are 3 s, past both the delayed call and the tween's end, so leftover work would
    // have shown itself.
    clock.Frames(180);
    EXPECT_TRUE(calls.empty()) << calls.front();
}

// The owner dies in the middle of a frame: the rest of that frame already
// leaves its work alone.
TEST(Ownership, AnOwnerDestroyedMidFrameGetsNoFurtherCalls) {
    ManualClock clock;
    std::vector<std::string> calls;
    std::unique_ptr<Busy> busy = std::make_unique<Busy>(calls);
    Owner killer;
    clock.Frame();
    OnUpdate(killer, [&] {
        if (Time::frameCount() == 3) {
            busy.reset();
            calls.push_back("destroyed");
        }
    });
    clock.Frames(4);
    auto at = std::find(calls.begin(), calls.end(), "destroyed");
    ASSERT_NE(at, calls.end());
    // "destroyed" must be the last entry. The message reads the entry after it, but only when the
    // check fails and there is one.
    EXPECT_EQ(at + 1, calls.end()) << *(at + 1);
}

TEST(Ownership, OtherOwnersKeepTheirWork) {
    ManualClock clock;
    std::vector<std::string> gone;
    std::vector<std::string> kept;
    auto a = std::make_unique<Busy>(gone);
    Busy b(kept);
    clock.Frame();
    a.reset();
    kept.clear();
    // 40 frames pass the 0.5 s delay, so b's delayed call falls due after a has died.
    clock.Frames(40);
    EXPECT_NE(std::find(kept.begin(), kept.end(), "invoke"), kept.end());
    EXPECT_NE(std::find(kept.begin(), kept.end(), "routine"), kept.end());
    EXPECT_TRUE(IsInvoking(b, "Ticks"));
}

TEST(Ownership, ProcessOwnerNeverDies) {
    ManualClock clock;
    int calls = 0;
    Invoke(Object::Process(), "Once", 0, [&] { ++calls; });
    clock.Frame();
    EXPECT_EQ(calls, 1);
}

}  // namespace
