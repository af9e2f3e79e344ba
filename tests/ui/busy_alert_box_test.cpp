// The confirmation box: opens on the next frame to full size in the lobby and
// half size elsewhere, closes by itself without its OK button, waits for "OK"
// with it, and never outlives the list of the screen that placed it.

#include "UiFixture.h"
#include "engine/ui/NodeTweens.h"
#include "ui/BusyAlertBox.h"

namespace {

class BusyAlertBoxTest : public UiFixture {
  protected:
    // Texts and the OK choice are set before a frame has run, in time for the opening on the next
    // frame.
    BusyAlertBox& Box(bool okShown) {
        engine::ui::Node& node = Panel("BusyBox", {"Title", "Msg", "OkBtn"});
        BusyAlertBox& box = popups_.Add<BusyAlertBox>(node);
        box.SetTexts("Busy", "Sam is busy.", okShown);
        return box;
    }
    // Searches by name each time instead of keeping a reference, so a null result shows that the
    // node has left the tree.
    engine::ui::Node* BoxNode() { return root_.Find("BusyBox"); }

    PopupList popups_;
};

TEST_F(BusyAlertBoxTest, OpensOnTheNextFrameToFullSizeInTheLobby) {
    OpenScene("Menu");
    BusyAlertBox& box = Box(true);
    // No frame has passed since the box was made, so it is still at scale zero and not yet
    // visible.
    EXPECT_EQ(box.transBox.localScale.x, 0);
    Seconds(0.6f);
    EXPECT_FLOAT_EQ(box.transBox.localScale.x, 1);
    EXPECT_EQ(box.title(), "Busy");
    EXPECT_EQ(box.message(), "Sam is busy.");
}

TEST_F(BusyAlertBoxTest, OpensToHalfSizeInTheMatchScene) {
    OpenScene("TableTennis");
    BusyAlertBox& box = Box(true);
    Seconds(0.6f);
    EXPECT_FLOAT_EQ(box.transBox.localScale.x, 0.5f);
    EXPECT_FLOAT_EQ(box.transBox.localScale.y, 0.5f);
}

TEST_F(BusyAlertBoxTest, WithoutOkItClosesByItselfAfterThreeSeconds) {
    OpenScene("Menu");
    Box(false);
    // The checks at 2.8 s and 3.2 s bracket the three seconds, and both the list entry and the
    // node must go.
    Seconds(2.8f);
    EXPECT_EQ(popups_.size(), 1u);
    ASSERT_NE(BoxNode(), nullptr);
    Seconds(0.4f);
    EXPECT_EQ(popups_.size(), 0u);
    EXPECT_EQ(BoxNode(), nullptr);
}

TEST_F(BusyAlertBoxTest, WithOkItStaysUntilOkThenGoesOneSecondLater) {
    OpenScene("Menu");
    BusyAlertBox& box = Box(true);
    // Far longer than the three seconds of a box without OK, so the timer clearly does not run
    // here.
    Seconds(10);
    ASSERT_EQ(popups_.size(), 1u);
    EXPECT_FLOAT_EQ(box.transBox.localScale.x, 1);
    box.OnButtonClick("OK");
    Seconds(0.6f);
    ASSERT_EQ(popups_.size(), 1u);
    // At 0.6 s after the click the box has shrunk to nothing but is still listed; at 1.1 s it is
    // removed.
    EXPECT_NEAR(BoxNode()->localScale.x, 0, 1e-4);
    Seconds(0.5f);
    EXPECT_EQ(popups_.size(), 0u);
    EXPECT_EQ(BoxNode(), nullptr);
}

TEST_F(BusyAlertBoxTest, TheOkButtonIsWiredToTheBox) {
    OpenScene("Menu");
    Box(true);
    Seconds(0.6f);
    engine::ui::Node* ok = BoxNode()->Find("OkBtn");
    // Presses through the node's own handler and listeners instead of calling OnButtonClick, so
    // missing wiring would show up here.
    engine::ui::Handlers::Notify(ok->button->onClick, ok->button->listeners, "");
    Seconds(1.1f);
    EXPECT_EQ(popups_.size(), 0u);
}

TEST_F(BusyAlertBoxTest, AScreenThatGoesTakesItsBoxesAlong) {
    OpenScene("Menu");
    Box(false);
    Box(true);
    // Clearing the list destroys both boxes and their nodes while their timers are pending; the
    // four seconds that follow outlast those timers.
    popups_.Clear();
    EXPECT_EQ(BoxNode(), nullptr);
    Seconds(4);  // their timers found nobody
    EXPECT_EQ(root_.childCount(), 0);
}

TEST_F(BusyAlertBoxTest, ACanvasThatGoesFirstLeavesTheBoxHarmless) {
    OpenScene("Menu");
    Box(false);
    // The reverse order of the test above: the nodes vanish while the list still holds the box,
    // which must then drop out without touching them.
    root_.DestroyChildren();
    Seconds(4);
    EXPECT_EQ(popups_.size(), 0u);
}

}  // namespace
