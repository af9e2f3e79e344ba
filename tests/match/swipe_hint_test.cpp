// The serve hint: its timer, its three stages, and who stops and hides it.
#include <gtest/gtest.h>

#include <memory>

#include "SwipeFixture.h"
#include "engine/Log.h"
#include "engine/ui/Node.h"

namespace {

using engine::Vec2;
using swipe_test::SwipeFixture;

// The overlay's pictures, made in code.
struct HintPictures {
    engine::ui::Node root{"Canvas"};
    engine::ui::Node* overlay = nullptr;
    engine::ui::Node* hand = nullptr;
    engine::ui::Node* ball = nullptr;
    engine::ui::Node* racket = nullptr;

    HintPictures() {
        overlay = &root.CreateChild("helpObject");
        hand = &overlay->CreateChild("handracket");
        racket = &hand->CreateChild("racket");
        ball = &overlay->CreateChild("ball");
        ball->button = engine::ui::Button{};
        overlay->SetActive(false);
    }
    ServeHint::Pictures pictures() { return {overlay, hand, ball, racket}; }
};

Vec2 At(const engine::ui::Node* n) {
    return {n->anchoredPosition.x, n->anchoredPosition.y};
}

class ServeHintTest : public SwipeFixture {
  protected:
    ServeHintTest() {
        swipe.reset();
        swipe = std::make_unique<SwipeDetection>(*scene, ui.pictures());
    }
    ServeHint& hint() { return swipe->hint(); }
    // Frames of 1/50 s: one physics step each.
    void Steps(int n) { clock.Frames(n, 0.02f); }

    HintPictures ui;
};

TEST_F(ServeHintTest, TheTimerReleasesTheHintAtItsSeventhTick) {
    swipe->Invoke_UpdateTutorialTimer();
    EXPECT_TRUE(hint().timerRunning());
    Steps(290);  // 5.8 s: five ticks
    EXPECT_FLOAT_EQ(hint().TutorialTimeSpan(), 5);
    Steps(20);  // 6.2 s: six ticks, and 6 s are not more than 6
    EXPECT_FLOAT_EQ(hint().TutorialTimeSpan(), 6);
    EXPECT_TRUE(hint().timerRunning());
    EXPECT_FALSE(Constant::tutorialStopTimer);
    Steps(50);  // 7.2 s: the seventh tick released the hint and the timer stopped
    EXPECT_FLOAT_EQ(hint().TutorialTimeSpan(), 7);
    EXPECT_FALSE(hint().timerRunning());
    // The touch handler took the flag in the next frame.
    EXPECT_FALSE(Constant::tutorialStart);
    EXPECT_TRUE(Constant::tutorialStopTimer);
}

TEST_F(ServeHintTest, TheTickSetsTheFlagAndStops) {
    for (int i = 1; i <= 6; ++i) hint().UpdateTutorialTimer();
    EXPECT_FALSE(Constant::tutorialStart);
    hint().UpdateTutorialTimer();
    EXPECT_TRUE(Constant::tutorialStart);
}

TEST_F(ServeHintTest, TheTimerStartsAgainFromZeroAndStopsWithTheTimeScale) {
    swipe->Invoke_UpdateTutorialTimer();
    Steps(160);
    EXPECT_FLOAT_EQ(hint().TutorialTimeSpan(), 3);
    swipe->Invoke_UpdateTutorialTimer();
    EXPECT_FLOAT_EQ(hint().TutorialTimeSpan(), 0);
    engine::Time::setTimeScale(0);
    Steps(500);
    EXPECT_FLOAT_EQ(hint().TutorialTimeSpan(), 0);
    engine::Time::setTimeScale(1);
    Steps(51);
    EXPECT_FLOAT_EQ(hint().TutorialTimeSpan(), 1);
}

TEST_F(ServeHintTest, TheHintStartsTheFrameAfterTheTimerWhileTheServeIsPending) {
    Constant::turn = Turn::Player_turn;
    Constant::First_Hit = true;
    swipe->Invoke_UpdateTutorialTimer();
    for (int i = 0; i < 400; ++i) {
        engine::Input::BeginFrame();
        clock.Frame(0.02f);
        if (swipe->hint().running()) break;
    }
    EXPECT_TRUE(hint().running());
    EXPECT_FALSE(Constant::tutorialStart);
    EXPECT_TRUE(Constant::tutorialStopTimer);
    EXPECT_TRUE(ui.overlay->active);
    EXPECT_EQ(hint().stage(), "StartPositionVariale");
}

TEST_F(ServeHintTest, NoHintOnceTheServeHasGone) {
    Constant::turn = Turn::Opp_turn;
    Constant::First_Hit = false;
    Constant::tutorialStart = true;
    Idle();
    EXPECT_FALSE(Constant::tutorialStart);
    EXPECT_TRUE(Constant::tutorialStopTimer);
    EXPECT_FALSE(hint().running());
    EXPECT_FALSE(ui.overlay->active);
}

TEST_F(ServeHintTest, TheThreeStagesInOrder) {
    hint().TutorialStart();
    // Stage 1: start positions, the ball button not clickable, 0.2 s.
    EXPECT_EQ(hint().stage(), "StartPositionVariale");
    EXPECT_TRUE(ui.overlay->active);
    EXPECT_EQ(At(ui.hand), (Vec2{180, 220}));
    EXPECT_EQ(At(ui.ball), (Vec2{180, 304}));
    EXPECT_FLOAT_EQ(ui.racket->rotation, -90);
    EXPECT_FALSE(ui.ball->button->interactable);
    Steps(11);
    // Stage 2: the hand pulls back at 70 units/s: 120.8 units take 1.73 s.
    EXPECT_EQ(hint().stage(), "MoveBackword");
    Steps(20);
    const Vec2 mid = At(ui.hand);
    EXPECT_GT(mid.x, 180);
    EXPECT_LT(mid.y, 220);
    EXPECT_GT(mid.y, 100);
    EXPECT_FALSE(ui.ball->button->interactable);
    Steps(70);
    EXPECT_EQ(At(ui.hand), (Vec2{194, 100}));
    EXPECT_TRUE(ui.ball->button->interactable);
    Steps(52);
    // Stage 3: hidden for 1 s, then the swing.
    EXPECT_EQ(hint().stage(), "ShotBall");
    EXPECT_FALSE(ui.overlay->active);
    Steps(52);
    EXPECT_TRUE(ui.overlay->active);
    // The swing: (80, 100) to (214, 248) is 199.7 units at 150/s, 1.33 s,
    // while the racket turns 40 deg/s.
    Steps(30);
    EXPECT_GT(ui.racket->rotation, -90 + 40 * 0.5f);
    EXPECT_EQ(At(ui.ball), (Vec2{180, 304}));
    Steps(40);
    EXPECT_EQ(At(ui.hand), (Vec2{214, 248}));
    EXPECT_NEAR(ui.racket->rotation, -90 + 40 * 1.34f, 1.f);
    // Then the ball flies up at 300 units/s: 246 units, 0.82 s.
    Steps(45);
    EXPECT_EQ(At(ui.ball), (Vec2{180, 550}));
    EXPECT_TRUE(ui.overlay->active);
    Steps(40);
    // After 1 s the overlay goes and the hint starts over.
    EXPECT_EQ(hint().stage(), "StartPositionVariale");
    EXPECT_TRUE(ui.overlay->active);
    EXPECT_EQ(At(ui.hand), (Vec2{180, 220}));
    EXPECT_TRUE(hint().running());
}

TEST_F(ServeHintTest, StopTutorialsStopsAndHides) {
    hint().TutorialStart();
    Steps(40);
    const Vec2 at = At(ui.hand);
    swipe->StopTutorials();
    EXPECT_FALSE(hint().running());
    EXPECT_FALSE(ui.overlay->active);
    Steps(100);
    EXPECT_EQ(At(ui.hand), at);
    EXPECT_FALSE(ui.overlay->active);
}

TEST_F(ServeHintTest, EndtutorialOnlyHides) {
    hint().TutorialStart();
    Steps(20);
    swipe->Endtutorial();
    EXPECT_FALSE(ui.overlay->active);
    EXPECT_TRUE(hint().running());
    const Vec2 at = At(ui.hand);
    Steps(5);
    EXPECT_NE(At(ui.hand), at);
}

TEST_F(ServeHintTest, DraggingHidesTheOverlayAndTheHintGoesOn) {
    hint().TutorialStart();
    Steps(20);
    Press(7, 0);
    EXPECT_TRUE(ui.overlay->active);  // a press alone does not
    DragTo(7.5f, 0.2f);
    EXPECT_FALSE(ui.overlay->active);
    EXPECT_TRUE(hint().running());
}

TEST_F(ServeHintTest, TheHintLeavesDestroyedPicturesAlone) {
    hint().TutorialStart();
    Steps(20);
    ui.overlay->DestroyChildren();  // hand, racket and ball go
    Steps(300);
    EXPECT_TRUE(hint().running());
    swipe->StopTutorials();
    EXPECT_FALSE(ui.overlay->active);
}

TEST_F(SwipeFixture, AHintWithoutPicturesRunsAndSaysSo) {
    engine::log::Capture capture;
    swipe->TutorialStart();
    EXPECT_TRUE(capture.Contains("lacks some of its pictures"));
    clock.Frames(400, 0.02f);
    EXPECT_TRUE(swipe->hint().running());
    swipe->StopTutorials();
    EXPECT_FALSE(swipe->hint().running());
}

}  // namespace

namespace {

TEST_F(SwipeFixture, TheStandInOverlayHasThePicturesTheHintNeeds) {
    engine::ui::Node canvas("Canvas");
    ServeHint::Pictures p = ServeHint::MakeOverlay(canvas);
    ASSERT_EQ(canvas.Find("helpObject"), p.helpObject);
    ASSERT_EQ(canvas.Find("handracket"), p.handracket);
    ASSERT_EQ(canvas.Find("ball"), p.ball);
    ASSERT_EQ(canvas.Find("racket"), p.racket);
    EXPECT_FALSE(p.helpObject->active);
    ASSERT_TRUE(p.ball->button.has_value());

    engine::log::Capture capture;
    swipe.reset();
    swipe = std::make_unique<SwipeDetection>(*scene, p);
    swipe->TutorialStart();
    EXPECT_FALSE(capture.Contains("lacks some of its pictures"));
    EXPECT_TRUE(p.helpObject->active);
    EXPECT_FALSE(p.ball->button->interactable);
    clock.Frames(110, 0.02f);  // the hand has pulled back
    EXPECT_EQ(p.handracket->anchoredPosition.x, 194);
    EXPECT_EQ(p.handracket->anchoredPosition.y, 100);
}

}  // namespace
