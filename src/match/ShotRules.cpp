/*
 * Turns measurements into classes, and classes into play values, by scanning small constant tables
 * from the top; the first fitting row wins. An offset gives a hit type, which gives a time scale;
 * a height gives a height class, which gives a launch range. Nothing is stored between calls, and
 * each lookup has a fallback for input that fits no row.
 */
#include "match/ShotRules.h"

#include <cmath>

namespace shots {
namespace {

struct TypeRow {
    float upTo;  // |offset| up to and including this value
    BallHitType type;
};
// Limits must rise down the table, since the first one large enough is taken: 0.6 fails 0.2 and
// 0.5 and stops at 0.8, giving EARLY.
constexpr TypeRow kTypes[] = {
    {0.2f, BallHitType::GREAT},
    {0.5f, BallHitType::GOOD},
    {0.8f, BallHitType::EARLY},
    {1.0f, BallHitType::LATE},
};

struct HeightRow {
    float from, upTo;  // from inclusive for the first row only
    BallAngle angle;
};
constexpr HeightRow kHeights[] = {
    {1.4f, 1.7f, BallAngle::VERYLOW},
    {1.7f, 1.9f, BallAngle::LOW},
    {1.9f, 2.1f, BallAngle::MEDIUM},
    {2.1f, 2.5f, BallAngle::HIGH},
};

struct AngleRow {
    BallAngle angle;
    AngleRange range;
};
constexpr AngleRow kAngles[] = {
    {BallAngle::VERYLOW, {33, 35}}, {BallAngle::LOW, {27, 30}},      {BallAngle::MEDIUM, {21, 22}},
    {BallAngle::HIGH, {18, 20}},    {BallAngle::VERYHIGH, {17, 18}},
};

struct ScaleRow {
    BallHitType type;
    float scale;
};
constexpr ScaleRow kScales[] = {
    {BallHitType::EARLY, 1.1f}, {BallHitType::GOOD, 1.4f}, {BallHitType::LATE, 1.4f},
    {BallHitType::GREAT, 1.8f}, {BallHitType::MISS, 1.6f},
};

}  // namespace

BallHitType ShotTypeOf(float sidewaysOffset) {
    const float d = std::fabs(sidewaysOffset);
    for (const TypeRow& row : kTypes) {
        if (d <= row.upTo) return row.type;
    }
    return BallHitType::MISS;  // beyond 1.0, or not a number
}

BallAngle HeightClassOf(float height) {
    bool first = true;
    for (const HeightRow& row : kHeights) {
        // 1.4 matches only because the first row is inclusive. 1.3 fits no row and so becomes
        // VERYHIGH, the same as 2.6.
        bool above = first ? height >= row.from : height > row.from;
        if (above && height <= row.upTo) return row.angle;
        first = false;
    }
    return BallAngle::VERYHIGH;
}

AngleRange ThrowAngleRange(BallAngle angle) {
    for (const AngleRow& row : kAngles) {
        if (row.angle == angle) return row.range;
    }
    return {17, 18};
}

float TimeScaleAfter(BallHitType type) {
    for (const ScaleRow& row : kScales) {
        if (row.type == type) return row.scale;
    }
    return 1.f;
}

}  // namespace shots
