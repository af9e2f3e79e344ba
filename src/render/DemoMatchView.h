#pragma once
// A match view put together from the scene graph alone: arena (offline or
// online), table with its pattern, net, both rackets with pattern and colour,
// the ball over the local half with its shadow, and the match camera behind
// the local player. The render smoke test and the benchmark draw it; it shows
// how the match scene's objects look without needing the match code.

#include "engine/graph/CourtMeshes.h"
#include "engine/graph/Scene.h"

namespace render {

struct DemoMatchOptions {
    int tablePattern = 1;
    int batPattern = 1;
    engine::Color batColor{0.82f, 0.04f, 0.05f, 1};  // "#d00a0c"
    engine::Color opponentBatColor{0.95f, 0.78f, 0.08f, 1};
    bool online = false;
    engine::Vec3 ball{2.5f, 2.0f, 0.6f};
};

struct DemoMatchView {
    engine::graph::Scene scene;
    engine::graph::TableShape table;
    engine::graph::NetShape net;
    engine::graph::Camera* camera = nullptr;
    engine::graph::Node* tableNode = nullptr;
    engine::graph::Node* netNode = nullptr;
    engine::graph::Node* playerRacket = nullptr;
    engine::graph::Node* opponentRacket = nullptr;
    engine::graph::Node* ball = nullptr;
    engine::graph::Node* offlineArena = nullptr;
    engine::graph::Node* onlineArena = nullptr;
};

// Builds the view into `view` (a Scene cannot move, so the caller owns it).
void BuildDemoMatchView(DemoMatchView& view, const DemoMatchOptions& options = {});

}  // namespace render
