// The two strips of the pause screen's transition.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/UITransition.h"
#include "engine/Ease.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "sceneflow_fixture.h"

namespace {

class Strips : public SceneFlow {
  protected:
    void SetUp() override {
        SceneFlow::SetUp();
        layout_ = GameLayout("Transition");
        // The strips are nodes of layout_, which is declared first and therefore outlives the
        // transition that moves them.
        strips_ = std::make_unique<UITransition>(layout_.root());
    }
    void TearDown() override {
        strips_.reset();
        SceneFlow::TearDown();
    }
    float blue() const { return strips_->BlueStrip.anchoredPosition.x; }
    float yellow() const { return strips_->YellowStrip.anchoredPosition.x; }

    engine::ui::Layout layout_;
    std::unique_ptr<UITransition> strips_;
};

TEST_F(Strips, RestOutsideTheScreen) {
    EXPECT_EQ(UITransition::Inst, strips_.get());
    // The strips mirror each other around the centre: blue is at minus the position of yellow, and
    // MoveStrips takes the positions of yellow.
    EXPECT_FLOAT_EQ(blue(), -800);
    EXPECT_FLOAT_EQ(yellow(), 800);
}

TEST_F(Strips, MoveInOverOneSecondEaseOutOnRealTime) {
    // Odd heights that no layout default would match, to prove below that a move changes x and
    // leaves y alone.
    strips_->BlueStrip.anchoredPosition.y = 12;
    strips_->YellowStrip.anchoredPosition.y = -7;
    engine::Time::setTimeScale(0);  // the pause screen freezes game time
    strips_->MoveStrips(800, 0);
    EXPECT_TRUE(strips_->moving());
    for (int step = 1; step <= 5; ++step) {
        Seconds(0.18f);
        float t = std::min(1.f, step * 0.18f);
        float expected = 800 - 800 * engine::Evaluate(engine::Ease::OutExpo, t);
        // Seconds rounds to whole frames: 0.18 s become 11 frames or 0.183 s, so the strips run
        // slightly ahead of t. Early in the curve, where they are fastest, that is several units,
        // which the tolerance of 8 absorbs.
        EXPECT_NEAR(yellow(), expected, 8) << "at " << t << " s";
        EXPECT_FLOAT_EQ(blue(), -yellow());
    }
    // The five steps were 55 frames, and 9 more make 1.07 s, just past the end of the move.
    Seconds(0.15f);
    EXPECT_FLOAT_EQ(blue(), 0);
    EXPECT_FLOAT_EQ(yellow(), 0);
    EXPECT_FALSE(strips_->moving());
    EXPECT_FLOAT_EQ(strips_->BlueStrip.anchoredPosition.y, 12);
    EXPECT_FLOAT_EQ(strips_->YellowStrip.anchoredPosition.y, -7);
}

TEST_F(Strips, ANewMoveReplacesTheRunningOne) {
    strips_->MoveStrips(800, 0);
    Seconds(0.3f);
    strips_->MoveStrips(0, 800);  // the pause screen closed while opening
    Seconds(1.1f);
    EXPECT_FLOAT_EQ(yellow(), 800);
    EXPECT_FLOAT_EQ(blue(), -800);
    // By now the first move would have ended long ago. Had it kept running beside the second, it
    // would have pulled the strips towards 0.
    Seconds(1);
    EXPECT_FLOAT_EQ(yellow(), 800);  // the first move does not come back
}

TEST_F(Strips, ValuesThatAreNoNumbersAreRefused) {
    engine::log::Capture log;
    // One bad value in each position: the start in this call, the target in the next. Either is
    // enough to refuse the whole move.
    strips_->MoveStrips(std::numeric_limits<float>::quiet_NaN(), 0);
    strips_->MoveStrips(0, std::numeric_limits<float>::infinity());
    EXPECT_FALSE(strips_->moving());
    Seconds(1.1f);
    EXPECT_FLOAT_EQ(yellow(), 800);
    EXPECT_TRUE(log.Contains("strips cannot move"));
}

TEST_F(Strips, DestroyedWhileMovingNothingRuns) {
    strips_->MoveStrips(800, 0);
    Seconds(0.2f);
    strips_.reset();
    EXPECT_EQ(UITransition::Inst, nullptr);
    Seconds(1);  // no step touches the strips' nodes afterwards (they still exist)
    // Strictly between start and target: the strip stays where the destruction caught it, while a
    // move that ran on would have reached 0.
    EXPECT_LT(layout_.Require("YellowStrip").anchoredPosition.x, 800);
    EXPECT_GT(layout_.Require("YellowStrip").anchoredPosition.x, 0);
}

TEST_F(SceneFlow, TheTransitionNeedsBothStrips) {
    // Each round supplies one strip and leaves out the other, so both lookups are tested.
    for (const char* only : {"BlueStrip", "YellowStrip"}) {
        auto layout = engine::ui::Layout::Parse(
            std::string(R"({"root": {"name": "T", "children": [{"name": ")") + only + "\"}]}}",
            "One.json");
        EXPECT_THROW(UITransition strips(layout.root()), engine::ui::LayoutError) << only;
    }
}

}  // namespace
