// The shot classes as tables: type by the sideways offset, height class by
// the contact height, the time scale after each type, and the sideways
// correction of a curved swipe.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "match/Ball.h"
#include "match/ShotRules.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

struct TypeCase {
    float offset;
    BallHitType type;
};

// The sign of the offset is ignored and each upper limit belongs to its own band: 0.2 is still
// GREAT and 0.21 is GOOD. Every comparison with NaN is false, so it ends up as MISS.
TEST(BallShot, TypeBySidewaysOffset) {
    const TypeCase cases[] = {
        {0, BallHitType::GREAT},     {0.2f, BallHitType::GREAT}, {-0.2f, BallHitType::GREAT},
        {0.21f, BallHitType::GOOD},  {0.5f, BallHitType::GOOD},  {-0.45f, BallHitType::GOOD},
        {0.51f, BallHitType::EARLY}, {0.8f, BallHitType::EARLY}, {0.81f, BallHitType::LATE},
        {0.9f, BallHitType::LATE},   {-1.0f, BallHitType::LATE}, {1.01f, BallHitType::MISS},
        {-3.f, BallHitType::MISS},   {kNaN, BallHitType::MISS},
    };
    for (const TypeCase& c : cases)
        EXPECT_EQ(shots::ShotTypeOf(c.offset), c.type) << "offset " << c.offset;
}

struct HeightCase {
    float height;
    BallAngle angle;
};

// Upper limits are inclusive here too: 1.7 is VERYLOW and 1.71 is LOW. VERYHIGH also takes
// whatever fits no band, so 1.39, below the lowest one, and NaN both land there.
TEST(BallShot, HeightClassByContactHeight) {
    const HeightCase cases[] = {
        {1.4f, BallAngle::VERYLOW},   {1.55f, BallAngle::VERYLOW}, {1.7f, BallAngle::VERYLOW},
        {1.71f, BallAngle::LOW},      {1.9f, BallAngle::LOW},      {1.95f, BallAngle::MEDIUM},
        {2.1f, BallAngle::MEDIUM},    {2.11f, BallAngle::HIGH},    {2.5f, BallAngle::HIGH},
        {2.51f, BallAngle::VERYHIGH}, {2.9f, BallAngle::VERYHIGH}, {1.39f, BallAngle::VERYHIGH},
        {kNaN, BallAngle::VERYHIGH},
    };
    for (const HeightCase& c : cases)
        EXPECT_EQ(shots::HeightClassOf(c.height), c.angle) << "height " << c.height;
}

// The scale does not simply follow quality: GOOD and LATE share 1.4, and MISS at 1.6 runs faster
// than both.
TEST(BallShot, TimeScaleAfterEachType) {
    const std::pair<BallHitType, float> cases[] = {
        {BallHitType::EARLY, 1.1f}, {BallHitType::GOOD, 1.4f}, {BallHitType::LATE, 1.4f},
        {BallHitType::GREAT, 1.8f}, {BallHitType::MISS, 1.6f},
    };
    for (auto [type, scale] : cases) EXPECT_FLOAT_EQ(shots::TimeScaleAfter(type), scale);
}

struct SwingCase {
    float curveX;
    float speed;
};

// Only small positive curves get less than 3: 0.1 to 0.39 give 1, and 0.41 to 0.69 give 2. Exactly
// 0.4, zero, negative curves and NaN all get 3, the same as 0.7 and above.
TEST(BallShot, SwingCorrectionFromTheCurve) {
    const SwingCase cases[] = {
        {0.1f, 1}, {0.39f, 1}, {0.4f, 3},  {0.41f, 2}, {0.69f, 2}, {0.7f, 3},
        {1.5f, 3}, {0, 3},     {-0.2f, 3}, {-0.5f, 3}, {kNaN, 3},
    };
    for (const SwingCase& c : cases)
        EXPECT_EQ(Ball::SwingSpeedFor(c.curveX), c.speed) << "curve " << c.curveX;
}

}  // namespace
