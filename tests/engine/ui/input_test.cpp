/*
 * Drives the static Input API by hand, one simulated frame at a time, and checks what a game would
 * read back. BeginFrame opens a frame and clears the one-frame state (edges, deltas, typed text,
 * the event list), Inject calls feed in raw events, and the getters are read before the next
 * BeginFrame. Held buttons, live touches and positions carry over from frame to frame. That order
 * matters: an edge read after the next BeginFrame is already gone.
 */
#include "engine/Input.h"

#include <gtest/gtest.h>

#include "engine/Log.h"

namespace engine {
namespace {

// Input's state is reached through static calls and outlives a test, so it is reset on both sides.
// Without this a held button or a changed screen size would leak into the next test.
class InputTest : public ::testing::Test {
  protected:
    void SetUp() override { Input::Reset(); }
    void TearDown() override { Input::Reset(); }
};

TEST_F(InputTest, PressHoldReleaseAcrossFrames) {
    struct Frame {
        const char* what;
        bool down, held, up;
    };
    Input::BeginFrame();
    Input::InjectPointerDown({10, 20});
    const Frame press{"press", true, true, false};
    EXPECT_EQ(Input::GetMouseButtonDown(0), press.down);
    EXPECT_EQ(Input::GetMouseButton(0), press.held);
    EXPECT_EQ(Input::GetMouseButtonUp(0), press.up);

    Input::BeginFrame();
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::GetMouseButtonUp(0));

    // The release reports the up edge and drops the held state in the same frame, and the pointer
    // position follows the release point rather than the press.
    Input::BeginFrame();
    Input::InjectPointerUp({12, 22});
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_EQ(Input::mousePosition(), (Vec2{12, 22}));

    Input::BeginFrame();
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
}

// A press and release inside one frame must not cancel out. Both edges read true while held is
// already false, and the event list keeps the order that the two flags cannot express.
TEST_F(InputTest, TapWithinOneFrameKeepsBothEdgesAndOrder) {
    Input::BeginFrame();
    Input::InjectPointerDown({5, 5});
    Input::InjectPointerUp({6, 6});
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
    ASSERT_EQ(Input::pointerEvents().size(), 2u);
    EXPECT_EQ(Input::pointerEvents()[0].kind, PointerEventKind::Down);
    EXPECT_EQ(Input::pointerEvents()[1].kind, PointerEventKind::Up);
    Input::BeginFrame();
    EXPECT_TRUE(Input::pointerEvents().empty());
}

TEST_F(InputTest, MouseAxisIsThisFramesMovementScaled) {
    Input::BeginFrame();
    // This move only sets the starting point. In the next frame x goes 100 to 130 to 150 and y
    // goes 50 to 40 to 45, so the two moves add up to 50 and -5 before scaling.
    Input::InjectPointerMove({100, 50});
    Input::BeginFrame();
    Input::InjectPointerMove({130, 40});
    Input::InjectPointerMove({150, 45});
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 50 * Input::kPointerAxisScale);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse Y"), -5 * Input::kPointerAxisScale);
    Input::BeginFrame();
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 0);
}

TEST_F(InputTest, UnknownAxisIsZeroWithOneLogLine) {
    log::Capture capture;
    EXPECT_EQ(Input::GetAxis("Horizontal"), 0);
    EXPECT_EQ(Input::GetAxis("Horizontal"), 0);
    int lines = 0;
    // Each matching line adds 1, so two queries for the same unknown name must leave a single
    // line.
    for (const auto& l : capture.lines()) lines += l.find("Horizontal") != std::string::npos;
    EXPECT_EQ(lines, 1);
}

TEST_F(InputTest, TouchPhasesOverFrames) {
    Input::BeginFrame();
    // 7 is the finger's id, while GetTouch takes a position in the list, here 0.
    Input::InjectTouch(7, {10, 10}, TouchPhase::Began);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 7);

    Input::BeginFrame();
    // With no new event the touch turns Stationary at the frame change. The later move from (10,
    // 10) to (15, 30) gives the delta (5, 20).
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    Input::InjectTouch(7, {15, 30}, TouchPhase::Moved);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, (Vec2{5, 20}));

    Input::BeginFrame();
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, (Vec2{0, 0}));
    // An ended touch stays readable for the rest of its frame, so pollers can see the Ended phase,
    // and the next BeginFrame removes it.
    Input::InjectTouch(7, {15, 30}, TouchPhase::Ended);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);

    Input::BeginFrame();
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, BadTouchIndexAndEndWithoutBeginAreSafe) {
    log::Capture capture;
    Input::BeginFrame();
    Input::InjectTouch(3, {1, 1}, TouchPhase::Ended);
    EXPECT_EQ(Input::touchCount(), 0);
    // A bad index yields a touch in the Ended phase plus a log line, so a caller sees a finished
    // touch.
    Touch t = Input::GetTouch(5);
    EXPECT_EQ(t.phase, TouchPhase::Ended);
    EXPECT_TRUE(capture.Contains("no touch at index 5"));
}

TEST_F(InputTest, BackKeyIsPressedForOneFrame) {
    Input::BeginFrame();
    // One call stands for a whole key stroke: Escape reports down and up in the same frame.
    Input::InjectBack();
    EXPECT_TRUE(Input::backPressed());
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Escape));
    Input::BeginFrame();
    EXPECT_FALSE(Input::backPressed());
}

TEST_F(InputTest, HeldKeyRepeatIsNotANewPress) {
    Input::BeginFrame();
    Input::InjectKeyDown(KeyCode::Return);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Return));
    Input::BeginFrame();
    Input::InjectKeyDown(KeyCode::Return);  // auto-repeat
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Return));
    EXPECT_TRUE(Input::GetKey(KeyCode::Return));
}

TEST_F(InputTest, ScreenSizeDefaultsAndRefusesNonsense) {
    EXPECT_EQ(Screen::width(), 1280);
    EXPECT_EQ(Screen::height(), 720);
    Input::SetScreenSize(800, 600);
    EXPECT_EQ(Screen::width(), 800);
    log::Capture capture;
    // A refused size changes neither dimension, so 800x600 stays.
    Input::SetScreenSize(0, -4);
    EXPECT_EQ(Screen::width(), 800);
    EXPECT_EQ(Screen::height(), 600);
    EXPECT_TRUE(capture.Contains("refused 0x-4"));
}

TEST_F(InputTest, TypedTextLastsOneFrame) {
    Input::BeginFrame();
    // The two escaped bytes are one UTF-8 character. Injected pieces are appended in order within
    // the frame.
    Input::InjectText("h\xC3\xA9");
    Input::InjectText("!");
    EXPECT_EQ(Input::inputString(), "h\xC3\xA9!");
    Input::BeginFrame();
    EXPECT_EQ(Input::inputString(), "");
}

}  // namespace
}  // namespace engine
