// The waiting scene: half a second of real time, then GS.NextScene, unless
// that is "Wait", where it waits for the server.
#include <gtest/gtest.h>

#include "core/WaitScene.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/ui/Canvas.h"
#include "sceneflow_fixture.h"

namespace {

// "Wait" as the game builds it: its layout and its screen, started on opening.
class WaitSceneUnderTest : public engine::Scene {
  public:
    void Build() override {
        canvas = std::make_unique<engine::ui::Canvas>(
            engine::ui::Layout::Load(std::string(TT_SOURCE_DIR) + "/assets/layouts/Wait.json"));
        // The screen works on the canvas's nodes, so the canvas is built first. It is also
        // declared first, which makes it the last to be destroyed.
        screen = std::make_unique<WaitScene>(canvas->root());
        screen->Start();
        ++builds;
    }
    std::unique_ptr<engine::ui::Canvas> canvas;
    std::unique_ptr<WaitScene> screen;
    // Static because every opening creates a new scene object. The count spans them all, and SetUp
    // sets it back to 0 for each test.
    static inline int builds = 0;
};

class WaitFlow : public SceneFlow {
  protected:
    void SetUp() override {
        SceneFlow::SetUp();
        WaitSceneUnderTest::builds = 0;
        // Takes the place of the empty "Wait" scene that SceneFlow::SetUp registered, so it has to
        // come after that call.
        engine::SceneManager::Inst->Register("Wait",
                                             [] { return std::make_unique<WaitSceneUnderTest>(); });
    }
    // Null whenever another scene is active. The pointer belongs to the current scene object, so
    // fetch it again after each scene change.
    WaitSceneUnderTest* waiting() {
        return dynamic_cast<WaitSceneUnderTest*>(engine::SceneManager::Inst->activeScene());
    }
};

class WaitTarget : public WaitFlow, public ::testing::WithParamInterface<const char*> {};

TEST_P(WaitTarget, LoadsTheNextSceneHalfASecondOfRealTimeLater) {
    OpenScene("Menu");
    engine::Time::setTimeScale(0);  // a paused match: the waiting scene still moves on
    gs().LoadNextScene(GetParam());
    EXPECT_EQ(gs().NextScene, GetParam());
    // The scene change takes effect on the next frame. "Wait" opens first whatever the target is,
    // and the target itself follows from there.
    Frames(1);
    ASSERT_EQ(scene(), "Wait");
    ASSERT_NE(waiting(), nullptr);
    EXPECT_EQ(waiting()->screen->anim.state(), "Play");
    // 27 frames here and 6 below, so the checks stand at 0.45 s and 0.55 s around the half second.
    Seconds(0.45f);
    EXPECT_EQ(scene(), "Wait");
    Seconds(0.1f);
    EXPECT_EQ(scene(), GetParam());
}

INSTANTIATE_TEST_SUITE_P(EveryScene, WaitTarget,
                         ::testing::Values("Menu", "TableTennis", "Login", "Loading", "Splash"));

TEST_F(WaitFlow, NextSceneWaitStaysUntilTheServerChoosesAScene) {
    OpenScene("Menu");
    gs().LoadNextScene("Wait");
    Frames(1);
    ASSERT_EQ(scene(), "Wait");
    engine::log::Capture log;
    Seconds(30);
    EXPECT_EQ(scene(), "Wait");
    // Still the first build: with "Wait" as its own target the scene stays open and does not load
    // itself again and again.
    EXPECT_EQ(WaitSceneUnderTest::builds, 1);
    EXPECT_FALSE(waiting()->screen->isLoadScheduled());
    EXPECT_TRUE(log.Contains("waiting for the server"));
    EXPECT_EQ(waiting()->screen->anim.state(), "Play");  // the animation goes on

    // A server message (the login answer, say) asks for the lobby.
    gs().LoadNextScene("Menu");
    Frames(1);
    EXPECT_EQ(scene(), "Wait");
    EXPECT_EQ(WaitSceneUnderTest::builds, 2);  // opened afresh
    Seconds(0.6f);
    EXPECT_EQ(scene(), "Menu");
}

TEST_F(WaitFlow, StartUpGoesToTheLobbyByDefault) {
    EXPECT_EQ(gs().NextScene, "Menu");
    OpenScene("Wait");
    Seconds(0.6f);
    EXPECT_EQ(scene(), "Menu");
}

TEST_F(WaitFlow, ANextSceneThatIsNoSceneOpensTheLobby) {
    // An unknown name, an empty one, and one that differs from "Menu" only in its case, as scene
    // names match exactly.
    for (const char* bad : {"Lobby", "", "menu"}) {
        OpenScene("Login");
        engine::log::Capture log;
        gs().LoadNextScene(bad);
        Frames(1);
        ASSERT_EQ(scene(), "Wait") << bad;
        Seconds(0.6f);
        EXPECT_EQ(scene(), "Menu") << bad;
        // The fallback is also written back to the game state, so the bad name does not linger
        // there.
        EXPECT_EQ(gs().NextScene, "Menu");
        EXPECT_TRUE(log.Contains("is not a scene")) << bad;
    }
}

TEST_F(WaitFlow, TheBallBouncesOnRealTime) {
    OpenScene("Wait");
    // The target is read when the half second is over, so setting it after the opening is early
    // enough. Without it the scene would give way to "Menu" during the two seconds below, and the
    // reference to its ball would dangle.
    gs().NextScene = "Wait";
    engine::Time::setTimeScale(0);
    engine::ui::Node& ball = waiting()->screen->WaitBall;
    float rest = ball.anchoredPosition.y;
    float highest = rest, lowest = rest;
    for (int i = 0; i < 120; ++i) {
        Frames(1);
        highest = std::max(highest, ball.anchoredPosition.y);
        lowest = std::min(lowest, ball.anchoredPosition.y);
    }
    EXPECT_NEAR(highest - rest, WaitScene::kBounceHeight, 3);
    // The ball only rises from its resting place and never dips below it.
    EXPECT_FLOAT_EQ(lowest, rest);
}

TEST_F(WaitFlow, TheLoadDiesWithTheScene) {
    OpenScene("Wait");
    // Leaves 0.3 s of the half second, so the scene's own load is still pending when "Login" takes
    // over.
    Seconds(0.2f);
    // Something else changes scene first: the waiting scene's own load is gone.
    engine::SceneManager::Inst->LoadScene("Login");
    Frames(1);
    Seconds(1);
    EXPECT_EQ(scene(), "Login");
    // The record of opened scenes would also show a brief visit to the lobby, which the final
    // scene name could hide.
    EXPECT_EQ(std::count(opened().begin(), opened().end(), "Menu"), 0);
}

TEST_F(SceneFlow, WaitSceneNeedsItsBall) {
    auto layout = engine::ui::Layout::Parse(R"({"root": {"name": "Canvas"}})", "Empty.json");
    EXPECT_THROW(WaitScene screen(layout.root()), engine::ui::LayoutError);
}

}  // namespace
