// The match scene's boxes as a player sees them at 1280x720: the result in
// each of its forms, the pause panel and the exit box it opens. No two
// visible controls, texts or pictures run into each other.

#include <algorithm>

#include "../ui/UiOverlaps.h"
#include "result_fixture.h"

namespace {

using result_test::HthrData;
using ui_overlaps::Overlaps;
using ui_overlaps::Shown;

// Shown() gives the names of what is visible and Overlaps() the collisions between such items. An
// empty list is the passing result, and a failure prints what collided.
class MatchScreensLayout : public result_test::ScreensFixture {
  protected:
    engine::ui::Node& Exit() { return hud().AlertBoxObj; }
    static bool Has(const std::vector<std::string>& names, const std::string& name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    }
};

TEST_F(MatchScreensLayout, OfflineResultShowsHomeAndPlayAgainApart) {
    Make();
    gs_->gameInfo.UserFinalPoint = 1;
    Constant::win_loss = true;
    result().OnCheckFinalStatus();
    const auto shown = Shown(result().screen);
    for (const char* name : {"WinImg", "WinTitle", "setPoint", "BtnHome", "BtnRePlay"})
        EXPECT_TRUE(Has(shown, name)) << name;
    EXPECT_EQ(Overlaps({&result().screen}), std::vector<std::string>{});
}

TEST_F(MatchScreensLayout, OnlineResultsInEveryFormStayApart) {
    // Each wait is picked so that the row's control is due. At 1.5 s the labels are not there yet,
    // at 2.5 s they are, and 12 s is the 2 s of the labels plus the 10 s of the new-match button.
    struct Case {
        const char* type;
        const char* reason;
        float wait;  // the labels come 2 s after the result, the new-match button 10 s later
        const char* mustShow;
    } cases[] = {
        {"win", "3", 1.5f, "BtnUserRematch"}, {"lose", "3", 12.f, "BtnNewMatch"},
        {"win", "1", 2.5f, "OppLeftLBLObj"},  {"lose", "2", 2.5f, "UserTimeoutObj"},
        {"tie", "4", 1.5f, "BtnRePlay"},
    };
    gs_->gameMode = GameMode::Online;
    for (const Case& c : cases) {
        Make();
        engine::Json data = HthrData(c.type, c.reason);
        data["isBuddy"] = "true";
        result().OnCheckFinalStatus(data);
        // Both players' messages are set, so that the text bubbles take part in the overlap check
        // too.
        result().SetReMatchMSG("user", "I want to play");
        result().SetReMatchMSG("opp", "I'm busy now");
        Run(c.wait);  // the coins have landed
        const auto shown = Shown(result().screen);
        EXPECT_TRUE(Has(shown, c.mustShow)) << c.type << " " << c.reason;
        EXPECT_TRUE(Has(shown, "buddiesBtn")) << c.type << " " << c.reason;
        EXPECT_EQ(Overlaps({&result().screen}), std::vector<std::string>{})
            << c.type << " " << c.reason;
        // The screens are dropped after each form, so the next one is built fresh and shows
        // nothing of the last.
        screens_.reset();
    }
}

TEST_F(MatchScreensLayout, TheExitBoxTakesThePausePanelsPlaceAndGivesItBack) {
    Make();
    hud().OnOpenPauseScreen();
    Run(0.5f);
    EXPECT_TRUE(Has(Shown(pause().screen), "PauseTitle"));
    // The exit box is included while still closed, as it must not take up room before it is
    // opened.
    EXPECT_EQ(Overlaps({&pause().screen, &Exit()}), std::vector<std::string>{});

    pause().OnPauseOptionSelect("Menu");
    Run(1.f);
    EXPECT_TRUE(Exit().visible());
    // The pause panel has to be gone while the box is up, since both use the same place. Cancel
    // brings the panel back to full scale with the pause screen still active.
    EXPECT_FALSE(pause().PauseOptionsObj.visible());
    EXPECT_EQ(Overlaps({&pause().screen, &Exit()}), std::vector<std::string>{});

    hud().OnClickAlertBtn("Cancel");
    Run(1.f);
    EXPECT_FALSE(Exit().visible());
    EXPECT_EQ(pause().PauseOptionsObj.localScale.x, 1);
    EXPECT_TRUE(pause().screen.active);
    // The test ends while paused and the time scale is global, so it is put back to full speed
    // here.
    engine::Time::setTimeScale(1);
}

TEST_F(MatchScreensLayout, NoPauseOverAFinishedMatch) {
    Make();
    // The result comes first, and the call to open the pause screen must then do nothing at all:
    // no flag and no screen.
    result().OnCheckFinalStatus();
    hud().OnOpenPauseScreen();
    EXPECT_FALSE(HUDManager::Pause_flag());
    EXPECT_FALSE(pause().screen.active);
}

}  // namespace
