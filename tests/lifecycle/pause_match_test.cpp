// Pausing a real offline match (the match scene with its screens): the ball
// and the clock-driven texts stand still, and resuming goes on with the same
// rally.

#include "engine/ui/Layout.h"
#include "lifecycle/FullMatchScene.h"
#include "match/Ball.h"
#include "match/PlayingScript.h"
#include "result_fixture.h"

namespace {

// Builds the whole match scene on top of the screens fixture. The layout folder and the match's
// state are set before Build(), which makes the scene from them.
class PauseMatch : public result_test::ScreensFixture {
  protected:
    void SetUp() override {
        ScreensFixture::SetUp();
        engine::ui::Layout::SetFolder(std::string(TT_SOURCE_DIR) + "/assets/layouts");
        gs_->StartNewMatch(GameMode::Offline, 1, 0);
        gs_->curInningInfo.isMyService = false;  // the robot serves: the ball flies by itself
        scene_ = std::make_unique<FullMatchScene>();
        scene_->Build();
    }
    void TearDown() override {
        // The scene goes first, while everything the base fixture set up is still there.
        scene_.reset();
        ScreensFixture::TearDown();
    }
    // Frames until the served ball is in flight.
    bool RunUntilBallFlies() {
        // At most 600 frames of 1/60 s, which is ten seconds of play. The instance and its ball
        // are fetched anew each frame because either may still be missing. A squared speed above 1
        // tells a served ball from one at rest.
        for (int i = 0; i < 600; ++i) {
            clock_.Frame(1.f / 60);
            Ball* ball = PlayingScript::Inst ? PlayingScript::Inst->ball() : nullptr;
            if (ball && Constant::Game_start && ball->velocity().sqrMagnitude() > 1) return true;
        }
        return false;
    }
    std::unique_ptr<FullMatchScene> scene_;
};

TEST_F(PauseMatch, SceneBuildsItsScreensOverTheMatch) {
    // Has to stop the test when null, since the next line reads through the pointer.
    ASSERT_NE(scene_->screens(), nullptr);
    EXPECT_TRUE(scene_->screens()->built());
    EXPECT_EQ(MatchHooks::hud, HUDManager::Inst);
    EXPECT_EQ(MatchHooks::result, GameResult::Inst);
    EXPECT_NE(PlayingScript::Inst, nullptr);
}

TEST_F(PauseMatch, PauseFreezesTheRallyAndResumeContinuesIt) {
    ASSERT_TRUE(RunUntilBallFlies());
    // The ball's address, the rally count and the texts are noted before the pause. Comparing them
    // afterwards tells the same rally going on from a new one that merely looks alike.
    Ball* ball = PlayingScript::Inst->ball();
    const int rally = PlayingScript::Inst->ralliesStarted();
    const std::vector<std::string> texts = PlayingScript::Inst->shownTexts();

    HUDManager::Inst->OnOpenPauseScreen();
    // One frame passes before the position is taken, so that the comparison starts from a settled
    // pause.
    clock_.Frame(1.f / 60);
    const engine::Vec3 frozen = ball->position();
    for (int i = 0; i < 180; ++i) clock_.Frame(1.f / 60);  // three seconds of real time
    // Checked before the ball is read again: had the scene replaced it, the old pointer could no
    // longer be used.
    ASSERT_EQ(PlayingScript::Inst->ball(), ball);
    EXPECT_EQ(ball->position(), frozen);
    EXPECT_EQ(PlayingScript::Inst->shownTexts(), texts);
    // The panel reached full scale while the game's time stood still, so its movement does not
    // depend on the time scale.
    EXPECT_EQ(PauseScreen::Inst->PauseOptionsObj.localScale.x, 1);  // the menu moved in

    PauseScreen::Inst->OnPauseOptionSelect("Resume");
    for (int i = 0; i < 3; ++i) clock_.Frame(1.f / 60);
    ASSERT_EQ(PlayingScript::Inst->ball(), ball);
    EXPECT_NE(ball->position(), frozen);
    // The count is unchanged, so the ball moves on in the old rally and no new serve was made.
    EXPECT_EQ(PlayingScript::Inst->ralliesStarted(), rally);
}

TEST_F(PauseMatch, BackKeyOpensThePauseScreen) {
    clock_.Frame(1.f / 60);
    // The key is injected after BeginFrame() and before the clock's frame, so that the scene meets
    // it in that frame.
    engine::Input::BeginFrame();
    engine::Input::InjectBack();
    clock_.Frame(1.f / 60);
    EXPECT_TRUE(HUDManager::Pause_flag());
    EXPECT_EQ(engine::Time::timeScale(), 0);
    // A second back key while paused does not reopen it.
    engine::Input::BeginFrame();
    engine::Input::InjectBack();
    clock_.Frame(1.f / 60);
    EXPECT_TRUE(PauseScreen::Inst->screen.active);
    // The time scale is global and the match is still paused here, so full speed is restored by
    // hand.
    engine::Time::setTimeScale(1);
}

TEST_F(PauseMatch, BackKeyOnTheResultGoesHomeInsteadOfPausing) {
    ASSERT_TRUE(RunUntilBallFlies());
    Constant::win_loss = true;
    GameResult::Inst->OnCheckFinalStatus();
    // Set to the match scene first, so that finding "Menu" below can only come from the back key.
    gs_->NextScene = "TableTennis";
    engine::Input::BeginFrame();
    engine::Input::InjectBack();
    clock_.Frame(1.f / 60);
    EXPECT_FALSE(HUDManager::Pause_flag());
    EXPECT_FALSE(PauseScreen::Inst->screen.active);
    EXPECT_EQ(gs_->NextScene, "Menu");
}

TEST_F(PauseMatch, LeavingThroughTheExitBoxGoesToTheLobby) {
    ASSERT_TRUE(RunUntilBallFlies());
    HUDManager::Inst->OnOpenPauseScreen();
    PauseScreen::Inst->OnPauseOptionSelect("Menu");
    HUDManager::Inst->OnClickAlertBtn("OK");
    EXPECT_EQ(gs_->NextScene, "Menu");
    EXPECT_FALSE(gs_->isCanRejoin);
    // Leaving has to undo the pause, or the lobby would start with its time standing still.
    EXPECT_EQ(engine::Time::timeScale(), 1);
    // The scene goes with everything it scheduled.
    scene_.reset();
    // Two seconds of frames after the scene is gone, long enough for a forgotten timed call to run
    // and touch destroyed objects.
    for (int i = 0; i < 120; ++i) clock_.Frame(1.f / 60);
    EXPECT_EQ(HUDManager::Inst, nullptr);
    EXPECT_EQ(MatchHooks::hud, nullptr);
}

}  // namespace
