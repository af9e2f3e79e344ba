/*
 * Holds the table of robot levels and works out the row the next return is played by. Playing
 * takes the row for Constant::robot_speed and, during the opening of an offline match, passes it
 * through Opening, which blends it with kOpening.
 */
#include "match/RobotStrength.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "match/Constant.h"

namespace robot {
namespace {

// The local half's end is at x = 4.6 and its side lines at z = +-2.5; an aim
// point is where the ball comes down to the table's height.
constexpr Strength kLevels[] = {
    // level off% move reach depth  side from..to  flatter
    {1, 100, 0.60f, 0.60f, 4.0f, 0.0f, 1.5f, 0}, {2, 60, 0.70f, 0.70f, 4.0f, 0.2f, 1.6f, 1},
    {3, 45, 0.80f, 0.80f, 4.1f, 0.4f, 1.7f, 2},  {4, 30, 0.90f, 0.90f, 4.1f, 0.6f, 1.9f, 2},
    {5, 12, 1.00f, 1.00f, 4.2f, 0.9f, 2.0f, 3},  {6, 10, 1.00f, 1.00f, 4.2f, 0.9f, 2.0f, 3},
    {7, 8, 1.05f, 1.00f, 4.2f, 1.0f, 2.0f, 4},   {8, 6, 1.10f, 1.00f, 4.3f, 1.1f, 2.1f, 5},
    {9, 4, 1.15f, 1.00f, 4.3f, 1.2f, 2.1f, 6},   {10, 3, 1.20f, 1.00f, 4.3f, 1.3f, 2.1f, 7},
};
// StrengthOf indexes by level minus kLowest, so the rows must stay in level order; this checks
// only their number.
static_assert(std::size(kLevels) == kHighest - kLowest + 1);

}  // namespace

const Strength& StrengthOf(int level) {
    return kLevels[std::clamp(level, kLowest, kHighest) - kLowest];
}

const Strength& Current() {
    return StrengthOf(Constant::robot_speed);
}

Strength Opening(const Strength& level, int pointsPlayed, int returns) {
    const float byPoints = static_cast<float>(pointsPlayed) / static_cast<float>(kOpeningPoints);
    const float byReturns = static_cast<float>(returns) / static_cast<float>(kOpeningReturns);
    // The further of the two counts wins: 3 points and 2 returns give max(0.5, 0.2) = 0.5, which
    // at level 5 makes depth 3.8 and flatter -1.5.
    const float t = std::clamp(std::max(byPoints, byReturns), 0.f, 1.f);
    auto blend = [t](float from, float to) { return from + (to - from) * t; };
    // The copy keeps level, moveScale and reach unblended.
    Strength s = level;
    s.offTargetPercent =
        static_cast<int>(std::lround(blend(static_cast<float>(kOpening.offTargetPercent),
                                           static_cast<float>(level.offTargetPercent))));
    s.depth = blend(kOpening.depth, level.depth);
    s.sideFrom = blend(kOpening.sideFrom, level.sideFrom);
    s.sideTo = blend(kOpening.sideTo, level.sideTo);
    s.flatter = blend(kOpening.flatter, level.flatter);
    return s;
}

Strength Playing(int returns) {
    const Strength& level = Current();
    // A set already won by either side means the first game is over.
    if (Constant::_isLive || Constant::playerwin_set + Constant::oppwin_set > 0) return level;
    return Opening(level, Constant::player_score + Constant::opp_score, returns);
}

}  // namespace robot
