// Screens open and close by scale: at once, or animated on real time.
#include <gtest/gtest.h>

#include <memory>

#include "CoreFixture.h"
#include "engine/Runtime.h"
#include "engine/ui/Node.h"

namespace {

class ScaleObj : public CoreFixture {
  protected:
    void Frames(int count) {
        for (int i = 0; i < count; ++i) runtime.Frame(kFrame);
    }
    static constexpr float kFrame = 0.05f;  // real seconds per frame
    engine::Runtime runtime;
};

TEST_F(ScaleObj, AtOnce) {
    GS gs;
    engine::ui::Node panel("Store");
    gs.ScaleObj(panel, engine::Vec3::zero());
    EXPECT_EQ(panel.localScale, engine::Vec3::zero());
    gs.ScaleObj(panel, engine::Vec3::one());
    EXPECT_EQ(panel.localScale, engine::Vec3::one());
}

TEST_F(ScaleObj, AnimatedOverHalfASecondAfterTheWaitEvenWhenTimeIsFrozen) {
    GS gs;
    engine::ui::Node panel("Store");
    panel.localScale = engine::Vec3::zero();
    engine::Time::setTimeScale(0);  // a paused match: real time still runs
    gs.ScaleObj(panel, engine::Vec3::one(), 0.2f);
    Frames(3);  // 0.15 s: still waiting
    EXPECT_EQ(panel.localScale, engine::Vec3::zero());
    Frames(2);  // 0.05 s into the animation, a tenth of it
    float early = panel.localScale.x;
    EXPECT_GT(early, 0.4f);  // ease-out: much further than a tenth
    EXPECT_LT(early, 1.0f);
    Frames(8);  // 0.45 s into it
    EXPECT_LT(panel.localScale.x, 1.0f);
    Frames(1);
    EXPECT_EQ(panel.localScale, engine::Vec3::one());
    engine::Time::setTimeScale(1);
}

TEST_F(ScaleObj, TheLatestRequestWins) {
    GS gs;
    engine::ui::Node panel("Inbox");
    panel.localScale = engine::Vec3::zero();
    gs.ScaleObj(panel, engine::Vec3::one(), 0);
    Frames(4);
    EXPECT_GT(panel.localScale.x, 0);
    gs.ScaleObj(panel, engine::Vec3::zero());  // hidden at once while opening
    Frames(20);
    EXPECT_EQ(panel.localScale, engine::Vec3::zero());

    gs.ScaleObj(panel, engine::Vec3::one(), 0);
    gs.ScaleObj(panel, {0.5f, 0.5f, 0.5f}, -3);  // a negative wait starts at once
    Frames(20);
    EXPECT_EQ(panel.localScale, (engine::Vec3{0.5f, 0.5f, 0.5f}));
}

TEST_F(ScaleObj, ADestroyedNodeIsLeftAlone) {
    GS gs;
    auto panel = std::make_unique<engine::ui::Node>("Setting");
    gs.ScaleObj(*panel, engine::Vec3::zero(), 0);
    Frames(2);
    panel.reset();
    Frames(20);  // nothing runs against the destroyed node
    engine::ui::Node other("Buddies");
    gs.ScaleObj(other, engine::Vec3::zero());
    EXPECT_EQ(other.localScale, engine::Vec3::zero());
}

}  // namespace
