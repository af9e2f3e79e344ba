// The loading indicator: shown once, hidden by an answer or after the
// threshold of game time, kept up while a rejoined match moves the bats, and
// handing over to the connection overlay when the socket is down.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/Loading.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "sceneflow_fixture.h"

namespace {

class Indicator : public SceneFlow {
  protected:
    void SetUp() override {
        SceneFlow::SetUp();
        layout_ = GameLayout("Overlay");
        // The indicator sits on the "Loading" node inside the overlay's layout, so layout_ is
        // loaded first and is declared before loading_ to be destroyed after it.
        loading_ = std::make_unique<Loading>(layout_.Require("Loading"));
    }
    void TearDown() override {
        // Destroying the indicator also clears Loading::Inst, and it happens before the base class
        // takes down the clock and the game state.
        loading_.reset();
        SceneFlow::TearDown();
    }
    Loading& loading() { return *loading_; }

    engine::ui::Layout layout_;
    std::unique_ptr<Loading> loading_;
};

TEST_F(Indicator, StartsHiddenAndIsTheInstance) {
    EXPECT_EQ(Loading::Inst, loading_.get());
    // Hidden means scaled to zero, and visible() follows from that scale.
    EXPECT_EQ(loading().trans.localScale, engine::Vec3::zero());
    EXPECT_FALSE(loading().trans.visible());
    EXPECT_FALSE(loading().isHideScheduled());
    // Destroyed early to look at the instance pointer. The reset in TearDown then finds nothing
    // left to do.
    loading_.reset();
    EXPECT_EQ(Loading::Inst, nullptr);
}

TEST_F(Indicator, HidesItselfAfterTwentySecondsOfGameTime) {
    loading().ShowLodingIndicator();
    EXPECT_EQ(loading().trans.localScale, engine::Vec3::one());
    EXPECT_TRUE(loading().trans.visible());
    EXPECT_TRUE(loading().isHideScheduled());
    // The checks at 19.9 s and 20.05 s enclose the default threshold of 20 s.
    Seconds(19.9f);
    EXPECT_TRUE(loading().isShown());
    Seconds(0.15f);
    EXPECT_FALSE(loading().isShown());
    EXPECT_EQ(loading().trans.localScale, engine::Vec3::zero());
    EXPECT_EQ(loading().anim.state(), "Stop");
}

TEST_F(Indicator, ShowingTwiceSchedulesOneHide) {
    loading().ShowLodingIndicator();
    Seconds(10);
    loading().ShowLodingIndicator();  // finds it shown: nothing changes
    EXPECT_EQ(loading().anim.triggerCount(), 1);
    // Now 20.1 s after the first show but only 10.1 s after the second. Had the second call
    // restarted the time-out, the indicator would still be up.
    Seconds(10.1f);  // the first time-out stands: 20 s after the first show
    EXPECT_FALSE(loading().isShown());
    EXPECT_EQ(loading().anim.triggerCount(), 2);  // "Play", then one "Stop"
    // A hide scheduled by the second show would fall due 30 s after the first one. This wait runs
    // to about 50 s and would count it as a third trigger.
    Seconds(30);
    EXPECT_EQ(loading().anim.triggerCount(), 2);  // no second hide
    EXPECT_FALSE(loading().isHideScheduled());
}

TEST_F(Indicator, AnAnswerHidesItAndCancelsTheTimeOut) {
    loading().ShowLodingIndicator();
    Seconds(5);
    loading().HideLodingIndicator();
    EXPECT_FALSE(loading().isShown());
    EXPECT_FALSE(loading().isHideScheduled());

    // The next request gets a full time-out of its own.
    Seconds(10);
    // Shown again 15 s after the first show. If the first time-out had not been cancelled, it
    // would strike at 20 s, only five seconds into this request, and the check at 19.9 s would
    // fail.
    loading().ShowLodingIndicator();
    Seconds(19.9f);
    EXPECT_TRUE(loading().isShown());
    Seconds(0.15f);
    EXPECT_FALSE(loading().isShown());
}

TEST_F(Indicator, WhileTheBatsMoveForARejoinItStaysUntilHidden) {
    // Set before the show, since that is the call that would schedule the hide. The flag is
    // static, so the fixture's TearDown clears it for the next test.
    SessionConstants::reJoinBatMove = true;
    loading().ShowLodingIndicator();
    EXPECT_TRUE(loading().isShown());
    EXPECT_FALSE(loading().isHideScheduled());
    // Three times the threshold: only an explicit hide ends the indicator in this mode.
    Seconds(60);
    EXPECT_TRUE(loading().isShown());
    loading().HideLodingIndicator();
    EXPECT_FALSE(loading().isShown());
}

TEST_F(Indicator, TheTimeOutIsGameTime) {
    loading().ShowLodingIndicator();
    engine::Time::setTimeScale(0);  // an offline match paused
    // At scale 0 these 40 s add nothing to the game time, so the full 20 s are still to come.
    Seconds(40);
    EXPECT_TRUE(loading().isShown());
    engine::Time::setTimeScale(2);
    // At double speed 9.9 s of real time are 19.8 s of game time, and the next 0.15 s bring it to
    // 20.1 s.
    Seconds(9.9f);
    EXPECT_TRUE(loading().isShown());
    Seconds(0.15f);
    EXPECT_FALSE(loading().isShown());
}

TEST_F(Indicator, TheSpinnerTurnsOnRealTimeAndStopsWhenHidden) {
    engine::ui::Node& spinner = layout_.Require("LoadingSpinner");
    engine::Time::setTimeScale(0);
    loading().ShowLodingIndicator();
    Seconds(0.25f);
    // A quarter of a second is a quarter turn, and clockwise angles are negative. A frame turns
    // the spinner by 6 degrees, so the tolerance of 3 is less than one frame.
    EXPECT_NEAR(spinner.rotation, -90, 3);  // clockwise, a turn a second
    Seconds(0.5f);
    EXPECT_NEAR(spinner.rotation, -270, 3);
    loading().HideLodingIndicator();
    Seconds(0.5f);
    // Hiding puts the angle back to 0. Reading it half a second later also proves that the turning
    // stopped, as a running spinner would be half a turn further.
    EXPECT_FLOAT_EQ(spinner.rotation, 0);
}

TEST_F(Indicator, TheThresholdComesFromTheGameState) {
    // The indicator was already built in SetUp, so this works only because the threshold is read
    // at the time of the show and not at construction.
    gs().UIClickThresholdTime = 5;
    loading().ShowLodingIndicator();
    Seconds(4.9f);
    EXPECT_TRUE(loading().isShown());
    Seconds(0.15f);
    EXPECT_FALSE(loading().isShown());
}

TEST_F(Indicator, AnUnusableThresholdFallsBackToTwentySeconds) {
    for (float bad :
         {std::numeric_limits<float>::quiet_NaN(), -3.f, std::numeric_limits<float>::infinity()}) {
        gs().UIClickThresholdTime = bad;
        // A new capture for each value, so every bad threshold has to write its own warning. Each
        // round also ends with the indicator hidden, which the next one needs: a show that finds
        // it up changes nothing.
        engine::log::Capture log;
        loading().ShowLodingIndicator();
        EXPECT_TRUE(log.Contains("20 s used")) << bad;
        Seconds(19.9f);
        EXPECT_TRUE(loading().isShown()) << bad;
        Seconds(0.15f);
        EXPECT_FALSE(loading().isShown()) << bad;
    }
}

struct SceneLook {
    const char* scene;
    const char* trigger;
    // The expected scale of the spinner node: 1.5 goes with the "PlayHD" state of "Menu", and the
    // other scenes keep 1.
    float spinnerScale;
};

class IndicatorLook : public Indicator, public ::testing::WithParamInterface<SceneLook> {};

TEST_P(IndicatorLook, PlaysTheLobbyLookOnlyInTheLobby) {
    // The scene opens after the indicator was built, so the look has to be chosen on each show
    // from the scene then active.
    OpenScene(GetParam().scene);
    loading().ShowLodingIndicator();
    EXPECT_EQ(loading().anim.state(), GetParam().trigger);
    EXPECT_FLOAT_EQ(layout_.Require("LoadingSpinner").localScale.x, GetParam().spinnerScale);
}

INSTANTIATE_TEST_SUITE_P(Scenes, IndicatorLook,
                         ::testing::Values(SceneLook{"Menu", "PlayHD", 1.5f},
                                           SceneLook{"TableTennis", "Play", 1},
                                           SceneLook{"Login", "Play", 1},
                                           SceneLook{"Wait", "Play", 1},
                                           SceneLook{"Loading", "Play", 1}));

TEST_F(Indicator, ItOutlivesSceneChanges) {
    OpenScene("Menu");
    loading().ShowLodingIndicator();
    Seconds(5);
    gs().NextScene = "Wait";  // stay in the waiting scene
    OpenScene("Wait");
    EXPECT_TRUE(loading().isShown());
    // Together with the 5 s spent in "Menu" this passes 20 s. A time-out that was dropped or
    // restarted by the scene change would leave the indicator up.
    Seconds(15.1f);
    EXPECT_FALSE(loading().isShown());  // the time-out of the lobby's request
}

// ---- hand-over to the connection overlay ---------------------------------

struct Outage {
    const char* name;
    const char* scene;
    bool online;
    bool socketConnected;
    // Matters only where the overlay would be opened: without one, the "NoOverlay" case expects
    // neither result.
    bool overlayExists;
    // The two expectations exclude each other. Online with the socket down, "Menu" and
    // "TableTennis" raise the Reconnect flag, while "Login", "Wait" and "Loading" open the overlay
    // directly. Offline or with the socket up, neither happens.
    bool expectReconnect;
    bool expectOverlay;
};

class IndicatorHandOver : public Indicator, public ::testing::WithParamInterface<Outage> {
  protected:
    void SetUp() override {
        Indicator::SetUp();
        const Outage& o = GetParam();
        // These hooks are static and the last one captures the fixture, so they must not outlive
        // the test. SceneFlow::TearDown empties them.
        Loading::connection.isSocketConnected = [o] { return o.socketConnected; };
        Loading::connection.hasConnectionOverlay = [o] { return o.overlayExists; };
        Loading::connection.showConnectionOverlay = [this] { ++overlayOpened_; };
    }
    int overlayOpened_ = 0;
};

TEST_P(IndicatorHandOver, WhenHiddenByAnAnswer) {
    const Outage& o = GetParam();
    OpenScene(o.scene);
    gs().gameMode = o.online ? GameMode::Online : GameMode::Offline;
    loading().ShowLodingIndicator();
    loading().HideLodingIndicator();
    EXPECT_EQ(SessionConstants::Reconnect, o.expectReconnect);
    EXPECT_EQ(overlayOpened_, o.expectOverlay ? 1 : 0);
}

TEST_P(IndicatorHandOver, WhenItTimesOut) {
    const Outage& o = GetParam();
    OpenScene(o.scene);
    gs().gameMode = o.online ? GameMode::Online : GameMode::Offline;
    loading().ShowLodingIndicator();
    Seconds(19.9f);
    // Nothing is handed over while the indicator is still up, although the socket has been down
    // all along. The hand-over belongs to the hide, and a time-out must lead to the same result as
    // an answer.
    EXPECT_FALSE(SessionConstants::Reconnect);
    EXPECT_EQ(overlayOpened_, 0);
    Seconds(0.15f);
    EXPECT_EQ(SessionConstants::Reconnect, o.expectReconnect);
    EXPECT_EQ(overlayOpened_, o.expectOverlay ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IndicatorHandOver,
    ::testing::Values(
        // name, scene, online, socket up, overlay exists -> Reconnect, overlay opens
        Outage{"LobbyOutage", "Menu", true, false, true, true, false},
        Outage{"MatchOutage", "TableTennis", true, false, true, true, false},
        Outage{"LoginOutage", "Login", true, false, true, false, true},
        Outage{"WaitOutage", "Wait", true, false, true, false, true},
        Outage{"LoadingOutage", "Loading", true, false, true, false, true},
        Outage{"OfflineLobby", "Menu", false, false, true, false, false},
        Outage{"OfflineLogin", "Login", false, false, true, false, false},
        Outage{"SocketUp", "Menu", true, true, true, false, false},
        Outage{"SocketUpLogin", "Login", true, true, true, false, false},
        Outage{"NoOverlay", "Login", true, false, false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Indicator, WithoutASessionHidingOnlyHides) {
    OpenScene("Login");
    gs().gameMode = GameMode::Online;
    // No hooks at all, in an online scene that would otherwise open the overlay. Hiding has to
    // cope with their absence and still take the indicator down.
    Loading::connection = {};
    loading().ShowLodingIndicator();
    loading().HideLodingIndicator();
    EXPECT_FALSE(SessionConstants::Reconnect);
    EXPECT_FALSE(loading().isShown());
}

TEST_F(SceneFlow, TheIndicatorNeedsItsSpinner) {
    auto layout = engine::ui::Layout::Parse(
        R"({"root": {"name": "Overlay", "children": [{"name": "Loading"}]}})", "Bare.json");
    EXPECT_THROW(Loading loading(layout.Require("Loading")), engine::ui::LayoutError);
    // C++ runs no destructor for an object whose constructor threw, so a pointer set before the
    // spinner was looked up would be left dangling here.
    EXPECT_EQ(Loading::Inst, nullptr);
}

}  // namespace
