#pragma once
// Where the soft round shadows fall. Each active node with a shadow radius
// casts one dark disc straight down onto the highest shadow receiver beneath
// it (the table top, else the floor). The higher the node, the wider and
// fainter its disc, so a player can judge the ball's height by it.

#include <vector>

#include "engine/graph/Scene.h"

namespace engine::graph {

struct ShadowSpot {
    Vec3 center;   // on the receiver's top, lifted a hair against z-fighting
    float radius;  // world units
    float alpha;   // 0..1 darkness at the centre
    float height;  // of the caster above the receiver
};

struct ShadowStyle {
    float darkness = 0.6f;      // alpha when touching
    float growPerUnit = 0.35f;  // radius grows by this fraction per unit of height
    float fadeHeight = 8.f;     // fully faded this high
    float minAlpha = 0.12f;     // never fainter than this while over a receiver
    float lift = 0.004f;
};

std::vector<ShadowSpot> ComputeShadowSpots(const Node& root, const ShadowStyle& style = {});

}  // namespace engine::graph
