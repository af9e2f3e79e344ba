// The reach windows of the two rackets, as tables.
#include <gtest/gtest.h>

#include "match/Ball.h"

namespace {

using engine::Vec3;

struct ReachCase {
    Vec3 ball;
    bool in;
};

TEST(BallReach, LocalRacketReachesHalfAUnitTowardsTheNet) {
    const Vec3 racket{7.5f, 2.1f, 0.4f};
    const ReachCase cases[] = {
        {{7.5f, 2.1f, 0.4f}, true},
        {{7.0f, 2.1f, 0.4f}, true},
        {{7.2f, 1.45f, 0.9f}, true},
        {{7.2f, 2.95f, -0.09f}, true},
        {{7.51f, 2.1f, 0.4f}, false},  // behind the racket
        {{6.99f, 2.1f, 0.4f}, false},  // too far in front
        // A near miss beside the face is forgiven, up to 0.65 either side.
        {{7.2f, 2.1f, 1.04f}, true},
        {{7.2f, 2.1f, -0.24f}, true},
        {{7.2f, 2.1f, 1.06f}, false},
        {{7.2f, 2.1f, -0.26f}, false},  // to the side
        {{7.2f, 1.4f, 0.4f}, false},
        {{7.2f, 3.0f, 0.4f}, false},  // too low, too high
    };
    for (const ReachCase& c : cases)
        EXPECT_EQ(Ball::InLocalReach(c.ball, racket), c.in)
            << "ball (" << c.ball.x << ", " << c.ball.y << ", " << c.ball.z << ")";
}

TEST(BallReach, OpponentReachesOneUnitBehindItsRacket) {
    const Vec3 racket{-6, 2.1f, -0.5f};
    const ReachCase cases[] = {
        {{-6, 2.1f, -0.5f}, true},      {{-7, 2.1f, -0.5f}, true},
        {{-6.5f, 1.5f, 0.5f}, true},    {{-6.5f, 2.9f, -1.5f}, true},
        {{-5.99f, 2.1f, -0.5f}, false},  // in front of it
        {{-7.01f, 2.1f, -0.5f}, false}, {{-6.5f, 2.1f, 0.51f}, false},
        {{-6.5f, 2.1f, -1.51f}, false}, {{-6.5f, 1.4f, -0.5f}, false},
        {{-6.5f, 3.0f, -0.5f}, false},
    };
    for (const ReachCase& c : cases)
        EXPECT_EQ(Ball::InOppReach(c.ball, racket), c.in)
            << "ball (" << c.ball.x << ", " << c.ball.y << ", " << c.ball.z << ")";
}

}  // namespace
