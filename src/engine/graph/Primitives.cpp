/*
 * Generates the simple shapes by feeding a MeshBuilder and returning what its Finish gives. Box,
 * cylinder, plane and quad convert full sizes to halves and use the builder's ready-made calls.
 * The sphere and disc lay out their own vertices and index them by position, so their triangle
 * loops depend on the order in which the vertices were added.
 */
#include "engine/graph/Primitives.h"

#include <algorithm>
#include <cmath>

namespace engine::graph {

namespace {
constexpr float kPi = 3.14159265358979f;
}

MeshPtr MakeBox(Vec3 size) {
    MeshBuilder b("box", MeshKind::Box);
    b.AddBox({0, 0, 0}, size * 0.5f);
    return b.Finish();
}

MeshPtr MakeSphere(float radius, int slices, int stacks) {
    // Fewer slices or stacks would enclose no volume, and zero would divide by zero below.
    slices = std::max(slices, 3);
    stacks = std::max(stacks, 2);
    MeshBuilder b("sphere", MeshKind::Sphere);
    b.BeginSubMesh();
    for (int s = 0; s <= stacks; ++s) {
        float v = static_cast<float>(s) / static_cast<float>(stacks);
        float phi = v * kPi;  // 0 at the top pole
        // The last column repeats the first position with u = 1, so the texture does not run
        // backwards across the seam.
        for (int i = 0; i <= slices; ++i) {
            float u = static_cast<float>(i) / static_cast<float>(slices);
            float theta = u * 2.f * kPi;
            Vec3 n{std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta)};
            b.AddVertex(n * radius, n, {u, 1.f - v});
        }
    }
    const auto row = static_cast<std::uint32_t>(slices + 1);
    for (int s = 0; s < stacks; ++s) {
        for (int i = 0; i < slices; ++i) {
            std::uint32_t a = static_cast<std::uint32_t>(s) * row + static_cast<std::uint32_t>(i);
            std::uint32_t c = a + row;
            // All vertices of a pole row coincide, so the triangle with an edge there has no area
            // and is skipped. 24 slices and 16 stacks give 24 * 30 = 720 triangles.
            if (s != 0) b.AddTriangle(a, a + 1, c);
            if (s != stacks - 1) b.AddTriangle(a + 1, c + 1, c);
        }
    }
    return b.Finish();
}

MeshPtr MakeCylinder(float radius, float height, int segments) {
    MeshBuilder b("cylinder", MeshKind::Cylinder);
    b.AddCylinder({0, 0, 0}, radius, height * 0.5f, segments);
    return b.Finish();
}

MeshPtr MakePlane(float width, float depth, Vec2 uvRepeat) {
    MeshBuilder b("plane", MeshKind::Plane);
    float hx = width * 0.5f, hz = depth * 0.5f;
    b.AddQuad({-hx, 0, -hz}, {hx, 0, -hz}, {hx, 0, hz}, {-hx, 0, hz}, {0, 1, 0}, {0, 0}, uvRepeat);
    return b.Finish();
}

MeshPtr MakeQuad(float width, float height) {
    MeshBuilder b("quad", MeshKind::Quad);
    float hx = width * 0.5f, hy = height * 0.5f;
    b.AddQuad({-hx, -hy, 0}, {hx, -hy, 0}, {hx, hy, 0}, {-hx, hy, 0}, {0, 0, -1});
    return b.Finish();
}

MeshPtr MakeDisc(float radius, int segments) {
    segments = std::max(segments, 3);
    MeshBuilder b("disc", MeshKind::Disc);
    std::uint32_t centre = b.AddVertex({0, 0, 0}, {0, 1, 0}, {0.5f, 0.5f});
    // The repeated last rim vertex means e + 1 exists for the final triangle.
    for (int i = 0; i <= segments; ++i) {
        float a = 2.f * kPi * static_cast<float>(i) / static_cast<float>(segments);
        float c = std::cos(a), s = std::sin(a);
        b.AddVertex({c * radius, 0, s * radius}, {0, 1, 0}, {0.5f + 0.5f * c, 0.5f + 0.5f * s});
    }
    for (int i = 0; i < segments; ++i) {
        auto e = static_cast<std::uint32_t>(i + 1);
        // Taking e + 1 before e makes the cross product of the edges point to +y, like the
        // normals.
        b.AddTriangle(centre, e + 1, e);
    }
    return b.Finish();
}

}  // namespace engine::graph
