// The serve hint at the racket: due at once when the local serve is put into
// play, its three stages, who stops and hides it, and the stroke messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "SwipeFixture.h"
#include "engine/Log.h"
#include "engine/ui/Node.h"

namespace {

using engine::Vec2;
using swipe_test::SwipeFixture;

// The overlay the scene makes, on a bare root: its units are window pixels.
struct HintPictures {
    engine::ui::Node root{"Canvas"};
    ServeHint::Pictures made = ServeHint::MakeOverlay(root);
};

Vec2 At(const engine::ui::Node* n) {
    return {n->anchoredPosition.x, n->anchoredPosition.y};
}

class ServeHintTest : public SwipeFixture {
  protected:
    ServeHintTest() {
        swipe.reset();
        swipe = std::make_unique<SwipeDetection>(*scene, ui.made);
    }
    ServeHint& hint() { return swipe->hint(); }
    // Frames of 1/50 s: one physics step each.
    void Steps(int n) { clock.Frames(n, 0.02f); }
    bool StepsUntilStage(const std::string& stage, int most) {
        for (int i = 0; i < most; ++i) {
            Steps(1);
            if (hint().stage() == stage) return true;
        }
        return false;
    }
    Vec2 RacketOnScreen() { return ScreenOf(racket().position()); }
    Vec2 Offset(const engine::ui::Node* n) { return At(n) - hint().anchor(); }

    HintPictures ui;
    ServeHint::Pictures& p = ui.made;
};

TEST_F(ServeHintTest, ShowsAtTheRacketInTheServesFirstSecond) {
    PrepareLocalServe();
    MakeBall({5.5f, 2.1f, 0});
    racket().setPosition({7.5f, 2.1f, 1.2f});
    swipe->Invoke_UpdateTutorialTimer();  // the controller puts the serve into play
    Idle(1);
    ASSERT_TRUE(hint().running());
    EXPECT_TRUE(p.helpObject->active);
    EXPECT_EQ(hint().stage(), "StartPositionVariale");
    EXPECT_FALSE(Constant::tutorialStart);
    EXPECT_TRUE(Constant::tutorialStopTimer);
    // The hand starts beside the racket's place on screen.
    const Vec2 racketAt = RacketOnScreen();
    EXPECT_NEAR(hint().anchor().x, racketAt.x, 0.5f);
    EXPECT_NEAR(hint().anchor().y, racketAt.y, 0.5f);
    EXPECT_LT(std::hypot(At(p.handracket).x - racketAt.x, At(p.handracket).y - racketAt.y), 120);
    // Moving the racket takes the hint along.
    Press(7.5f, 1);
    DragTo(7.5f, -1);
    Idle(1);
    EXPECT_NEAR(hint().anchor().x, RacketOnScreen().x, 0.5f);
}

TEST_F(ServeHintTest, NoHintOnceTheServeHasGone) {
    Constant::turn = Turn::Opp_turn;
    Constant::First_Hit = false;
    swipe->Invoke_UpdateTutorialTimer();
    Idle();
    EXPECT_FALSE(Constant::tutorialStart);
    EXPECT_FALSE(hint().running());
    EXPECT_FALSE(p.helpObject->active);
}

// Pull back (down the screen, arrow pointing back), then forward with the
// arrow turned round while the ball flies off; then again.
TEST_F(ServeHintTest, TheThreeStagesInOrder) {
    hint().TutorialStart();
    EXPECT_EQ(hint().stage(), "StartPositionVariale");
    EXPECT_TRUE(p.helpObject->active);
    EXPECT_EQ(Offset(p.handracket), ServeHint::kHandStart);
    EXPECT_EQ(Offset(p.ball), ServeHint::kBallStart);
    EXPECT_FLOAT_EQ(p.arrow->rotation, ServeHint::kArrowBack);
    EXPECT_FALSE(p.ball->button->interactable);
    ASSERT_TRUE(StepsUntilStage("MoveBackword", 20));  // 0.3 s
    Steps(10);
    EXPECT_LT(Offset(p.handracket).y, ServeHint::kHandStart.y);
    EXPECT_GT(Offset(p.handracket).y, ServeHint::kHandBack.y);
    ASSERT_TRUE(StepsUntilStage("ShotBall", 60));  // 90 units at 150/s, then 0.3 s
    // Back at its end, and one step into the swing.
    EXPECT_NEAR(Offset(p.handracket).y, ServeHint::kHandBack.y + ServeHint::kSwingSpeed * 0.02f,
                1e-3f);
    EXPECT_TRUE(p.ball->button->interactable);
    EXPECT_FLOAT_EQ(p.arrow->rotation, ServeHint::kArrowForward);
    EXPECT_TRUE(p.helpObject->active);
    Steps(20);
    EXPECT_GT(Offset(p.handracket).y, ServeHint::kHandBack.y);
    EXPECT_GT(p.racket->rotation, ServeHint::kRacketStartAngle);
    // 190 units at 320/s, the ball's 200 at 400/s, then 0.4 s.
    ASSERT_TRUE(StepsUntilStage("StartPositionVariale", 90));
    EXPECT_EQ(Offset(p.handracket), ServeHint::kHandStart);
    EXPECT_EQ(Offset(p.ball), ServeHint::kBallStart);
    EXPECT_TRUE(hint().running());
}

TEST_F(ServeHintTest, TheBallFliesOffAfterTheSwing) {
    hint().TutorialStart();
    ASSERT_TRUE(StepsUntilStage("ShotBall", 80));
    float highest = ServeHint::kBallStart.y;
    while (hint().stage() == "ShotBall") {
        Steps(1);
        highest = std::max(highest, Offset(p.ball).y);
    }
    EXPECT_NEAR(highest, ServeHint::kBallEnd.y, 1e-3f);
}

TEST_F(ServeHintTest, StopTutorialsStopsAndHides) {
    hint().TutorialStart();
    Steps(40);
    const Vec2 at = At(p.handracket);
    swipe->StopTutorials();
    EXPECT_FALSE(hint().running());
    EXPECT_FALSE(p.helpObject->active);
    Steps(100);
    EXPECT_EQ(At(p.handracket), at);
    EXPECT_FALSE(p.helpObject->active);
}

TEST_F(ServeHintTest, DraggingHidesTheOverlayAndTheHintGoesOn) {
    hint().TutorialStart();
    Steps(20);
    Press(7, 0);
    EXPECT_TRUE(p.helpObject->active);  // a press alone does not
    DragTo(7.5f, 0.2f);
    EXPECT_FALSE(p.helpObject->active);
    EXPECT_TRUE(hint().running());
}

TEST_F(ServeHintTest, TheHintLeavesDestroyedPicturesAlone) {
    hint().TutorialStart();
    Steps(20);
    p.helpObject->DestroyChildren();  // hand, racket, arrow and ball go
    Steps(300);
    EXPECT_TRUE(hint().running());
    swipe->StopTutorials();
    EXPECT_FALSE(p.helpObject->active);
}

TEST_F(ServeHintTest, TheOverlayIsPaintedPicturesNotPlainShapes) {
    for (engine::ui::Node* n : {p.handracket, p.arrow, p.ball}) {
        ASSERT_TRUE(n->image.has_value()) << n->name;
        EXPECT_FALSE(n->image->sprite.empty()) << n->name;
    }
    engine::log::Capture capture;
    hint().TutorialStart();
    EXPECT_FALSE(capture.Contains("lacks some of its pictures"));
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

// ---- the serve's arming -----------------------------------------------------------

TEST_F(ServeHintTest, AForwardFlickWithoutThePullBackSaysSoOnce) {
    PrepareLocalServe();
    MakeBall({5.5f, 2.1f, 0});
    racket().setPosition({7.5f, 2.1f, 0});
    Press(7.5f, 0);
    DragTo(7.3f, 0);
    EXPECT_EQ(hint().message(), "");  // a small move is no flick
    DragTo(6.2f, 0);
    EXPECT_EQ(hint().message(), SwipeDetection::kPullBackText);
    EXPECT_TRUE(p.message->active);
    EXPECT_FALSE(Constant::able_to_service);
    // Near the racket, and gone after a while.
    EXPECT_NEAR(At(p.message).x, RacketOnScreen().x, 1);
    Steps(static_cast<int>(ServeHint::kMessageTime / 0.02f) + 2);
    EXPECT_EQ(hint().message(), "");
    EXPECT_FALSE(p.message->active);
    DragTo(5.8f, 0);
    EXPECT_EQ(hint().message(), "");  // once per touch
}

}  // namespace
