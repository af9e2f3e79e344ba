#pragma once
// How much a finger's path bends. A swipe is cut into segments of about 2.5
// units of travel; each segment keeps its first point, the first point at
// least 1 unit from the start and its end point. Within a segment every inner
// point is compared with the chord (last point minus first): its sideways
// deviation from the chord is its offset. Consecutive points on the same side
// of the chord form one bend, and each bend keeps its largest offset. Points
// closer to the chord than 0.1 do not count, so a straight segment has no bend.

#include <span>
#include <vector>

#include "engine/Math.h"

namespace swipe {

// A deviation below this (squared: 0.01) is not a bend.
inline constexpr float kMinBendSquared = 0.010000001f;

// The largest sideways offset of every bend of the track, in order (empty for
// a track of fewer than three points or a straight one). With a zero chord
// an inner point's offset is its whole distance from the first point.
std::vector<engine::Vec3> CurveOffsets(std::span<const engine::Vec3> track);

// The side of the chord `direction` an offset lies on: +1 or -1 (0 counts as +1).
int BendSide(engine::Vec3 direction, engine::Vec3 offset);

}  // namespace swipe
