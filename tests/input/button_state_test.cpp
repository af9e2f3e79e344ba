// The button's state machine as a table of pointer sequences.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ButtonRig.h"
#include "engine/Runtime.h"

namespace {

using rig::kInside;
using rig::kOutside;

enum class Act { Down, Move, Up, Idle };

// One frame of a sequence. `inside` picks between the rig's two screen points and has no effect on
// Idle.
struct Step {
    Act act;
    bool inside = true;
    float dt = engine::testing::kFrame;
};

// `expected` lists event names separated by spaces, in the form Journal::joined gives.
struct Case {
    const char* name;
    std::vector<Step> steps;
    const char* expected;
};

// Each step runs exactly one frame, so a button held inside raises one Press per step.
void Play(rig::ButtonRig& r, const std::vector<Step>& steps) {
    for (const Step& s : steps) {
        engine::Vec2 at = s.inside ? kInside : kOutside;
        switch (s.act) {
            case Act::Down:
                r.Down(at, s.dt);
                break;
            case Act::Move:
                r.Move(at, s.dt);
                break;
            case Act::Up:
                r.Up(at, s.dt);
                break;
            case Act::Idle:
                r.Idle(s.dt);
                break;
        }
    }
}

// Steps at the inside point with the default frame length; the names ending in "out" below use the
// outside point.
const Step D{Act::Down}, U{Act::Up}, I{Act::Idle}, M{Act::Move};
const Step Dout{Act::Down, false}, Uout{Act::Up, false}, Mout{Act::Move, false};

class ButtonSequences : public ::testing::TestWithParam<Case> {};

TEST_P(ButtonSequences, RaiseTheEventsInOrder) {
    // A fresh rig per row, so a click in one row cannot pair with a click in the next.
    rig::ButtonRig r;
    Play(r, GetParam().steps);
    EXPECT_EQ(r.journal->joined(), GetParam().expected) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ButtonSequences,
    ::testing::Values(
        Case{"press and release inside is a click",
             {D, U, I},
             "GotFocus Down Press Up Click LostFocus"},
        Case{"holding inside presses every frame",
             {D, M, M, U},
             "GotFocus Down Press Press Press Up Click"},
        Case{"press inside, release outside cancels",
             {D, Uout},
             "GotFocus Down Press LostFocus ClickCancel"},
        Case{"press inside, drag out, back in and release: no click",
             {D, Mout, M, U, I},
             "GotFocus Down Press LostFocus ClickCancel GotFocus Press Up LostFocus"},
        Case{"press outside, release inside: no click", {Dout, U, I}, "GotFocus Up LostFocus"},
        Case{"pointer never inside: nothing", {Dout, Mout, Uout, I}, ""},
        Case{"two clicks 0.5 s apart make a double click",
             {{Act::Down, true, 0.125f},
              {Act::Up, true, 0.125f},
              {Act::Idle, true, 0.25f},
              {Act::Down, true, 0.125f},
              {Act::Up, true, 0.125f}},
             "GotFocus Down Press Up Click LostFocus GotFocus Down Press Up Click DoubleClick"},
        Case{"two clicks 0.6 s apart do not",
             {D,
              {Act::Up, true, 0.1f},
              {Act::Idle, true, 0.4f},
              {Act::Down, true, 0.1f},
              {Act::Up, true, 0.1f}},
             "GotFocus Down Press Up Click LostFocus GotFocus Down Press Up Click"}));

TEST(Button, DisabledRaisesDisableClickAndNothingElse) {
    rig::ButtonRig r;
    r.button->SetDisabled(true);
    // The press is held for two frames but raises DisableClick once, and the press outside adds
    // none.
    Play(r, {D, M, U, I, Dout, Uout});
    EXPECT_EQ(r.journal->joined(), "DisableClick");
}

TEST(Button, MessageBoxBlocksPressesButNotHover) {
    rig::ButtonRig r;
    // Needs no undoing here, because the rig's destructor resets GameEngine and that turns the
    // message off.
    Trelvo::Gaming::Engine::GameEngine::SetMessageOn(true);
    Play(r, {D, M, U, I});
    EXPECT_EQ(r.journal->joined(), "GotFocus LostFocus");
}

TEST(Button, OnlyReactsInItsLayers) {
    rig::ButtonRig r;
    Trelvo::Gaming::Engine::GameEngine::CurrentLayer = "Popup";
    Play(r, {D, U, I});
    EXPECT_EQ(r.journal->joined(), "");
    // Adding the current layer to the button's list is enough to make it react, and the ignored
    // sequence before must have left no half-finished press behind.
    r.button->Layer.push_back("Popup");
    Play(r, {D, U});
    EXPECT_EQ(r.journal->joined(), "GotFocus Down Press Up Click");
}

TEST(Button, ClicksAreTimedOnRealTimeSoAPausedGameHasNoFalseDoubleClicks) {
    rig::ButtonRig r;
    // With game time stopped, two clicks would always be 0 s apart on the game clock and so count
    // as a double click.
    engine::Time::setTimeScale(0);
    // One second of real time between the clicks; game time stands still.
    Play(r, {D, U, {Act::Idle, true, 1.0f}, D, U});
    EXPECT_EQ(r.journal->joined(),
              "GotFocus Down Press Up Click LostFocus GotFocus Down Press Up Click");
    // And quick clicks still count while paused.
    r.journal->events.clear();
    // No idle frame came after the last release, so the button still has focus and the list starts
    // with Down instead of GotFocus.
    Play(r, {D, U});
    EXPECT_EQ(r.journal->joined(), "Down Press Up Click DoubleClick");
    engine::Time::setTimeScale(1);
}

// The rig's clock has run only 0.125 s when the press begins, so a last-click time that started at
// zero could fall within the threshold and turn this click into a double one.
TEST(Button, FirstClickRightAfterStartIsNotADoubleClick) {
    rig::ButtonRig r;
    Play(r, {D, U});
    EXPECT_EQ(r.journal->joined(), "GotFocus Down Press Up Click");
}

TEST(Button, HiddenButtonCatchesNothingAndWorksAgainWhenShown) {
    rig::ButtonRig r;
    r.object->SetActive(false);
    Play(r, {D, U, I});
    EXPECT_EQ(r.journal->joined(), "");
    EXPECT_FALSE(r.button->rect().has());
    r.object->SetActive(true);
    // The idle frame lets the button run once while visible, before the press arrives.
    Play(r, {I, D, U});
    EXPECT_EQ(r.journal->joined(), "GotFocus Down Press Up Click");
}

TEST(Button, ReceiverThatDestroysTheButtonStopsItSafely) {
    rig::ButtonRig r;
    NotificationObserver destroyer("destroyer");
    // The button is destroyed from inside its own event. Press normally follows Down in the same
    // frame, so the button must notice that it is gone and stop there.
    destroyer.SetMethod("Down", [&](const Notification&) { r.button.reset(); });
    NotificationCentre::AddObserver(destroyer, "Down");
    // The release and the idle frame then run with no button at all.
    Play(r, {D, U, I});
    EXPECT_EQ(r.button, nullptr);
    // The journal (registered first) saw focus and down, nothing after.
    EXPECT_EQ(r.journal->joined(), "GotFocus Down");
}

TEST(Button, EventsCarryTheButtonAndItsObject) {
    rig::ButtonRig r;
    // Entry 0 is the one the rig's Wire call added; its data has to travel with the notification.
    r.button->ClickEvent[0].EventData.Data = "pause";
    const Trelvo::Gaming::Engine::ButtonEventArgs* seen = nullptr;
    Trelvo::Gaming::Engine::ButtonEventArgs copy;
    NotificationObserver watcher("watcher");
    watcher.SetMethod("Click", [&](const Notification& n) {
        // The pointer form of any_cast gives null on another type instead of throwing, and the
        // assertion after Play catches that.
        seen = std::any_cast<Trelvo::Gaming::Engine::ButtonEventArgs>(&n.Data);
        // `seen` points into the notification, which may be gone after the callback, so the
        // contents are checked on the copy and `seen` is only compared with null.
        if (seen) copy = *seen;
        EXPECT_EQ(n.Sender, r.button.get());
        EXPECT_EQ(n.SenderName, "PauseBtn");
    });
    NotificationCentre::AddObserver(watcher, "Click");
    Play(r, {D, U});
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(copy.Data, "pause");
    EXPECT_EQ(copy.Sender, r.button.get());
    EXPECT_EQ(copy.Container, r.object);
}

}  // namespace
