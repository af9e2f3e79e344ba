/*
 * Generates the table, net and racket as meshes from their shape sizes. Each function fills its
 * own MeshBuilder, opening one sub-mesh per material slot, so the order of the BeginSubMesh calls
 * is what ties geometry to slots. Finish then computes the bounds and hands over the mesh. Nothing
 * is shared between the three functions but the builder's helpers.
 */
#include "engine/graph/CourtMeshes.h"

#include <algorithm>
#include <cmath>

namespace engine::graph {

namespace {
constexpr float kPi = 3.14159265358979f;
}

MeshPtr MakeTable(const TableShape& s) {
    MeshBuilder b("table", MeshKind::Table);
    const float hx = s.length * 0.5f, hz = s.width * 0.5f, top = s.topHeight;
    const float bottom = top - s.topThickness;

    b.BeginSubMesh();  // 0: playing surface
    b.AddQuad({-hx, top, -hz}, {hx, top, -hz}, {hx, top, hz}, {-hx, top, hz}, {0, 1, 0}, {0, 0},
              {1, 1});

    b.BeginSubMesh();  // 1: edges and underside
    b.AddQuad({hx, bottom, -hz}, {hx, bottom, hz}, {hx, top, hz}, {hx, top, -hz}, {1, 0, 0});
    b.AddQuad({-hx, bottom, hz}, {-hx, bottom, -hz}, {-hx, top, -hz}, {-hx, top, hz}, {-1, 0, 0});
    b.AddQuad({-hx, bottom, hz}, {hx, bottom, hz}, {hx, top, hz}, {-hx, top, hz}, {0, 0, 1});
    b.AddQuad({hx, bottom, -hz}, {-hx, bottom, -hz}, {-hx, top, -hz}, {hx, top, -hz}, {0, 0, -1});
    b.AddQuad({-hx, bottom, hz}, {hx, bottom, hz}, {hx, bottom, -hz}, {-hx, bottom, -hz},
              {0, -1, 0});

    b.BeginSubMesh();  // 2: legs and frame
    // Half the leg's height, also used as its centre's y, so the feet rest on y = 0. By default
    // the underside is at 0.92 and the legs end at 0.82; the lower limit keeps a leg of 0.05 under
    // a very low top.
    const float legH = std::max(bottom - 0.1f, 0.05f) * 0.5f;
    // An inset larger than half the table would swap the legs' sides, so it stops at the middle.
    // The defaults put legs at x = 4 and z = 2, either side of the centre.
    const float lx = std::max(hx - s.legInset, 0.f), lz = std::max(hz - s.legInset, 0.f);
    const float half = s.legSize * 0.5f;
    for (float sx : {-1.f, 1.f})
        for (float sz : {-1.f, 1.f}) b.AddBox({sx * lx, legH, sz * lz}, {half, legH, half});
    // An apron under the top that ties the legs, and two cross bars low down.
    const float apronY = bottom - 0.06f;
    // The apron spans 0.80 to 0.92 by default, so it touches the underside and overlaps the leg
    // tops by 0.02, closing the gap left above them.
    for (float sz : {-1.f, 1.f}) b.AddBox({0, apronY, sz * lz}, {lx, 0.06f, half * 0.6f});
    for (float sx : {-1.f, 1.f}) b.AddBox({sx * lx, 0.25f, 0}, {half * 0.6f, 0.04f, lz});
    return b.Finish();
}

MeshPtr MakeNet(const NetShape& s) {
    MeshBuilder b("net", MeshKind::Net);
    const float hz = s.span * 0.5f, netTop = s.height - s.bandHeight;
    // One texture image covers four squares each way, so the default net repeats it 6 / 0.32 =
    // 18.75 times along and 0.28 / 0.32 = 0.875 times up. The mesh size must not be zero.
    const float repeatU = s.span / (s.meshSize * 4.f), repeatV = netTop / (s.meshSize * 4.f);

    b.BeginSubMesh();  // 0: netting, two faces so both sides light up
    b.AddQuad({0, 0, hz}, {0, 0, -hz}, {0, netTop, -hz}, {0, netTop, hz}, {1, 0, 0}, {0, 0},
              {repeatU, repeatV});
    b.AddQuad({0, 0, -hz}, {0, 0, hz}, {0, netTop, hz}, {0, netTop, -hz}, {-1, 0, 0}, {0, 0},
              {repeatU, repeatV});

    b.BeginSubMesh();  // 1: top band
    b.AddBox({0, netTop + s.bandHeight * 0.5f, 0}, {0.012f, s.bandHeight * 0.5f, hz});

    b.BeginSubMesh();  // 2: posts with their clamps
    const float ph = s.postSize * 0.5f;
    for (float sz : {-1.f, 1.f}) {
        // Each post stands just beyond the netting: by default its centre is at 3.03 and its inner
        // face at 3.00, where the net ends.
        b.AddBox({0, s.height * 0.5f, sz * (hz + ph)}, {ph, s.height * 0.5f, ph});
        // The clamp hangs from y = 0 down to -0.08, below the level the net stands on.
        b.AddBox({0, -0.04f, sz * (hz + ph)}, {ph * 2.f, 0.04f, ph * 1.5f});
    }
    return b.Finish();
}

MeshPtr MakeRacket(const RacketShape& s) {
    MeshBuilder b("racket", MeshKind::Racket);
    const int n = std::max(s.segments, 8);
    const float ht = s.thickness * 0.5f;
    auto rim = [&](int i) {
        float a = 2.f * kPi * static_cast<float>(i) / static_cast<float>(n);
        return Vec2{std::cos(a), std::sin(a)};  // (z, y) on the unit circle
    };

    b.BeginSubMesh();  // 0: rubber faces
    for (float side : {1.f, -1.f}) {
        Vec3 normal{side, 0, 0};
        std::uint32_t centre = b.AddVertex({side * ht, 0, 0}, normal, {0.5f, 0.5f});
        // The rim gets n + 1 vertices, the last repeating the first, so the fan below can use e +
        // 1 for its final triangle without wrapping round.
        for (int i = 0; i <= n; ++i) {
            Vec2 c = rim(i);
            // Seen from its own side, each face's u runs left to right.
            float u = 0.5f + 0.5f * c.x * side;
            b.AddVertex({side * ht, c.y * s.bladeHalfHeight, c.x * s.bladeHalfWidth}, normal,
                        {u, 0.5f + 0.5f * c.y});
        }
        for (int i = 0; i < n; ++i) {
            auto e = centre + 1 + static_cast<std::uint32_t>(i);
            if (side > 0)
                b.AddTriangle(centre, e, e + 1);
            else
                b.AddTriangle(centre, e + 1, e);
        }
    }

    b.BeginSubMesh();  // 1: edge band and handle
    for (int i = 0; i < n; ++i) {
        Vec2 c0 = rim(i), c1 = rim(i + 1);
        // An ellipse's normal divides by the half sizes where its position multiplies by them. At
        // 45 degrees the default blade gives y 1.54 against z 1.68 before normalising, so it leans
        // towards the narrower axis. Both half sizes must be nonzero.
        Vec3 n0{0, c0.y / s.bladeHalfHeight, c0.x / s.bladeHalfWidth};
        Vec3 n1{0, c1.y / s.bladeHalfHeight, c1.x / s.bladeHalfWidth};
        n0 = n0.normalized();
        n1 = n1.normalized();
        Vec3 p0{0, c0.y * s.bladeHalfHeight, c0.x * s.bladeHalfWidth};
        Vec3 p1{0, c1.y * s.bladeHalfHeight, c1.x * s.bladeHalfWidth};
        float u0 = static_cast<float>(i) / static_cast<float>(n);
        float u1 = static_cast<float>(i + 1) / static_cast<float>(n);
        std::uint32_t a = b.AddVertex(p0 + Vec3{-ht, 0, 0}, n0, {u0, 0});
        std::uint32_t c = b.AddVertex(p1 + Vec3{-ht, 0, 0}, n1, {u1, 0});
        std::uint32_t d = b.AddVertex(p1 + Vec3{ht, 0, 0}, n1, {u1, 1});
        std::uint32_t e = b.AddVertex(p0 + Vec3{ht, 0, 0}, n0, {u0, 1});
        b.AddTriangle(a, c, d);
        b.AddTriangle(a, d, e);
    }
    // The handle starts inside the blade's lower rim and goes down.
    const float handleTop = -s.bladeHalfHeight * 0.9f;
    b.AddBox({0, handleTop - s.handleLength * 0.5f, 0},
             {s.thickness * 0.9f, s.handleLength * 0.5f, s.handleWidth * 0.5f});
    return b.Finish();
}

}  // namespace engine::graph
