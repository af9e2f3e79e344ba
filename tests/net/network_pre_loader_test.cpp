// The connection overlay and the per-frame report of the socket session.
#include <gtest/gtest.h>

#include "core/PreferenceKeys.h"
#include "core/SessionConstants.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/services/Preferences.h"
#include "engine/services/SecretStore.h"
#include "engine/ui/Handlers.h"
#include "engine/ui/LayoutError.h"
#include "net/NetworkPreLoader.h"
#include "net/SessionFixture.h"

namespace {

// Puts the overlay on a small node tree with in-memory stores and empty scenes. Tests either call
// the overlay directly or start the session and let its per-frame reports reach the overlay; the
// static startup hooks stand for the loading screen and the indicator.
class NetworkPreLoaderTest : public nettest::SessionFixture {
  protected:
    void SetUp() override {
        SessionFixture::SetUp();
        // A signed-in player: the session's first "open" signs in again and the
        // lobby stays (a player with no session is sent to the login screen).
        engine::Preferences::SetCurrent(store.get());
        // The stores must be current before the next lines, which write the sign-in kind and the
        // session into them.
        engine::SecretStore::SetCurrent(secrets.get());
        prefs::SetString(prefs::SSN, "GUEST");
        LoginProcess::StoreSession("7", "secret-of-player-7");
        SessionConstants::Reconnect = false;
        // Empty scenes are enough, because these tests depend on the name of the current scene and
        // not on its content.
        for (const char* name : {"Splash", "Loading", "Wait", "Login", "Menu", "TableTennis"}) {
            engine::SceneManager::Inst->Register(name,
                                                 [] { return std::make_unique<engine::Scene>(); });
        }
        SetScene("Menu");
        overlayRoot = std::make_unique<engine::ui::Node>("NetworkPreLoader");
        // The icon sits one level below the root's child, so the overlay has to search the tree in
        // depth for it.
        auto& icon = overlayRoot->CreateChild("Tower").CreateChild("NwTowerIcon");
        icon.image.emplace();
        icon.image->fillMethod = engine::ui::FillMethod::Radial360;
        // Built only after the icon exists, since the constructor throws a LayoutError when it
        // can't find one.
        overlay = std::make_unique<NetworkPreLoader>(*overlayRoot);
        NetworkPreLoader::startup = {};
    }
    void TearDown() override {
        // The overlay refers to a node inside the tree, so it has to go before the tree does.
        overlay.reset();
        overlayRoot.reset();
        NetworkPreLoader::startup = {};
        SessionConstants::Reconnect = false;
        SessionFixture::TearDown();
        // SetCurrent was given plain pointers to this fixture's members. They are withdrawn before
        // the members are destroyed, but after the base has torn the session down.
        engine::SecretStore::SetCurrent(nullptr);
        engine::Preferences::SetCurrent(nullptr);
    }

    std::unique_ptr<engine::Preferences> store = engine::MakeMemoryPreferences();
    std::unique_ptr<engine::SecretStore> secrets = engine::MakeMemorySecretStore();

    // A stand-in loading indicator: shown on request, hides itself after
    // UIClickThresholdTime of game time and then marks the outage, as the real
    // one does while the socket is down.
    void InstallLoadingIndicator() {
        NetworkPreLoader::startup.hasLoadingIndicator = [] { return true; };
        NetworkPreLoader::startup.showLoadingIndicator = [this] {
            // The session asks again on every frame while it is down. Without this guard each
            // request would count as a show and queue another "Hide".
            if (indicatorShown) return;
            indicatorShown = true;
            ++indicatorShows;
            engine::Invoke(indicatorOwner, "Hide", gs->UIClickThresholdTime, [this] {
                indicatorShown = false;
                // Marks the outage only if the socket is still down and an overlay exists; this
                // mark makes the next report open the overlay instead of the indicator.
                if (!handler->IsConnected() && NetworkPreLoader::Inst)
                    SessionConstants::Reconnect = true;
            });
        };
    }

    // A load takes effect on the next frame, so one is run before the check. A failed ASSERT here
    // leaves only this helper, and the calling test goes on.
    void SetScene(const std::string& name) {
        engine::SceneManager::Inst->LoadScene(name);
        runtime.Frame(kFrame);
        ASSERT_EQ(gs->GetCurrentScene(), name);
    }

    float Fill() const { return overlay->NwTowerIcon.image->fillAmount; }

    std::unique_ptr<engine::ui::Node> overlayRoot;
    std::unique_ptr<NetworkPreLoader> overlay;
    engine::Object indicatorOwner;
    bool indicatorShown = false;
    int indicatorShows = 0;
};

TEST_F(NetworkPreLoaderTest, StartsHiddenAndFindsItsIcon) {
    EXPECT_FALSE(overlay->isShown());
    // Hidden means scaled to zero; the node itself remains in the tree.
    EXPECT_EQ(overlay->trans.localScale.x, 0);
    EXPECT_EQ(&overlay->NwTowerIcon, overlayRoot->Find("NwTowerIcon"));
    EXPECT_EQ(NetworkPreLoader::Inst, overlay.get());
}

TEST_F(NetworkPreLoaderTest, MissingIconIsALayoutError) {
    engine::ui::Node bare("NetworkPreLoader");
    EXPECT_THROW(NetworkPreLoader broken(bare), engine::ui::LayoutError);
}

TEST_F(NetworkPreLoaderTest, IconWithoutImageGetsOne) {
    engine::ui::Node root("NetworkPreLoader");
    // Directly below the root this time and without an image, which is repaired with a log line,
    // whereas a missing icon is an error.
    root.CreateChild("NwTowerIcon");
    engine::log::Capture log;
    NetworkPreLoader made(root);
    ASSERT_TRUE(made.NwTowerIcon.image.has_value());
    EXPECT_TRUE(log.Contains("has no image"));
    made.ShowConnetionError();
    Run(0.5f);
    EXPECT_GT(made.NwTowerIcon.image->fillAmount, 0);
}

TEST_F(NetworkPreLoaderTest, WhatAReportShowsByScene) {
    struct Case {
        const char* scene;
        GameMode mode;
        bool indicator;    // the loading indicator exists
        bool reconnect;    // SessionConstants::Reconnect
        bool assetLoader;  // the loading scene's asset loader exists
        bool barShown;     // ... with its loading bar shown
        bool expectOverlay;
        bool expectIndicator;
    };
    // "Splash", "Login" and "Wait" show nothing. "Loading" shows the overlay only if the asset
    // loader exists and its bar is hidden. "Menu" and "TableTennis" react only in an online game:
    // the indicator comes first if there is one and Reconnect is false, otherwise the overlay. So
    // the lobby with an indicator gives the indicator, and with Reconnect set as well it gives the
    // overlay.
    const Case cases[] = {
        {"Splash", GameMode::Online, true, false, true, false, false, false},
        {"Loading", GameMode::Online, true, false, true, false, true, false},
        {"Loading", GameMode::Online, true, false, true, true, false, false},
        {"Loading", GameMode::Online, true, false, false, false, false, false},
        {"Menu", GameMode::Online, true, false, false, false, false, true},
        {"Menu", GameMode::Online, true, true, false, false, true, false},
        {"Menu", GameMode::Online, false, false, false, false, true, false},
        {"TableTennis", GameMode::Online, true, false, false, false, false, true},
        {"TableTennis", GameMode::Online, false, false, false, false, true, false},
        {"Menu", GameMode::Offline, true, false, false, false, false, false},
        {"TableTennis", GameMode::Help, false, false, false, false, false, false},
        {"Login", GameMode::Online, false, false, false, false, false, false},
        {"Wait", GameMode::Online, false, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + " " + ToString(c.mode));
        // The overlay stays open until it is told to close, so one left by the previous case would
        // spoil this one.
        overlay->OnNwConnected();
        SetScene(c.scene);
        gs->gameMode = c.mode;
        SessionConstants::Reconnect = c.reconnect;
        int shows = 0;
        // Set anew in each round, because the lambdas refer to this round's case and counter.
        NetworkPreLoader::startup.hasLoadingIndicator = [&] { return c.indicator; };
        NetworkPreLoader::startup.showLoadingIndicator = [&] { ++shows; };
        NetworkPreLoader::startup.hasAssetLoader = [&] { return c.assetLoader; };
        NetworkPreLoader::startup.isLoadingBarShown = [&] { return c.barShown; };
        // No session runs in this test, so this call is the only report and the counter can't pass
        // 1.
        overlay->OnNwConnetionSlow();
        EXPECT_EQ(overlay->isShown(), c.expectOverlay);
        EXPECT_EQ(shows, c.expectIndicator ? 1 : 0);
    }
}

TEST_F(NetworkPreLoaderTest, SplashReportIsLoggedOncePerVisit) {
    SetScene("Splash");
    engine::log::Capture log;
    for (int i = 0; i < 5; ++i) overlay->OnNwConnetionSlow();
    int lines = 0;
    for (const std::string& line : log.lines()) {
        // The text has to match the logged line letter for letter, its spelling included.
        lines +=
            line.find("Splash Screen Does nnot have connected socket !!!") != std::string::npos;
    }
    EXPECT_EQ(lines, 1);
    EXPECT_FALSE(overlay->isShown());
}

TEST_F(NetworkPreLoaderTest, OpeningAnimatesTheIconOnRealTimeBackAndForth) {
    // With the time scale at 0 game time stands still, so any movement of the icon must come from
    // real time.
    engine::Time::setTimeScale(0);
    overlay->ShowConnetionError();
    EXPECT_TRUE(overlay->isShown());
    EXPECT_EQ(Fill(), 0);
    // One pass takes 1.5 s. At 0.76 s the icon is about half full, at 1.52 s full, at 3.02 s empty
    // again, and at 3.78 s half full on the second way up.
    Run(0.76f);
    EXPECT_NEAR(Fill(), 0.5f, 0.05f);
    Run(0.76f);
    EXPECT_NEAR(Fill(), 1.0f, 0.05f);
    Run(1.5f);
    EXPECT_NEAR(Fill(), 0.0f, 0.05f);
    Run(0.76f);
    EXPECT_NEAR(Fill(), 0.5f, 0.05f);  // endless
}

TEST_F(NetworkPreLoaderTest, OpeningTwiceAnimatesOnce) {
    overlay->ShowConnetionError();
    Run(0.5f);
    float before = Fill();
    ASSERT_GT(before, 0);
    overlay->ShowConnetionError();  // finds it shown: no restart, no second animation
    // No frame has run since the value was read, so it must be exactly equal; a restart would have
    // set it back to 0.
    EXPECT_EQ(Fill(), before);
    Run(0.5f);
    float oneTween = Fill();
    // After half a second the fill is only about a quarter, so an animation restarted by the
    // second opening would be near 0.25 here and not near 0.75.
    EXPECT_NEAR(oneTween, 0.75f, 0.05f);  // 1 s into one 1.5 s ease-in-out pass
    EXPECT_GT(oneTween, before);
}

TEST_F(NetworkPreLoaderTest, ClosingStopsTheAnimation) {
    overlay->ShowConnetionError();
    Run(0.5f);
    overlay->OnNwConnected();
    EXPECT_FALSE(overlay->isShown());
    EXPECT_EQ(Fill(), 0);
    // The extra second shows that the animation has really ended and isn't still running on a
    // hidden icon.
    Run(1.0f);
    EXPECT_EQ(Fill(), 0);
}

TEST_F(NetworkPreLoaderTest, RetryClosesAndRestartsTheLoadingSceneOnly) {
    int restarts = 0;
    NetworkPreLoader::startup.restartAssetLoader = [&] { ++restarts; };
    for (const char* where : {"Menu", "Loading", "TableTennis"}) {
        SetScene(where);
        SessionConstants::Reconnect = true;
        overlay->ShowConnetionError();
        // Goes through the handler's registered name, so the test also fails if the button isn't
        // connected.
        ASSERT_TRUE(engine::ui::Handlers::Call("NetworkPreLoader.OnButtonClick", "retry"));
        EXPECT_FALSE(overlay->isShown()) << where;
        EXPECT_FALSE(SessionConstants::Reconnect) << where;
    }
    // Three scenes were retried, and only "Loading" has an asset loader to restart.
    EXPECT_EQ(restarts, 1);
}

TEST_F(NetworkPreLoaderTest, QuickPlayInTheMatchGoesToTheLobbyOffline) {
    SetScene("TableTennis");
    // Set to Online first, so that Offline at the end proves the switch.
    gs->gameMode = GameMode::Online;
    SessionConstants::Reconnect = true;
    overlay->ShowConnetionError();
    overlay->OnButtonClick("quickplay");
    EXPECT_FALSE(SessionConstants::Reconnect);
    EXPECT_EQ(gs->NextScene, "Menu");
    EXPECT_EQ(gs->gameMode, GameMode::Offline);
    EXPECT_FALSE(overlay->isShown());
}

TEST_F(NetworkPreLoaderTest, UnknownButtonIsLogged) {
    engine::log::Capture log;
    overlay->OnButtonClick("dance");
    EXPECT_TRUE(log.Contains("unknown button"));
    EXPECT_FALSE(overlay->isShown());
}

// ---- with the socket session ------------------------------------------------------------

TEST_F(NetworkPreLoaderTest, SessionReportsEveryFrameOnlyWhileDownWithoutNetwork) {
    StartSession();
    Run(0.1f);
    EXPECT_FALSE(overlay->isShown());
    fake->Fire("close");
    // The socket is down but the network is reachable, and a report needs both to be gone.
    Run(0.1f);
    EXPECT_FALSE(overlay->isShown());  // the network is there: no report
    network.Set(engine::NetworkReachability::NotReachable);
    Run(0.04f);
    EXPECT_TRUE(overlay->isShown());  // no loading indicator: the overlay at once
}

TEST_F(NetworkPreLoaderTest, NetworkLostInTheLobbyShowsTheIndicatorThenTheOverlay) {
    InstallLoadingIndicator();
    StartSession();
    // Lost before the socket closes, so that the first frame without a connection already reports.
    network.Set(engine::NetworkReachability::NotReachable);
    fake->Fire("close");
    Run(0.1f);
    EXPECT_TRUE(indicatorShown);
    EXPECT_FALSE(overlay->isShown());
    // With the 0.1 s already run this ends 0.4 s before the indicator hides, and all the reports
    // up to here have shown it just once.
    Run(gs->UIClickThresholdTime - 0.5f);
    EXPECT_FALSE(overlay->isShown());
    EXPECT_EQ(indicatorShows, 1);
    // Ends 0.6 s after the hiding time: the indicator has gone, Reconnect is set, and the
    // following report has opened the overlay.
    Run(1.0f);
    EXPECT_TRUE(SessionConstants::Reconnect);
    EXPECT_TRUE(overlay->isShown());
    EXPECT_EQ(indicatorShows, 1);
    // Retry: closed, and while the network is still gone the indicator comes back.
    overlay->OnButtonClick("retry");
    // Retry cleared Reconnect, so the reports start over with the indicator, which makes its
    // second show.
    Run(0.1f);
    EXPECT_FALSE(overlay->isShown());
    EXPECT_EQ(indicatorShows, 2);
}

TEST_F(NetworkPreLoaderTest, NetworkLostWhileTheLoadingBarIsShownShowsNothingUntilItHides) {
    SetScene("Loading");
    bool barShown = true;
    NetworkPreLoader::startup.hasAssetLoader = [] { return true; };
    NetworkPreLoader::startup.isLoadingBarShown = [&] { return barShown; };
    StartSession();
    network.Set(engine::NetworkReachability::NotReachable);
    // An "error" puts the session down just as a "close" does.
    fake->Fire("error");
    Run(2);
    EXPECT_FALSE(overlay->isShown());
    barShown = false;
    // Nothing else has changed but the bar, so the session must still be reporting for the overlay
    // to appear now.
    Run(0.04f);
    EXPECT_TRUE(overlay->isShown());
}

TEST_F(NetworkPreLoaderTest, OverlayStaysWhenTheNetworkReturns) {
    StartSession();
    network.Set(engine::NetworkReachability::NotReachable);
    fake->Fire("close");
    Run(0.1f);
    ASSERT_TRUE(overlay->isShown());
    network.Set(engine::NetworkReachability::ViaLocalArea);
    // The first connect came from StartSession; the second is the session's own attempt once the
    // network is back.
    ASSERT_TRUE(RunUntil([&] { return fake->connects == 2; }, 5));
    fake->Fire("open");
    Run(1);
    EXPECT_TRUE(overlay->isShown());  // only its buttons close it
}

}  // namespace
