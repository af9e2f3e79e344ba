// The toss screen always has a way back (its home button and the back key,
// which asks the lobby's leave question), and its coin flies clear of the
// screen's title and of the versus label.

#include <algorithm>
#include <cmath>

#include "engine/Input.h"
#include "engine/graph/Camera.h"
#include "engine/ui/RectMath.h"
#include "toss_fixture.h"

namespace {

using Stage = TossSelectionPool::Stage;

class TossWayBack : public toss_test::TossFixture {
  protected:
    void SetUp() override {
        TossFixture::SetUp();
        gs_->gameMode = GameMode::Offline;
        TossSelectionPool::hooks.askToLeave = [this] { ++asked; };
    }
    void PressBack() {
        engine::Input::BeginFrame();
        engine::Input::InjectBack();
        Seconds(1.f / 60);
        engine::Input::BeginFrame();
    }
    // The home button is there and pressable, and the back key asks once.
    void ExpectAWayBack(const char* when) {
        EXPECT_TRUE(toss_->HomeBtn.active) << when;
        EXPECT_TRUE(Shown(toss_->HomeBtn)) << when;
        const int before = asked;
        PressBack();
        EXPECT_EQ(asked, before + 1) << when;
    }
    int asked = 0;
};

TEST_F(TossWayBack, EveryStepOfTheOfflineTossHasAWayBack) {
    OpenAndInit();
    ExpectAWayBack("face to face");
    Seconds(1.1f);
    ASSERT_EQ(toss_->stage(), Stage::Calling);
    ExpectAWayBack("asked for the call");
    // Calls until one wins, so the serve-or-pass choice is reached too.
    bool chose = false;
    for (std::uint64_t seed = 1; seed < 10 && !chose; ++seed) {
        engine::Random::Seed(seed);
        OpenAndInit();
        Seconds(1.1f);
        toss_->OnButtonClick("head");
        ASSERT_EQ(toss_->stage(), Stage::Flipping);
        Seconds(1.f);
        ExpectAWayBack("the coin in the air");
        Seconds(TossSelectionPool::kFlipSeconds + TossSelectionPool::kChoiceDelay);
        if (toss_->stage() == Stage::Choosing) {
            ExpectAWayBack("serve or pass");
            chose = true;
        }
    }
    EXPECT_TRUE(chose);
}

TEST_F(TossWayBack, TheBackKeyDoesNothingOffTheTossScreen) {
    OpenAndInit();
    TennisEventManager::OpenScreen("DashBoard");
    PressBack();
    EXPECT_EQ(asked, 0);
}

TEST_F(TossWayBack, NoQuestionOnceTheMatchIsBeingCreated) {
    OpenAndInit();
    toss_->HomeBtn.active = false;  // as "GCR" leaves it
    PressBack();
    EXPECT_EQ(asked, 0);
}

// The coin as the lobby's camera sees it, at every frame of its flip, against
// the title above it and the versus label below it (canvas 1280 x 720 in
// pixels, y up, the reference size).
TEST_F(TossWayBack, TheCoinFliesBetweenTheVersusLabelAndTheTitle) {
    engine::graph::Camera camera;
    camera.setLocalPosition(TossCoin::kCameraPosition);
    camera.fieldOfView = TossCoin::kCameraFieldOfView;
    camera.SetPixelSize(1280, 720);
    const engine::Vec2 canvas{1280, 720};
    OpenAndInit();
    Seconds(1.1f);
    const auto title =
        engine::ui::WorldRect(toss_->screen.Require("TossSelectionDetailTxt"), canvas);
    const auto versus = engine::ui::WorldRect(toss_->VSLbl, canvas);
    ASSERT_GT(title.y, versus.y + versus.height);
    toss_->OnButtonClick("tail");
    float highest = -1e9f, lowest = 1e9f;
    int frames = 0;
    while (toss_->Coin3D.flipping() && frames < 600) {
        // Points round both rims of the coin (its axis is its local y).
        for (int i = 0; i < 32; ++i) {
            const float a = 6.2831853f * static_cast<float>(i) / 32;
            for (float y : {-TossCoin::kThickness / 2, TossCoin::kThickness / 2}) {
                const engine::Vec3 rim{TossCoin::kRadius * std::cos(a), y,
                                       TossCoin::kRadius * std::sin(a)};
                const float at =
                    camera.WorldToScreenPoint(toss_->Coin3D.node.TransformPoint(rim)).y;
                highest = std::max(highest, at);
                lowest = std::min(lowest, at);
            }
        }
        Seconds(1.f / 60);
        ++frames;
    }
    ASSERT_GT(frames, 60);
    EXPECT_LT(highest, title.y) << "the coin reaches the title";
    EXPECT_GT(lowest, versus.y + versus.height) << "the coin reaches the versus label";
}

}  // namespace
