/*
 * Runs tweens frame by frame on a ManualClock and checks the values their callbacks receive, when
 * they complete and how they are cancelled. Apart from the last test, each one creates a clock and
 * an Owner, starts a tween, chains its options on the returned handle and then advances the clock.
 * A frame is 1/60 s, so a duration of 0.1 takes six steps, and the expected counts follow from
 * that. Callbacks write into the test's locals by reference, so those have to outlive the frames
 * that are run.
 */
#include "engine/Tween.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/Ease.h"
#include "engine/ManualClock.h"
#include "engine/Runtime.h"

using namespace engine;
using namespace engine::testing;

namespace {

class TweenEndValue : public ::testing::TestWithParam<Ease> {};

// EXPECT_EQ on floats leaves no tolerance: 0.1f + (0.7f - 0.1f) may round to a neighbour of 0.7f,
// so the last step has to deliver the given end value itself, whatever the curve. The 40 frames
// cover the 30 that 0.5 s needs.
TEST_P(TweenEndValue, LandsExactlyOnTheEndValue) {
    ManualClock clock;
    Owner owner;
    float value = -1;
    Vec3 vector;
    Color colour;
    int target = 0;
    Tween::Value(owner, &target, 0.1f, 0.7f, 0.5f, [&](float v) { value = v; }).setEase(GetParam());
    Tween::Vector(owner, &target, {0.3f, -2.f, 1.f}, {1.1f, 0.9f, -0.7f}, 0.5f, [&](Vec3 v) {
        vector = v;
    }).setEase(GetParam());
    Tween::Colour(owner, &target, {0.2f, 0.4f, 0.6f, 0.8f}, {0.9f, 0.1f, 0.3f, 0.f}, 0.5f,
                  [&](Color c) { colour = c; })
        .setEase(GetParam());
    clock.Frames(40);
    EXPECT_EQ(value, 0.7f);
    EXPECT_EQ(vector, (Vec3{1.1f, 0.9f, -0.7f}));
    EXPECT_EQ(colour, (Color{0.9f, 0.1f, 0.3f, 0.f}));
    EXPECT_FALSE(Tween::IsTweening(&target));
}

INSTANTIATE_TEST_SUITE_P(Curves, TweenEndValue, ::testing::ValuesIn(kAllEases),
                         [](const ::testing::TestParamInfo<Ease>& info) {
                             return std::string(EaseName(info.param));
                         });

// values[0] is 1/6 and values[2] is 3/6; the sixth frame delivers 1, fires the completion and
// clears running(). The ten frames after that show that a finished tween is not stepped or
// completed again.
TEST(Tween, StepsEveryFrameFromTheNextFrameAndCompletesOnce) {
    ManualClock clock;
    Owner owner;
    std::vector<float> values;
    int completed = 0;
    Tween t = Tween::Value(owner, nullptr, 0, 1, 0.1f, [&](float v) {
                  values.push_back(v);
              }).setOnComplete([&] { ++completed; });
    EXPECT_TRUE(values.empty());  // nothing before the first frame's tween phase
    clock.Frames(5);
    ASSERT_EQ(values.size(), 5u);
    EXPECT_NEAR(values[0], 1 / 6.f, 1e-5f);
    EXPECT_NEAR(values[2], 0.5f, 1e-5f);
    EXPECT_EQ(completed, 0);
    EXPECT_TRUE(t.running());
    clock.Frame();
    EXPECT_EQ(values.back(), 1.f);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(t.running());
    clock.Frames(10);
    EXPECT_EQ(values.size(), 6u);
    EXPECT_EQ(completed, 1);
}

TEST(Tween, GameTimeTweensFreezeAtTimeScaleZeroRealTimeOnesGoOn) {
    ManualClock clock;
    Owner owner;
    float game = 0;
    float real = 0;
    Time::setTimeScale(0);
    Tween::Value(owner, nullptr, 0, 1, 0.5f, [&](float v) { game = v; });
    Tween::Value(owner, nullptr, 0, 1, 0.5f, [&](float v) { real = v; }).setIgnoreTimeScale(true);
    clock.Frames(30);
    EXPECT_EQ(real, 1.f);
    EXPECT_EQ(game, 0.f);
    // At scale 2 a frame counts as 2/60 s, so 15 frames make up the whole 0.5 s that the frozen
    // tween still has to run.
    Time::setTimeScale(2);
    clock.Frames(15);
    EXPECT_EQ(game, 1.f);
}

TEST(Tween, DelayHoldsTheTargetUntouched) {
    ManualClock clock;
    Owner owner;
    int steps = 0;
    float value = -1;
    Tween::Value(owner, nullptr, 0, 1, 0.5f, [&](float v) {
        ++steps;
        value = v;
    }).setDelay(0.5f);
    // The delay covers 30 frames, so 29 stay silent; 31 more make 60 in total, 30 of delay and 30
    // of running.
    clock.Frames(29);
    EXPECT_EQ(steps, 0);
    clock.Frames(31);
    EXPECT_EQ(value, 1.f);
}

TEST(Tween, PingPongGoesThereAndBackAndEndsOnTheStart) {
    ManualClock clock;
    Owner owner;
    std::vector<float> values;
    int completed = 0;
    // The loop count is in round trips, not passes: 2 gives four passes. Completion comes once,
    // after the last pass, and not at each turn.
    Tween::Value(owner, nullptr, 10, 20, 0.1f, [&](float v) { values.push_back(v); })
        .setLoopPingPong(2)
        .setOnComplete([&] { ++completed; });
    clock.Frames(30);
    // Four passes of six frames: up, down, up, down.
    ASSERT_EQ(values.size(), 24u);
    EXPECT_EQ(values[5], 20.f);
    EXPECT_EQ(values[11], 10.f);
    EXPECT_EQ(values[17], 20.f);
    EXPECT_EQ(values[23], 10.f);
    EXPECT_GT(values[7], values[8]);  // coming back down
    EXPECT_EQ(completed, 1);
}

TEST(Tween, EndlessPingPongRunsUntilCancelledByTarget) {
    ManualClock clock;
    Owner owner;
    int node = 0;
    float value = 0;
    float highest = 0;
    float lowest = 1;
    int completed = 0;
    Tween::Value(owner, &node, 0, 1, 1.5f,
                 [&](float v) {
                     value = v;
                     highest = std::max(highest, v);
                     lowest = std::min(lowest, v);
                 })
        .setLoopPingPong()
        .setEase(Ease::InOutSine)
        .setIgnoreTimeScale(true)
        .setOnComplete([&] { ++completed; });
    // 1200 frames at 90 a pass are 13 full passes and 30 frames, so both ends have been reached
    // several times and the cancel comes in mid-pass.
    clock.Frames(60 * 20);
    EXPECT_TRUE(Tween::IsTweening(&node));
    EXPECT_EQ(highest, 1.f);
    EXPECT_EQ(lowest, 0.f);
    Tween::Cancel(&node);
    EXPECT_FALSE(Tween::IsTweening(&node));
    float frozen = value;
    clock.Frames(30);
    EXPECT_EQ(value, frozen);
    EXPECT_EQ(completed, 0);  // cancelling never completes
}

TEST(Tween, ClampLoopRestartsFromTheStart) {
    ManualClock clock;
    Owner owner;
    std::vector<float> values;
    Tween::Value(owner, nullptr, 0, 1, 0.05f, [&](float v) {
        values.push_back(v);
    }).setLoopClamp(2);
    // Each of the two passes takes three frames. values[3] is the first step of the second pass,
    // about 1/3: the value jumps back to the start and does not run down.
    clock.Frames(10);
    ASSERT_EQ(values.size(), 6u);
    EXPECT_EQ(values[2], 1.f);
    EXPECT_LT(values[3], 0.5f);
    EXPECT_EQ(values[5], 1.f);
}

TEST(Tween, CancelByHandleLeavesOthersOfTheTarget) {
    ManualClock clock;
    Owner owner;
    int node = 0;
    float a = 0;
    float b = 0;
    Tween first = Tween::Value(owner, &node, 0, 1, 0.5f, [&](float v) { a = v; });
    Tween::Value(owner, &node, 0, 1, 0.5f, [&](float v) { b = v; });
    clock.Frame();
    first.Cancel();
    EXPECT_FALSE(first.running());
    EXPECT_TRUE(Tween::IsTweening(&node));
    clock.Frames(30);
    EXPECT_LT(a, 0.1f);
    EXPECT_EQ(b, 1.f);
}

TEST(Tween, OnUpdateGetsTheEasedRatio) {
    ManualClock clock;
    Owner owner;
    std::vector<float> ratios;
    Tween::Value(owner, nullptr, 100, 200, 0.05f, [](float) {})
        .setEase(Ease::InQuad)
        .setOnUpdate([&](float r) { ratios.push_back(r); });
    clock.Frames(3);
    ASSERT_EQ(ratios.size(), 3u);
    // The callback gets InQuad of the elapsed third, about 0.111, and not the tweened value, which
    // is near 111 here.
    EXPECT_NEAR(ratios[0], (1 / 3.f) * (1 / 3.f), 1e-4f);
    EXPECT_EQ(ratios[2], 1.f);
}

TEST(Tween, ZeroDurationAppliesTheEndAtTheFirstStep) {
    ManualClock clock;
    Owner owner;
    float value = 0;
    bool done = false;
    Tween::Value(owner, nullptr, 3, 4, 0, [&](float v) { value = v; }).setOnComplete([&] {
        done = true;
    });
    clock.Frame();
    EXPECT_EQ(value, 4.f);
    EXPECT_TRUE(done);
}

TEST(Tween, ACompletionMayStartTheNextTween) {
    ManualClock clock;
    Owner owner;
    std::vector<float> values;
    Tween::Value(owner, nullptr, 0, 1, 0.05f, [&](float v) {
        values.push_back(v);
    }).setOnComplete([&] {
        // Starts a tween while another is being stepped, so the runtime has to cope with its
        // tweens growing in number at that moment. Three values from each tween fit into the 8
        // frames.
        Tween::Value(owner, nullptr, 1, 0, 0.05f, [&](float v) { values.push_back(v); });
    });
    clock.Frames(8);
    ASSERT_EQ(values.size(), 6u);
    EXPECT_EQ(values[2], 1.f);
    EXPECT_EQ(values[5], 0.f);
}

TEST(Tween, ACallbackCancellingItsOwnTweenStopsIt) {
    ManualClock clock;
    Owner owner;
    int steps = 0;
    Tween self;
    // self is captured by reference and assigned only after Value returns. The callback sees a
    // valid handle because no step runs before the next frame.
    self = Tween::Value(owner, nullptr, 0, 1, 1, [&](float) {
        if (++steps == 3) self.Cancel();
    });
    clock.Frames(10);
    EXPECT_EQ(steps, 3);
    EXPECT_FALSE(self.running());
}

TEST(Tween, WithoutARuntimeNothingHappens) {
    Owner owner;
    float value = 0;
    // With no ManualClock there is no runtime to hold the tween: the handle has id 0, and the
    // chained setters and Cancel have to accept it.
    Tween t = Tween::Value(owner, nullptr, 0, 1, 1, [&](float v) { value = v; })
                  .setEase(Ease::OutExpo)
                  .setLoopPingPong();
    EXPECT_FALSE(t.running());
    EXPECT_EQ(t.id(), 0u);
    t.Cancel();
    EXPECT_EQ(value, 0.f);
}

}  // namespace
