/*
 * Works out round ground shadows for a node tree. One walk collects receivers as world-space boxes
 * and casters as a centre and radius; then each caster is matched with the highest receiver top
 * under it. Matching waits for the walk to end, so the order of nodes in the tree does not decide
 * which receivers a caster can find. A caster with no receiver under it gets no spot.
 */
#include "engine/graph/BlobShadow.h"

#include <algorithm>
#include <cmath>

namespace engine::graph {

namespace {
struct Receiver {
    Vec3 lo, hi;
};
}  // namespace

std::vector<ShadowSpot> ComputeShadowSpots(const Node& root, const ShadowStyle& style) {
    std::vector<Receiver> receivers;
    std::vector<std::pair<Vec3, float>> casters;
    VisitActive(root, Matrix4::Identity(), [&](const Node& n, const Matrix4& world) {
        if (n.receivesShadows() && n.mesh()) {
            Vec3 lo = n.mesh()->bounds.min(), hi = n.mesh()->bounds.max();
            Vec3 wlo{1e30f, 1e30f, 1e30f}, whi{-1e30f, -1e30f, -1e30f};
            for (int i = 0; i < 8; ++i) {
                // Each bit of i picks one axis: i = 5 gives hi.x, lo.y, hi.z. All eight corners
                // are needed, since a rotation can make any of them the extreme one.
                Vec3 c{i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z};
                Vec3 w = world.TransformPoint(c);
                wlo = {std::min(wlo.x, w.x), std::min(wlo.y, w.y), std::min(wlo.z, w.z)};
                whi = {std::max(whi.x, w.x), std::max(whi.y, w.y), std::max(whi.z, w.z)};
            }
            receivers.push_back({wlo, whi});
        }
        if (n.shadowRadius() > 0) {
            Vec3 s = n.lossyScale();
            // The largest axis sets the size under uneven scale: radius 0.5 at scale (1, 2, 1)
            // gives 1.
            float scale = std::max({std::abs(s.x), std::abs(s.y), std::abs(s.z)});
            casters.push_back({world.TransformPoint({0, 0, 0}), n.shadowRadius() * scale});
        }
    });

    std::vector<ShadowSpot> spots;
    for (const auto& [p, radius] : casters) {
        const Receiver* best = nullptr;
        for (const Receiver& r : receivers) {
            bool under = p.x >= r.lo.x && p.x <= r.hi.x && p.z >= r.lo.z && p.z <= r.hi.z;
            // A caster sunk into a receiver's top still counts (a resting ball).
            if (!under || r.hi.y > p.y + radius) continue;
            if (!best || r.hi.y > best->hi.y) best = &r;
        }
        if (!best) continue;
        // A sunk caster counts as height 0, so its spot neither fades nor grows.
        float h = std::max(p.y - best->hi.y, 0.f);
        // At h = 1 with fadeHeight 4, fade is 0.75. The 1e-3 floor avoids a division by zero.
        float fade = std::clamp(1.f - h / std::max(style.fadeHeight, 1e-3f), 0.f, 1.f);
        ShadowSpot spot;
        spot.center = {p.x, best->hi.y + style.lift, p.z};
        spot.radius = radius * (1.f + style.growPerUnit * h);
        spot.alpha = std::max(style.darkness * fade, style.minAlpha);
        spot.height = h;
        spots.push_back(spot);
    }
    return spots;
}

}  // namespace engine::graph
