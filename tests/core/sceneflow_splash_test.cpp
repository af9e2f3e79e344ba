// The logo animation: real-time waits, animations that are not awaited, and
// "Loading" 2.3 s after the start.
#include <gtest/gtest.h>

#include "core/Splash.h"
#include "engine/Runtime.h"
#include "engine/ui/NodeTweens.h"
#include "sceneflow_fixture.h"

namespace {

class SplashFlow : public SceneFlow {
  protected:
    void SetUp() override {
        SceneFlow::SetUp();
        layout_ = GameLayout("Splash");
        splash_ = std::make_unique<Splash>(layout_.root());
    }
    void TearDown() override {
        splash_.reset();
        SceneFlow::TearDown();
    }
    engine::ui::Layout layout_;
    std::unique_ptr<Splash> splash_;
};

TEST_F(SplashFlow, StartsWithTheIconHiddenAndTheLogoWhole) {
    EXPECT_EQ(splash_->LogoIcon.localScale, engine::Vec3::zero());
    EXPECT_EQ(splash_->Logo.localScale, engine::Vec3::one());
    EXPECT_FLOAT_EQ(engine::ui::NodeAlpha(splash_->ImgLogo), 1);
    EXPECT_FLOAT_EQ(engine::ui::NodeAlpha(splash_->ImgLogoIcon), 1);
    EXPECT_TRUE(splash_->div.activeInHierarchy());
}

TEST_F(SplashFlow, RunsOnRealTimeAndOpensLoadingAfterTwoPointThreeSeconds) {
    engine::Time::setTimeScale(0);  // frozen game time changes nothing here
    splash_->Start();

    Seconds(0.5f);  // the icon grows fast, then slowly (ease-out)
    EXPECT_GT(splash_->LogoIcon.localScale.x, 0.9f);
    EXPECT_LT(splash_->LogoIcon.localScale.x, 1.0f);
    Seconds(0.6f);  // 1.1 s
    EXPECT_EQ(splash_->LogoIcon.localScale, engine::Vec3::one());

    Seconds(0.85f);  // 1.95 s: still the first wait
    EXPECT_FLOAT_EQ(engine::ui::NodeAlpha(splash_->ImgLogoIcon), 1);
    EXPECT_EQ(splash_->Logo.localScale, engine::Vec3::one());
    EXPECT_TRUE(splash_->div.activeInHierarchy());

    Seconds(0.1f);  // 2.05 s: the icon fades, the logo grows and fades, the line goes
    EXPECT_FALSE(splash_->div.activeInHierarchy());
    EXPECT_LT(engine::ui::NodeAlpha(splash_->ImgLogoIcon), 1);
    EXPECT_GT(splash_->Logo.localScale.x, 1);
    EXPECT_LT(engine::ui::NodeAlpha(splash_->ImgLogo), 1);

    Seconds(0.2f);  // 2.25 s
    EXPECT_NE(scene(), "Loading");
    EXPECT_TRUE(splash_->running());
    Seconds(0.15f);  // 2.4 s
    EXPECT_EQ(scene(), "Loading");
    EXPECT_FALSE(splash_->running());
    EXPECT_EQ(opened(), std::vector<std::string>{"Loading"});

    // The animations were not awaited: they end after the scene change.
    EXPECT_LT(splash_->Logo.localScale.x, Splash::kLogoGrowScale);
    Seconds(1.0f);
    EXPECT_EQ(splash_->Logo.localScale, (engine::Vec3{3, 3, 3}));
    EXPECT_FLOAT_EQ(engine::ui::NodeAlpha(splash_->ImgLogo), 0);
    EXPECT_FLOAT_EQ(engine::ui::NodeAlpha(splash_->ImgLogoIcon), 0);
}

TEST_F(SplashFlow, TheIconFadesInThreeTenthsAndTheLogoInFourTenths) {
    splash_->Start();
    Seconds(2.25f);  // both fades under way
    EXPECT_GT(engine::ui::NodeAlpha(splash_->ImgLogoIcon), 0);
    EXPECT_LT(engine::ui::NodeAlpha(splash_->ImgLogoIcon), 1);
    EXPECT_GT(engine::ui::NodeAlpha(splash_->ImgLogo), 0);
    Seconds(0.11f);  // 2.36 s: the icon is gone, the logo not yet
    EXPECT_FLOAT_EQ(engine::ui::NodeAlpha(splash_->ImgLogoIcon), 0);
    EXPECT_GT(engine::ui::NodeAlpha(splash_->ImgLogo), 0);
    Seconds(0.1f);  // 2.46 s
    EXPECT_FLOAT_EQ(engine::ui::NodeAlpha(splash_->ImgLogo), 0);
}

TEST_F(SplashFlow, ASecondStartDoesNotLoadTwiceOrRestart) {
    splash_->Start();
    Seconds(1.0f);
    splash_->Start();
    Seconds(1.5f);
    EXPECT_EQ(scene(), "Loading");
    Seconds(3.0f);
    EXPECT_EQ(opened(), std::vector<std::string>{"Loading"});
}

TEST_F(SplashFlow, TheTextOfTheLogoFadesWithIt) {
    // The title is a child of ImgLogo: the fade works on the group.
    ASSERT_TRUE(splash_->ImgLogo.group.has_value());
    splash_->Start();
    Seconds(2.6f);
    EXPECT_FLOAT_EQ(splash_->ImgLogo.groupAlpha(), 0);
}

class SplashLayout : public SceneFlow, public ::testing::WithParamInterface<const char*> {};

TEST_P(SplashLayout, AMissingNodeFailsLoudly) {
    engine::ui::Layout layout = GameLayout("Splash");
    engine::ui::Node* node = layout.Find(GetParam());
    ASSERT_NE(node, nullptr);
    node->name = "Renamed";
    try {
        Splash splash(layout.root());
        FAIL() << "built without " << GetParam();
    } catch (const engine::ui::LayoutError& error) {
        EXPECT_EQ(error.node(), GetParam());
    }
}

INSTANTIATE_TEST_SUITE_P(EveryNode, SplashLayout,
                         ::testing::Values("Logo", "LogoIcon", "ImgLogo", "ImgLogoIcon", "div"));

}  // namespace
