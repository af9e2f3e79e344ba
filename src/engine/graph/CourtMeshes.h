#pragma once
// Generated models of the table tennis furniture. Each is built in its own
// local frame; the scene places it. Sub-meshes take material slots:
//   table:  0 playing surface (uv 0..1 over the whole top, u along x),
//           1 edges and underside, 2 legs and frame;
//   net:    0 netting (uv repeats per `meshSize`), 1 white top band, 2 posts;
//   racket: 0 the two rubber faces (uv 0..1 over the blade), 1 blade edge and handle.

#include "engine/graph/MeshData.h"

namespace engine::graph {

// The table's top is centred on x = z = 0 with its playing surface at y = topHeight.
struct TableShape {
    float length = 9.2f;  // along x, across the net
    float width = 5.2f;   // along z
    float topHeight = 1.0f;
    float topThickness = 0.08f;
    float legSize = 0.12f;
    float legInset = 0.6f;  // legs stand this far inside the corners
};

// The net spans z across the table at x = 0, standing on y = 0 of its frame.
struct NetShape {
    float span = 6.0f;  // along z, posts included
    float height = 0.32f;
    float bandHeight = 0.04f;
    float postSize = 0.06f;
    float meshSize = 0.08f;  // one square of the netting (texture repeats per square x 4)
};

// The blade is in the y-z plane (faces look along +x and -x), its centre at the
// origin, the handle pointing down -y.
struct RacketShape {
    float bladeHalfWidth = 0.42f;   // along z
    float bladeHalfHeight = 0.46f;  // along y
    float thickness = 0.05f;        // along x, rubber to rubber
    float handleLength = 0.42f;
    float handleWidth = 0.12f;
    int segments = 40;
};

MeshPtr MakeTable(const TableShape& shape = {});
MeshPtr MakeNet(const NetShape& shape = {});
MeshPtr MakeRacket(const RacketShape& shape = {});

}  // namespace engine::graph
