#include "match/SwipeCurve.h"

namespace swipe {

using engine::Vec3;

int BendSide(Vec3 direction, Vec3 offset) {
    // The bend axis turns the chord a quarter turn in the x-y plane and keeps
    // its z; which side is which does not matter, only where it changes.
    Vec3 axis = Vec3{-direction.y, direction.x, direction.z}.normalized();
    return engine::Dot(axis, offset) < 0 ? -1 : 1;
}

std::vector<Vec3> CurveOffsets(std::span<const Vec3> track) {
    std::vector<Vec3> offsets;
    if (track.size() < 3) return offsets;
    const Vec3 first = track.front();
    const Vec3 direction = track.back() - first;

    int bend = -1;
    int previousSide = 0;
    float largest = 0;
    for (std::size_t i = 1; i + 1 < track.size(); ++i) {
        Vec3 fromFirst = track[i] - first;
        Vec3 offset = fromFirst - engine::Project(fromFirst, direction);
        float squared = offset.sqrMagnitude();
        if (!(squared >= kMinBendSquared)) continue;  // also drops a NaN offset
        int side = BendSide(direction, offset);
        if (side != previousSide) {
            ++bend;
            largest = 0;
            previousSide = side;
        }
        if (squared > largest) {
            largest = squared;
            if (bend < static_cast<int>(offsets.size()))
                offsets[bend] = offset;
            else
                offsets.push_back(offset);
        }
    }
    return offsets;
}

}  // namespace swipe
