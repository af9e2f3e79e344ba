// A swipe released before the ball arrives: the stroke still goes where the
// finger went, forward and to the same side.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "engine/Input.h"
#include "match/AutoForecast.h"
#include "match/SwipeDetection.h"
#include "match_rig.h"

namespace {

using engine::Vec3;

struct ReleaseCase {
    const char* what;
    float dragSide;     // the last drag's sideways movement of the finger
    float releaseSide;  // where the finger comes up, sideways from the last drag's end
    float wantSign;     // which way the ball must go sideways
};

void PrintTo(const ReleaseCase& c, std::ostream* os) {
    *os << c.what;
}

class SwipeRelease : public ::testing::TestWithParam<ReleaseCase> {
  protected:
    SwipeRelease()
        : rig(match_test::RigOptions{.games = 1, .localServesFirst = false, .seed = 21}) {
        swipe = std::make_unique<SwipeDetection>(rig.objects());
    }

    match_test::MatchRig rig;
    std::unique_ptr<SwipeDetection> swipe;
};

TEST_P(SwipeRelease, TheStrokeGoesWhereTheFingerWent) {
    const ReleaseCase& c = GetParam();
    // The robot serves; wait for its serve's bounce on its own half (and the
    // speed-up that follows it).
    ASSERT_TRUE(rig.InputFramesUntil(match_test::RobotServeBouncedOnItsHalf, 1200));
    // Where will the ball rise through the racket's reach after its bounce on
    // the local half?
    AutoForecast forecast(rig.objects());
    const AutoForecast::Path& path =
        forecast.Predict(Ball::Inst->position(), Ball::Inst->velocity(), 200, 0.02f);
    std::optional<int> strike;
    for (int k = 20; k < static_cast<int>(path.points.size()); ++k) {
        const Vec3 p = path.points[k];
        if (path.LocalBouncesBy(k) == 1 && p.y > 1.9f && p.y < 2.6f && p.x > 4 && p.x < 8.4f &&
            p.x > path.points[k - 1].x) {
            strike = k;
            break;
        }
    }
    ASSERT_TRUE(strike) << "the serve does not come within reach";
    const Vec3 p = path.points[*strike];
    const float advance = p.x - path.points[*strike - 1].x;
    const float racketX = p.x + 0.5f - 0.5f * advance;
    const float touchZ = p.z / SwipeDetection::kSideGain;

    // Press, one drag onto the ball's path with the sideways movement, release.
    engine::Input::BeginFrame();
    engine::Input::InjectPointerDown(rig.TouchScreenOf(racketX + 0.2f, touchZ - c.dragSide));
    rig.clock().Frame(1.f / 60);
    engine::Input::BeginFrame();
    engine::Input::InjectPointerMove(rig.TouchScreenOf(racketX, touchZ));
    rig.clock().Frame(1.f / 60);
    engine::Input::BeginFrame();
    engine::Input::InjectPointerUp(rig.TouchScreenOf(racketX, touchZ + c.releaseSide));
    rig.clock().Frame(1.f / 60);
    ASSERT_EQ(Constant::turn, Turn::Player_turn) << "struck before the finger came up";
    ASSERT_TRUE(Constant::Swipe_detect);

    ASSERT_TRUE(rig.InputFramesUntil([] { return Constant::turn == Turn::Opp_turn; }, 120));
    const Vec3 v = Constant::ballVelocity;
    EXPECT_LT(v.x, 0) << c.what << ": the ball goes forward";
    EXPECT_GT(v.z * c.wantSign, 0) << c.what << ": the ball goes the finger's way, v.z " << v.z;
    EXPECT_LT(Constant::SwipeDirection.x, 0);
    EXPECT_GT(Constant::SwipeDirection.z * c.wantSign, 0);
}

const std::vector<ReleaseCase> kReleases = {
    {"released where the drag ended, right", 0.15f, 0, 1},
    {"released where the drag ended, left", -0.15f, 0, -1},
    {"released further right", 0.1f, 0.08f, 1},
    {"released further left", -0.1f, -0.08f, -1},
};

INSTANTIATE_TEST_SUITE_P(Releases, SwipeRelease, ::testing::ValuesIn(kReleases));

}  // namespace
