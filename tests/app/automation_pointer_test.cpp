// The automation's own pointer and its lockstep clock: what a controller
// outside the game drives it with.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ScriptRunner.h"
#include "app/UiQuery.h"
#include "engine/Input.h"

namespace {

using app::ScriptRunner;
using engine::PointerEventKind;

struct Runner {
    std::vector<std::string> answers;
    ScriptRunner runner;
    explicit Runner(bool control)
        : runner([this] {
              app::AutomationHost host;
              host.sceneName = [] { return std::string("Menu"); };
              host.answer = [this](const std::string& line) { answers.push_back(line); };
              return host;
          }()) {
        runner.setControlMode(control);
    }
    // One frame's pre-frame phase, with the frame's input begun as the loop does.
    void Frame() {
        engine::Input::BeginFrame();
        runner.PreFrame();
    }
};

TEST(AutomationPointer, EventsArriveInOrderAtTheirWindowPointsInOneFrame) {
    engine::Input::Reset();
    Runner r(true);
    r.runner.Feed("pointer-down 640 360", 1);
    r.runner.Feed("pointer-move 700 300", 2);
    r.runner.Feed("pointer-up 710 290", 3);
    r.Frame();
    EXPECT_EQ(r.answers, (std::vector<std::string>{"ok", "ok", "ok"}));
    // Each event comes with a move to its point, as a mouse's would.
    struct Want {
        PointerEventKind kind;
        engine::Vec2 reference;
    } want[] = {{PointerEventKind::Move, {640, 360}},
                {PointerEventKind::Down, {640, 360}},
                {PointerEventKind::Move, {700, 300}},
                {PointerEventKind::Move, {710, 290}},
                {PointerEventKind::Up, {710, 290}}};
    const auto& events = engine::Input::pointerEvents();
    ASSERT_EQ(events.size(), std::size(want));
    for (std::size_t i = 0; i < events.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(events[i].kind, want[i].kind);
        EXPECT_EQ(events[i].button, 0);
        const engine::Vec2 at = app::ReferenceToScreen(want[i].reference);
        EXPECT_FLOAT_EQ(events[i].position.x, at.x);
        EXPECT_FLOAT_EQ(events[i].position.y, at.y);
    }
    engine::Input::Reset();
}

TEST(AutomationPointer, LockstepHoldsTheFrameUntilACommandWaits) {
    Runner r(true);
    r.Frame();
    EXPECT_FALSE(r.runner.holdsFrames()) << "frames run freely until lockstep is asked for";
    r.runner.Feed("lockstep on", 1);
    r.Frame();
    EXPECT_TRUE(r.runner.holdsFrames());
    // `frames 2` lets exactly two frames run, then the frame is held again.
    r.runner.Feed("frames 2", 2);
    r.Frame();
    EXPECT_FALSE(r.runner.holdsFrames());
    r.Frame();
    EXPECT_FALSE(r.runner.holdsFrames());
    r.Frame();
    EXPECT_TRUE(r.runner.holdsFrames());
    EXPECT_EQ(r.answers, (std::vector<std::string>{"ok", "ok"}));
    // Commands that answer at once do not let time run.
    r.runner.Feed("pointer-move 1 1", 3);
    r.Frame();
    EXPECT_TRUE(r.runner.holdsFrames());
    // Nobody will send more: the frames must not wait for it.
    r.runner.EndOfInput();
    EXPECT_FALSE(r.runner.holdsFrames());
    engine::Input::Reset();
}

TEST(AutomationPointer, LockstepIsRefusedToAScript) {
    Runner r(false);
    app::ScriptCommand lockstep;
    lockstep.kind = app::CommandKind::Lockstep;
    lockstep.line = 1;
    lockstep.flag = true;
    r.runner.Load({lockstep});
    r.Frame();
    ASSERT_EQ(r.answers.size(), 1u);
    EXPECT_NE(r.answers[0].find("lockstep needs --control"), std::string::npos) << r.answers[0];
    EXPECT_FALSE(r.runner.holdsFrames());
    EXPECT_EQ(r.runner.exitStatus(), 1);
}

}  // namespace
