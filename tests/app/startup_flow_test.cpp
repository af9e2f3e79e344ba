// The real game, headless, from the first frame to the lobby.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "app/UiQuery.h"
#include "core/AssetLoader.h"
#include "core/GS.h"
#include "core/Loading.h"
#include "core/UITransition.h"
#include "engine/Log.h"
#include "engine/ui/Canvas.h"
#include "net/NetworkPreLoader.h"
#include "startup_game.h"

namespace {

using startup::StartUp;

// Keeps just the scene names, in opening order, so a whole path through the game can be compared
// in one step.
std::vector<std::string> Names(const std::vector<startup::Opening>& openings) {
    std::vector<std::string> names;
    for (const auto& o : openings) names.push_back(o.scene);
    return names;
}

TEST_F(StartUp, SplashLoadingWaitMenuOnTime) {
    StartGame();
    // The 15 seconds are an upper limit: the expected path takes about 2.3 + 5.0 + 0.5 = 7.8
    // seconds.
    ASSERT_TRUE(RunUntilScene("Menu", 15));
    // This has to stop the test on a mismatch, because the lines below index the four openings.
    ASSERT_EQ(Names(openings_), (std::vector<std::string>{"Splash", "Loading", "Wait", "Menu"}));
    double splash = openings_[0].realTime;
    double loading = openings_[1].realTime;
    double wait = openings_[2].realTime;
    double menu = openings_[3].realTime;
    EXPECT_NEAR(loading - splash, 2.3, 0.05);  // the logo's two real-time waits
    EXPECT_NEAR(wait - loading, 5.0, 0.05);    // the loading display's 5 s
    EXPECT_NEAR(menu - wait, 0.5, 0.05);       // the waiting scene's half second

    Seconds(10);  // and it stays in the lobby
    EXPECT_EQ(scene(), "Menu");
    // The count also catches a scene that opened and returned to the lobby within the ten seconds,
    // which the check of the active name would miss.
    EXPECT_EQ(openings_.size(), 4u);
}

TEST_F(StartUp, LoadingShowsASloganAndTheBar) {
    StartGame();
    ASSERT_TRUE(RunUntilScene("Loading", 5));
    // RunUntilScene returns as soon as the scene is active, so this runs one more frame before the
    // display is examined.
    Frames(1);
    ASSERT_NE(AssetLoader::Inst, nullptr);
    const auto& slogans = AssetLoader::AllSlogans();
    // Counts over the whole list, since the seed decides which slogan appears; two at once would
    // be as wrong as none.
    int visible = 0;
    for (const auto& s : slogans) visible += app::TextVisible(s, {}) ? 1 : 0;
    EXPECT_EQ(visible, 1);
    EXPECT_NE(app::FindVisible("LoadingObj"), nullptr);
    EXPECT_NE(app::FindVisible("loading"), nullptr);

    // The overlay's hooks find the display while the scene is open, not after.
    ASSERT_TRUE(NetworkPreLoader::startup.hasAssetLoader);
    // The hook is asserted to be set before it is called. It must stay callable after the scene
    // has closed and then answer false.
    EXPECT_TRUE(NetworkPreLoader::startup.hasAssetLoader());
    EXPECT_TRUE(NetworkPreLoader::startup.isLoadingBarShown());
    ASSERT_TRUE(RunUntilScene("Menu", 10));
    EXPECT_EQ(AssetLoader::Inst, nullptr);
    EXPECT_FALSE(NetworkPreLoader::startup.hasAssetLoader());
}

TEST_F(StartUp, TheSameSeedShowsTheSameFirstSlogan) {
    // Plays one whole start-up per call and copies the slogan out as a string before the game that
    // owns it is destroyed. The game is reset here because StartGame builds the new one before its
    // assignment would release the old one, and the two would overlap. The lambda returns a value,
    // so it uses EXPECT: ASSERT works only in functions returning void.
    auto firstSlogan = [this](std::uint64_t seed) {
        StartGame(seed);
        EXPECT_TRUE(RunUntilScene("Loading", 5));
        std::string text = AssetLoader::Inst ? AssetLoader::Inst->sloganTxt.text->value : "";
        game_.reset();
        openings_.clear();
        return text;
    };
    std::string first = firstSlogan(11);
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(firstSlogan(11), first);
}

TEST_F(StartUp, TheIndicatorAndTheStripsServeEveryScene) {
    StartGame();
    // These two pointers are kept to compare identity later: the same objects must survive the
    // scene changes, not be replaced by equal ones.
    Loading* indicator = Loading::Inst;
    UITransition* strips = UITransition::Inst;
    ASSERT_NE(indicator, nullptr);
    ASSERT_NE(strips, nullptr);
    ASSERT_NE(NetworkPreLoader::Inst, nullptr);
    ASSERT_TRUE(RunUntilScene("Loading", 5));

    // A request sent during "Loading" keeps its indicator into the next scene.
    Loading::Inst->ShowLodingIndicator();
    ASSERT_TRUE(RunUntilScene("Wait", 10));
    EXPECT_EQ(Loading::Inst, indicator);
    EXPECT_EQ(UITransition::Inst, strips);
    EXPECT_TRUE(Loading::Inst->isShown());
    EXPECT_NE(app::FindVisible("Overlay/Loading"), nullptr);
    // The lobby's dashboard hides it as it opens.
    ASSERT_TRUE(RunUntilScene("Menu", 10));
    EXPECT_FALSE(Loading::Inst->isShown());
    EXPECT_EQ(app::FindVisible("Overlay/Loading"), nullptr);

    // In the lobby the indicator plays its lobby look.
    Loading::Inst->ShowLodingIndicator();
    EXPECT_EQ(Loading::Inst->anim.state(), "PlayHD");
    Loading::Inst->HideLodingIndicator();

    strips->MoveStrips(800, 0);
    // 1.1 seconds are 66 frames, within which the strip has to arrive at x = 0.
    Seconds(1.1f);
    EXPECT_FLOAT_EQ(strips->YellowStrip.anchoredPosition.x, 0);
}

TEST_F(StartUp, TheShownIndicatorTakesThePointer) {
    StartGame();
    ASSERT_TRUE(RunUntilScene("Menu", 15));
    std::string why;
    // The button is tried before, during and after the indicator. The first and last tries show
    // that the path is right, so the refusal in between comes from the indicator.
    EXPECT_TRUE(app::FindClickable("Canvas/Dashboard/ONE", why).has_value()) << why;
    Loading::Inst->ShowLodingIndicator();
    EXPECT_FALSE(app::FindClickable("Canvas/Dashboard/ONE", why).has_value());
    Loading::Inst->HideLodingIndicator();
    EXPECT_TRUE(app::FindClickable("Canvas/Dashboard/ONE", why).has_value()) << why;
}

// Joins the start-up fixture with a parameter, so each button name gets a game of its own.
class MenuButtons : public StartUp, public ::testing::WithParamInterface<const char*> {};

TEST_P(MenuButtons, ATapCallsTheDashboardHandlerWithTheButtonName) {
    StartGame();
    ASSERT_TRUE(RunUntilScene("Menu", 15));
    std::vector<std::string> calls;
    engine::Object owner;
    // The handler writes to calls by reference, so calls has to live through all the frames run
    // below.
    engine::ui::Handlers::Register(owner, "MainDashboard.OnButtonClick",
                                   [&calls](const std::string& arg) { calls.push_back(arg); });
    std::string why;
    auto at = app::FindClickable(std::string("Canvas/Dashboard/") + GetParam(), why);
    ASSERT_TRUE(at.has_value()) << why;
    QueueTap(*at);
    // QueueTap queues two entries and PumpEvents takes one per call, so the press and the release
    // fall in different frames; three frames leave one to spare.
    Frames(3);
    // Compares the whole list, so a second call for the same tap fails as well as a wrong name.
    EXPECT_EQ(calls, std::vector<std::string>{GetParam()});
}

INSTANTIATE_TEST_SUITE_P(QuickPlay, MenuButtons, ::testing::Values("ONE", "THREE", "FIVE", "HELP"));

TEST_F(StartUp, LoginOpensThroughTheWaitingScene) {
    StartGame();
    ASSERT_TRUE(RunUntilScene("Menu", 15));
    GS::Inst->LoadNextScene("Login");
    Frames(1);
    EXPECT_EQ(scene(), "Wait");
    // One second is enough for the waiting scene's half second.
    ASSERT_TRUE(RunUntilScene("Login", 1));
    EXPECT_TRUE(app::TextVisible("LOGIN", {}));
}

TEST_F(StartUp, AnOnlineRequestTimingOutWithTheSocketDownHandsOver) {
    StartGame();
    ASSERT_TRUE(RunUntilScene("Menu", 15));
    GS::Inst->gameMode = GameMode::Online;  // no server: the socket is down
    Loading::Inst->ShowLodingIndicator();
    // This runs 1212 frames, so the request's time-out must have passed by then.
    Seconds(20.2f);
    EXPECT_TRUE(Constant::Reconnect);  // in the lobby the next report opens the overlay
    EXPECT_FALSE(NetworkPreLoader::Inst->isShown());

    GS::Inst->LoadNextScene("Login");
    ASSERT_TRUE(RunUntilScene("Login", 2));
    // The first request was used up in the lobby, so a new one is started to see the time-out in
    // another scene.
    Loading::Inst->ShowLodingIndicator();
    Seconds(20.2f);
    EXPECT_TRUE(NetworkPreLoader::Inst->isShown());  // elsewhere it opens at once
    EXPECT_NE(app::FindVisible("RetryBtn"), nullptr);
}

// ---- broken layout files -------------------------------------------------

// Copies the game's layouts into a folder of the test, dropping a node (by
// renaming it) from one file, or the file itself.
void CopyLayouts(const std::filesystem::path& to, const std::string& file,
                 const std::string& node) {
    // The copy goes into the test's own folder, so the source tree is only read and TearDown can
    // delete the result.
    std::filesystem::create_directories(to / "layouts");
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(TT_SOURCE_DIR) + "/assets/layouts")) {
        if (entry.path().extension() != ".json") continue;
        std::string name = entry.path().stem().string();
        if (name == file && node.empty()) continue;  // the whole file is missing
        std::ifstream in(entry.path());
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (name == file) {
            // The closing quote is part of the key, so "div" does not match a longer name that
            // starts with it. The key also relies on the files having one blank after the colon.
            std::string key = "\"name\": \"" + node + "\"";
            auto at = text.find(key);
            // Without this check a node renamed in the real layout would leave the copy intact,
            // and the test would pass without breaking anything. In a helper, ASSERT leaves only
            // the helper: the test is marked failed but its caller runs on.
            ASSERT_NE(at, std::string::npos) << file << " " << node;
            text.replace(at, key.size(), "\"name\": \"Gone\"");
        }
        // The unnamed stream is closed at the end of this statement, so the copy is complete
        // before a game reads it.
        std::ofstream(to / "layouts" / entry.path().filename()) << text;
    }
}

// One way to damage the layouts. The name becomes part of the test's name, so it may hold only
// letters, digits and underscores.
struct Broken {
    const char* name;
    const char* file;
    const char* node;  // "" for the whole file
};

class BrokenLayout : public StartUp, public ::testing::WithParamInterface<Broken> {};

TEST_P(BrokenLayout, StillReachesTheLobbyOnTime) {
    CopyLayouts(dataDir_ / "assets", GetParam().file, GetParam().node);
    // Has to come before StartGame, so the game reads its layouts from the damaged copy. The
    // fixture resets the settings afterwards.
    engine::Settings::Set("assets_dir", (dataDir_ / "assets").string());
    // Capturing starts before the game does, since the message looked for below may be logged
    // during start-up.
    engine::log::Capture log;
    StartGame();
    ASSERT_TRUE(RunUntilScene("Menu", 15)) << "stuck in " << scene();
    ASSERT_EQ(Names(openings_), (std::vector<std::string>{"Splash", "Loading", "Wait", "Menu"}));
    // The waits are the same as with whole layouts: a missing part may neither shorten nor prolong
    // them. The time from Splash to Loading is not compared here.
    EXPECT_NEAR(openings_[2].realTime - openings_[1].realTime, 5.0, 0.05);
    EXPECT_NEAR(openings_[3].realTime - openings_[2].realTime, 0.5, 0.05);
    // Reaching the lobby is not enough; the log must also tell that something was left out.
    EXPECT_TRUE(log.Contains("not built")) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Files, BrokenLayout,
                         ::testing::Values(Broken{"SplashWithoutDiv", "Splash", "div"},
                                           Broken{"NoSplashFile", "Splash", ""},
                                           Broken{"LoadingWithoutSlogan", "Loading", "sloganTxt"},
                                           Broken{"NoLoadingFile", "Loading", ""},
                                           Broken{"WaitWithoutBall", "Wait", "WaitBall"},
                                           Broken{"OverlayWithoutSpinner", "Overlay",
                                                  "LoadingSpinner"},
                                           Broken{"NoOverlayFile", "Overlay", ""},
                                           Broken{"NoTransitionFile", "Transition", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartUp, WithoutItsOverlayTheGameHasNoIndicatorAndSaysSo) {
    CopyLayouts(dataDir_ / "assets", "Overlay", "");
    engine::Settings::Set("assets_dir", (dataDir_ / "assets").string());
    StartGame();
    EXPECT_EQ(Loading::Inst, nullptr);
    EXPECT_EQ(NetworkPreLoader::Inst, nullptr);
    // The strips do not depend on the Overlay layout, so they must still be there.
    EXPECT_NE(UITransition::Inst, nullptr);
    // The hook is set even without an indicator; it is its answer that tells callers there is
    // none.
    ASSERT_TRUE(NetworkPreLoader::startup.hasLoadingIndicator);
    EXPECT_FALSE(NetworkPreLoader::startup.hasLoadingIndicator());
}

}  // namespace
