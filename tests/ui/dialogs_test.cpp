// The small dialogs: the missing-permission dialog, the no-data banner and
// the help screen.

#include "UiFixture.h"
#include "core/Loading.h"
#include "ui/DataAlert.h"
#include "ui/Help.h"
#include "ui/MissingPerAlert.h"

namespace {

class DialogsTest : public UiFixture {
  protected:
    // The dialog node itself holds just "popUp", and the two buttons sit one level further down.
    MissingPerAlert& Permission() {
        engine::ui::Node& node = root_.CreateChild("MissingPer");
        Panel("popUp", {"Allow", "Pallow"}, &node);
        return popups_.Add<MissingPerAlert>(node);
    }
    PopupList popups_;
};

TEST_F(DialogsTest, MissingPermissionShowsTheButtonTheCallerAskedFor) {
    for (bool second : {false, true}) {
        // Set before the dialog is made, because the flag chooses the button: false shows Allow,
        // true shows Pallow.
        SessionConstants::P_Allow = second;
        MissingPerAlert& dialog = Permission();
        Seconds(0.6f);
        EXPECT_FLOAT_EQ(dialog.popUp.localScale.x, 1);
        EXPECT_EQ(dialog.Pallow.active, second);
        EXPECT_EQ(dialog.Allow.active, !second);
        // Removes the first dialog so that the second round does not run with two of the same
        // name.
        popups_.Clear();
    }
}

TEST_F(DialogsTest, MissingPermissionAnyButtonClosesIt) {
    SessionConstants::P_Allow = true;
    // Starts as false so that the true seen after the click can only come from the button. The
    // click also clears P_Allow, so the choice does not carry over to the next dialog.
    gs_->isCanTouchUI = false;
    MissingPerAlert& dialog = Permission();
    Seconds(0.6f);
    engine::ui::Node& pallow = dialog.Pallow;
    engine::ui::Handlers::Notify(pallow.button->onClick, pallow.button->listeners, "");
    EXPECT_TRUE(gs_->isCanTouchUI);
    EXPECT_FALSE(SessionConstants::P_Allow);
    // The flags change at once but the dialog takes its time: it is still listed after 0.5 s and
    // gone after 0.7 s.
    Seconds(0.5f);
    EXPECT_EQ(popups_.size(), 1u);
    Seconds(0.2f);
    EXPECT_EQ(popups_.size(), 0u);
    EXPECT_EQ(root_.Find("MissingPer"), nullptr);
}

TEST_F(DialogsTest, NoDataBannerShowsAndHidesAtOnce) {
    DataAlert banner(Panel("DataAlert", {"AlertTxt"}));
    EXPECT_FALSE(banner.isShown());
    // No frame is run in this test, so showing and hiding have to work within the call itself.
    banner.ShowAlert(true);
    EXPECT_TRUE(banner.isShown());
    EXPECT_EQ(DataAlert::Inst, &banner);
    banner.ShowAlert(false);
    EXPECT_FALSE(banner.isShown());
}

TEST_F(DialogsTest, HelpShowsForItsNameWithNoOptionHighlighted) {
    Help help(Panel("Help", {}));
    int unhighlighted = 0;
    // Counts calls through a static hook that refers to a local variable, which is why the hook is
    // emptied at the end.
    Help::highlightNoOption = [&unhighlighted] { ++unhighlighted; };
    TennisEventManager::OpenScreen("Help");
    EXPECT_TRUE(help.isShown());
    EXPECT_EQ(unhighlighted, 1);
    TennisEventManager::OpenScreen("DashBoard");
    EXPECT_FALSE(help.isShown());
    TennisEventManager::OpenScreen("Help");
    // Help is opened again first, so this shows that "None" hides it as well, just as another
    // screen's name does.
    TennisEventManager::OpenScreen("None");
    EXPECT_FALSE(help.isShown());
    Help::highlightNoOption = nullptr;
}

}  // namespace
