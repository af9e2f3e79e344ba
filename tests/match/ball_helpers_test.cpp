// The ball's small helpers: the wire's vector text, the result slot reader,
// the seeded integers, the guide ring and the ball's opacity.
#include <gtest/gtest.h>

#include "engine/Json.h"
#include "engine/Random.h"
#include "match/BasicStuff.h"
#include "match_rig.h"

namespace {

using engine::Vec3;

// For text that cannot be read, v stays zero, which is what getVector3fromString returns on
// failure.
struct VectorCase {
    const char* text;
    bool ok;
    Vec3 v;
};

TEST(BallHelpers, VectorTextOfTheWire) {
    const VectorCase cases[] = {
        {"(7.5, 2.1, -0.1)", true, {7.5f, 2.1f, -0.1f}},
        {"(0.0, 0.0, 0.0)", true, {}},
        {"(1,2,3)", true, {1, 2, 3}},
        {"(1.0, 2.0)", false, {}},
        {"7.5, 2.1, 0.3", false, {}},
        {"(a, b, c)", false, {}},
        {"(nan, 1.0, 2.0)", false, {}},
        {"", false, {}},
    };
    for (const VectorCase& c : cases) {
        Vec3 v{9, 9, 9};
        EXPECT_EQ(BasicStuff::TryVector3fromString(c.text, v), c.ok) << c.text;
        // The capture starts after the Try call, so it holds only what getVector3fromString logs:
        // something for bad text, nothing for good. That tells a genuine (0.0, 0.0, 0.0) from a
        // failure, as both return zero.
        engine::log::Capture capture;
        EXPECT_EQ(BasicStuff::getVector3fromString(c.text), c.v) << c.text;
        EXPECT_EQ(capture.lines().empty(), c.ok) << c.text;
    }
}

TEST(BallHelpers, ResultSlotFromItsJson) {
    // winset may arrive as a number or as text and ends up as text either way; a missing tp gives
    // an empty string.
    IningStatus s = BasicStuff::ParseInningData(engine::Json{{"tp", "21"}, {"winset", 2}});
    EXPECT_EQ(s.Totalpoint, "21");
    EXPECT_EQ(s.Winner, "2");
    s = BasicStuff::ParseInningData(engine::Json{{"winset", "1"}});
    EXPECT_EQ(s.Totalpoint, "");
    EXPECT_EQ(s.Winner, "1");
}

TEST(BallHelpers, RandomIntegersCoverTheirRangeAndReplayFromTheSeed) {
    engine::Random::Seed(42);
    std::vector<int> first;
    int seen[3] = {0, 0, 0};
    for (int i = 0; i < 300; ++i) {
        // The upper bound is excluded, so (1, 4) draws 1, 2 or 3, and v - 1 is a valid index into
        // seen.
        const int v = BasicStuff::GiveRandomNumber(1, 4);
        ASSERT_GE(v, 1);
        ASSERT_LE(v, 3);
        ++seen[v - 1];
        first.push_back(v);
    }
    // 300 draws over three values average 100 each; 60 leaves room for chance.
    for (int n : seen) EXPECT_GT(n, 60);
    engine::Random::Seed(42);
    for (int i = 0; i < 300; ++i) ASSERT_EQ(BasicStuff::GiveRandomNumber(1, 4), first[i]);
    EXPECT_EQ(BasicStuff::GiveRandomNumber(5, 5), 5);
}

TEST(BallHelpers, GuideRingAndOpacity) {
    match_test::MatchRig rig(match_test::RigOptions{.mode = GameMode::Online});
    auto ball = rig.NewBall({5.5f, 2.1f, 0});
    ball->DoRenderer();
    ASSERT_TRUE(ball->node()->line());
    const engine::graph::LineStrip& line = *ball->node()->line();
    EXPECT_EQ(line.drawnCount(), 64 + 4);
    EXPECT_EQ(line.points.front(), (Vec3{0, 1, 0}));
    EXPECT_FLOAT_EQ(line.width, 0.05f);
    EXPECT_EQ(line.color, (engine::Color{0.5f, 0.5f, 0.5f, 1}));
    // Point 63 is the last of the ring's 64. The next point lies 0.2 below it, and the one after
    // returns to its height at z = -0.5.
    const Vec3 m = line.points[63];
    EXPECT_EQ(line.points[64], (Vec3{m.x, m.y - 0.2f, m.z}));
    EXPECT_EQ(line.points[65], (Vec3{m.x, m.y, -0.5f}));
    ball->ResetRendere();
    EXPECT_EQ(ball->node()->line()->drawnCount(), 1);

    // The ball is half transparent while able_to_service is false and opaque once it is true.
    Constant::able_to_service = false;
    ball->SetBallColor();
    EXPECT_FLOAT_EQ(ball->node()->material().color.a, 0.5f);
    Constant::able_to_service = true;
    ball->SetBallColor();
    EXPECT_FLOAT_EQ(ball->node()->material().color.a, 1.f);
}

}  // namespace
