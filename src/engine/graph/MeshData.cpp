/*
 * Holds the checks and bounds of a mesh and the builder that assembles one. Vertices and indices
 * go into two growing lists, and a sub-mesh is a run of the index list that lengthens as triangles
 * arrive. The larger shapes are made from AddVertex and AddTriangle, so those two keep the lists
 * and runs in step. Finish ends the work and empties the builder.
 */
#include "engine/graph/MeshData.h"

#include <cmath>
#include <limits>

namespace engine::graph {

const char* MeshKindName(MeshKind kind) {
    switch (kind) {
        case MeshKind::Box:
            return "box";
        case MeshKind::Sphere:
            return "sphere";
        case MeshKind::Cylinder:
            return "cylinder";
        case MeshKind::Plane:
            return "plane";
        case MeshKind::Quad:
            return "quad";
        case MeshKind::Disc:
            return "disc";
        case MeshKind::Racket:
            return "racket";
        case MeshKind::Net:
            return "net";
        case MeshKind::Table:
            return "table";
        case MeshKind::Custom:
            return "custom";
    }
    // Reached only by a value outside the enum.
    return "custom";
}

bool Bounds::Contains(Vec3 p) const {
    // Points on the faces count as inside, so a flat box with a zero extent still contains the
    // points of its own plane.
    Vec3 lo = min(), hi = max();
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
}

Bounds Bounds::FromMinMax(Vec3 lo, Vec3 hi) {
    return {(lo + hi) * 0.5f, (hi - lo) * 0.5f};
}

void MeshData::RecalculateBounds() {
    // Without this exit the infinite starting corners would be averaged into a NaN centre.
    if (vertices.empty()) {
        bounds = {};
        return;
    }
    constexpr float inf = std::numeric_limits<float>::infinity();
    // Starting inside out lets the first vertex set both corners.
    Vec3 lo{inf, inf, inf}, hi{-inf, -inf, -inf};
    for (const Vertex& v : vertices) {
        lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y),
              std::min(lo.z, v.position.z)};
        hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y),
              std::max(hi.z, v.position.z)};
    }
    bounds = Bounds::FromMinMax(lo, hi);
}

SubMesh MeshData::subMesh(std::size_t i) const {
    // With no list, whatever slot is asked for gets the whole mesh; with one, a slot past its end
    // gets an empty run, which draws nothing.
    if (subMeshes.empty()) return {0, static_cast<std::uint32_t>(indices.size())};
    return i < subMeshes.size() ? subMeshes[i] : SubMesh{};
}

bool MeshData::Valid() const {
    if (indices.size() % 3 != 0) return false;
    for (std::uint32_t i : indices)
        if (i >= vertices.size()) return false;
    for (const SubMesh& s : subMeshes)
        if (s.firstIndex + s.indexCount > indices.size() || s.indexCount % 3 != 0) return false;
    return true;
}

MeshBuilder::MeshBuilder(std::string name, MeshKind kind) {
    mesh_.name = std::move(name);
    mesh_.kind = kind;
}

void MeshBuilder::BeginSubMesh() {
    // The new run starts where the index list now ends. Only the last run can grow, so a finished
    // sub-mesh can't be added to later.
    mesh_.subMeshes.push_back({static_cast<std::uint32_t>(mesh_.indices.size()), 0});
    open_ = true;
}

std::uint32_t MeshBuilder::AddVertex(Vec3 position, Vec3 normal, Vec2 uv) {
    mesh_.vertices.push_back({position, normal, uv});
    // The index counts from the mesh's first vertex, not the sub-mesh's, and AddTriangle stores it
    // unchanged.
    return static_cast<std::uint32_t>(mesh_.vertices.size() - 1);
}

void MeshBuilder::AddTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    // Triangles added before any BeginSubMesh need a run to be counted in, so one is opened here.
    if (!open_) BeginSubMesh();
    mesh_.indices.insert(mesh_.indices.end(), {a, b, c});
    mesh_.subMeshes.back().indexCount += 3;
}

void MeshBuilder::AddQuad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 normal, Vec2 uvA, Vec2 uvC) {
    // Each quad gets four vertices of its own, so neighbouring faces keep separate normals and
    // hard edges. The quad is split along a to c, and its winding follows the order of the corners
    // given.
    std::uint32_t ia = AddVertex(a, normal, uvA);
    std::uint32_t ib = AddVertex(b, normal, {uvC.x, uvA.y});
    std::uint32_t ic = AddVertex(c, normal, uvC);
    std::uint32_t id = AddVertex(d, normal, {uvA.x, uvC.y});
    AddTriangle(ia, ib, ic);
    AddTriangle(ia, ic, id);
}

void MeshBuilder::AddBox(Vec3 c, Vec3 h) {
    // Each face: corners counter-clockwise seen from outside.
    const Vec3 px{h.x, 0, 0}, py{0, h.y, 0}, pz{0, 0, h.z};
    struct Face {
        Vec3 normal, u, v;
    };
    // In each row u cross v points along the normal, which is what makes the corner order below
    // counter-clockwise from outside. Keep that when changing a row.
    const Face faces[6] = {
        {{1, 0, 0}, pz * -1.f, py}, {{-1, 0, 0}, pz, py}, {{0, 1, 0}, px, pz * -1.f},
        {{0, -1, 0}, px, pz},       {{0, 0, 1}, px, py},  {{0, 0, -1}, px * -1.f, py},
    };
    for (const Face& f : faces) {
        Vec3 centre = c + Vec3{f.normal.x * h.x, f.normal.y * h.y, f.normal.z * h.z};
        AddQuad(centre - f.u - f.v, centre + f.u - f.v, centre + f.u + f.v, centre - f.u + f.v,
                f.normal);
    }
}

void MeshBuilder::AddCylinder(Vec3 c, float radius, float halfHeight, int segments) {
    if (segments < 3) segments = 3;
    const float step = 2.f * 3.14159265358979f / static_cast<float>(segments);
    for (int i = 0; i < segments; ++i) {
        // Neighbouring segments repeat their shared edge with equal normals, so the side shades
        // smoothly. The repeat also lets u reach 1 at the seam instead of jumping back to 0 within
        // a segment.
        float a0 = step * static_cast<float>(i), a1 = step * static_cast<float>(i + 1);
        Vec3 n0{std::cos(a0), 0, std::sin(a0)}, n1{std::cos(a1), 0, std::sin(a1)};
        float u0 = static_cast<float>(i) / static_cast<float>(segments);
        float u1 = static_cast<float>(i + 1) / static_cast<float>(segments);
        std::uint32_t b0 = AddVertex(c + n0 * radius - Vec3{0, halfHeight, 0}, n0, {u0, 0});
        std::uint32_t b1 = AddVertex(c + n1 * radius - Vec3{0, halfHeight, 0}, n1, {u1, 0});
        std::uint32_t t1 = AddVertex(c + n1 * radius + Vec3{0, halfHeight, 0}, n1, {u1, 1});
        std::uint32_t t0 = AddVertex(c + n0 * radius + Vec3{0, halfHeight, 0}, n0, {u0, 1});
        AddTriangle(b0, t1, b1);
        AddTriangle(b0, t0, t1);
        for (int cap = 0; cap < 2; ++cap) {
            float y = cap ? halfHeight : -halfHeight;
            Vec3 n{0, cap ? 1.f : -1.f, 0};
            std::uint32_t m = AddVertex(c + Vec3{0, y, 0}, n, {0.5f, 0.5f});
            std::uint32_t e0 = AddVertex(c + n0 * radius + Vec3{0, y, 0}, n,
                                         {0.5f + n0.x * 0.5f, 0.5f + n0.z * 0.5f});
            std::uint32_t e1 = AddVertex(c + n1 * radius + Vec3{0, y, 0}, n,
                                         {0.5f + n1.x * 0.5f, 0.5f + n1.z * 0.5f});
            // The caps face opposite ways, so the same three points need opposite orders to be
            // counter-clockwise from outside.
            if (cap)
                AddTriangle(m, e1, e0);
            else
                AddTriangle(m, e0, e1);
        }
    }
}

MeshPtr MeshBuilder::Finish() {
    mesh_.RecalculateBounds();
    auto out = std::make_shared<MeshData>(std::move(mesh_));
    // The builder can be used again after this, but the next mesh has no name and the kind Custom,
    // as those are set only in the constructor.
    mesh_ = MeshData{};
    open_ = false;
    return out;
}

}  // namespace engine::graph
