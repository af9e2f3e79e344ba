/*
 * Drives a runtime frame by frame through ManualClock and checks the clock values and the number
 * of fixed steps. Scaled frame time collects until it covers steps of 0.02 s; each step calls the
 * fixed-update and physics callbacks, and time too short for a step carries over to the next
 * frame. Time reads from the live runtime, so a test needs a ManualClock before it sets a scale.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/ManualClock.h"
#include "engine/Runtime.h"

using namespace engine;
using namespace engine::testing;

namespace {

// Expected steps are frames times frame length times scale, divided by 0.02. At scale 1.8, 60
// frames of 1/60 s give 1.8 s of game time and so 90 steps.
struct StepCase {
    float timeScale;
    int frames;
    int expectedSteps;  // over all the frames
};

class FixedSteps : public ::testing::TestWithParam<StepCase> {};

TEST_P(FixedSteps, FollowGameTime) {
    const StepCase c = GetParam();
    ManualClock clock;
    Time::setTimeScale(c.timeScale);
    int steps = 0;
    int physicsSteps = 0;
    Owner owner;
    OnFixedUpdate(owner, [&] { ++steps; });
    OnPhysicsStep(owner, [&](float dt) {
        EXPECT_FLOAT_EQ(dt, 0.02f);
        ++physicsSteps;
    });
    int counted = 0;
    for (int i = 0; i < c.frames; ++i) {
        clock.Frame();
        // Summing the per-frame counts checks that the runtime's own figure agrees with the
        // callbacks that ran.
        counted += clock.runtime().lastFrameSteps();
        EXPECT_LE(clock.runtime().lastFrameSteps(), Runtime::kMaxStepsPerFrame);
    }
    EXPECT_EQ(steps, c.expectedSteps);
    EXPECT_EQ(physicsSteps, c.expectedSteps);
    EXPECT_EQ(counted, c.expectedSteps);
    EXPECT_NEAR(Time::time(), c.frames * kFrame * c.timeScale, 1e-4);
    EXPECT_NEAR(Time::realtimeSinceStartup(), c.frames * kFrame, 1e-4);
}

// 60 frames of 1/60 s are one real second: 50 steps of 0.02 s of game time
// at time scale 1.
INSTANTIATE_TEST_SUITE_P(TimeScales, FixedSteps,
                         ::testing::Values(StepCase{0.f, 60, 0}, StepCase{0.5f, 60, 25},
                                           StepCase{1.f, 60, 50}, StepCase{1.8f, 60, 90},
                                           StepCase{1.f, 600, 500}));

TEST(FixedSteps, AtTimeScaleOneAFrameOfOneStepRunsOne) {
    ManualClock clock;
    for (int i = 0; i < 10; ++i) {
        // The frame is exactly one step long, so a rounding error in the collected time would show
        // up as a frame with no step or with two.
        clock.Frame(0.02f);
        EXPECT_EQ(clock.runtime().lastFrameSteps(), 1) << "frame " << i;
    }
}

TEST(FixedSteps, ALongFrameIsBoundedAndDoesNotSpiral) {
    ManualClock clock;
    clock.Frame(5.f);  // a five-second hitch: 250 steps due
    EXPECT_EQ(clock.runtime().lastFrameSteps(), Runtime::kMaxStepsPerFrame);
    // The backlog is dropped: the next normal frames run normal step counts.
    clock.Frame(0.02f);
    EXPECT_EQ(clock.runtime().lastFrameSteps(), 1);
    // Half a step is due, so nothing runs; the next 0.01 s completes it.
    clock.Frame(0.01f);
    EXPECT_EQ(clock.runtime().lastFrameSteps(), 0);
    clock.Frame(0.01f);
    EXPECT_EQ(clock.runtime().lastFrameSteps(), 1);
    // Game time itself still covers the whole hitch.
    EXPECT_NEAR(Time::time(), 5.04, 1e-4);
}

TEST(Time, DeltaFollowsTheScaleAndRealTimeDoesNot) {
    ManualClock clock;
    Time::setTimeScale(0.5f);
    clock.Frame(0.1f);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.05f);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 0.1f);
    Time::setTimeScale(0);
    // At scale zero the frame adds nothing to game time, which stays at 0.05, while real time goes
    // on to 0.2.
    clock.Frame(0.1f);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.f);
    EXPECT_NEAR(Time::time(), 0.05, 1e-6);
    EXPECT_NEAR(Time::realtimeSinceStartup(), 0.2, 1e-6);
    EXPECT_EQ(Time::frameCount(), 2);
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.02f);
}

TEST(Time, DeltaInsideAFixedStepIsTheStep) {
    ManualClock clock;
    Owner owner;
    std::vector<float> seen;
    OnFixedUpdate(owner, [&] { seen.push_back(Time::deltaTime()); });
    clock.Frame(0.05f);
    // A frame of 0.05 s holds two whole steps, which bring fixed time to 0.04 and leave 0.01 s
    // over.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_FLOAT_EQ(seen[0], 0.02f);
    EXPECT_NEAR(Time::fixedTime(), 0.04, 1e-6);
    // After the steps, the delta is the frame's own again.
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.05f);
}

struct ScaleCase {
    float asked;
    float kept;
};

class TimeScaleClamp : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(TimeScaleClamp, StaysWithinZeroToHundred) {
    ManualClock clock;
    Time::setTimeScale(GetParam().asked);
    EXPECT_FLOAT_EQ(Time::timeScale(), GetParam().kept);
}

// Values beyond the range move to the nearer bound, while NaN, which has no nearer bound, ends up
// as 1.
INSTANTIATE_TEST_SUITE_P(
    Values, TimeScaleClamp,
    ::testing::Values(ScaleCase{-1.f, 0.f}, ScaleCase{0.f, 0.f}, ScaleCase{1.8f, 1.8f},
                      ScaleCase{100.f, 100.f}, ScaleCase{250.f, 100.f},
                      ScaleCase{std::numeric_limits<float>::quiet_NaN(), 1.f}));

TEST(Time, BadFrameTimesCountAsZero) {
    ManualClock clock;
    clock.Frame(-1.f);
    clock.Frame(std::numeric_limits<float>::infinity());
    EXPECT_EQ(Time::time(), 0);
    EXPECT_EQ(clock.runtime().lastFrameSteps(), 0);
    // A bad frame time adds no time and no steps, but the frame itself is still counted.
    EXPECT_EQ(Time::frameCount(), 2);
}

TEST(Time, WithoutARuntimeReadsAsZero) {
    // A precondition as much as a check: a runtime left over from an earlier test would make the
    // reads below meaningless.
    EXPECT_EQ(Runtime::Inst, nullptr);
    EXPECT_EQ(Time::time(), 0);
    EXPECT_EQ(Time::deltaTime(), 0);
    EXPECT_EQ(Time::timeScale(), 1);
    Time::setTimeScale(3);  // logged, no crash
    EXPECT_EQ(Time::frameCount(), 0);
}

}  // namespace
