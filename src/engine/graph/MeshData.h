#pragma once
// Geometry of one mesh as our generators build it: vertices with position,
// normal and texture coordinate, triangles as index triples, and sub-meshes
// that each take one material slot of the node that shows the mesh (a racket's
// rubber takes slot 0, its wood slot 1). The renderer uploads a mesh once per
// revision; code that edits a mesh in place bumps `revision`.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Math.h"

namespace engine::graph {

enum class MeshKind { Box, Sphere, Cylinder, Plane, Quad, Disc, Racket, Net, Table, Custom };

const char* MeshKindName(MeshKind kind);

struct Vertex {
    Vec3 position;
    Vec3 normal;
    Vec2 uv;
};

// An axis-aligned box given by its centre and half sizes.
struct Bounds {
    Vec3 center;
    Vec3 extents;
    Vec3 min() const { return center - extents; }
    Vec3 max() const { return center + extents; }
    Vec3 size() const { return extents * 2.f; }
    bool Contains(Vec3 p) const;
    static Bounds FromMinMax(Vec3 lo, Vec3 hi);
};

struct SubMesh {
    std::uint32_t firstIndex = 0;
    std::uint32_t indexCount = 0;
};

struct MeshData {
    std::string name;
    MeshKind kind = MeshKind::Custom;
    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> indices;
    std::vector<SubMesh> subMeshes;  // empty means one sub-mesh over all indices
    Bounds bounds;
    std::uint64_t revision = 0;

    // Recomputes `bounds` from the vertices (an empty mesh gets zero bounds).
    void RecalculateBounds();
    std::size_t triangleCount() const { return indices.size() / 3; }
    std::size_t subMeshCount() const { return subMeshes.empty() ? 1 : subMeshes.size(); }
    SubMesh subMesh(std::size_t i) const;
    // True when every index points at a vertex and the index count is a multiple of 3.
    bool Valid() const;
};

using MeshPtr = std::shared_ptr<const MeshData>;

// Appends geometry to a mesh under construction. Each Begin starts a new
// sub-mesh; triangles are added with vertex indices relative to the sub-mesh's
// own vertices so builders can be combined.
class MeshBuilder {
  public:
    explicit MeshBuilder(std::string name, MeshKind kind);

    void BeginSubMesh();
    std::uint32_t AddVertex(Vec3 position, Vec3 normal, Vec2 uv);
    void AddTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c);
    // A flat quad from four corners in order around its edge; normal given.
    void AddQuad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 normal, Vec2 uvA = {0, 0}, Vec2 uvC = {1, 1});
    // An axis-aligned box (six faces, outward normals, each face uv 0..1).
    void AddBox(Vec3 center, Vec3 halfSize);
    // A cylinder along y with caps, centred on `center`.
    void AddCylinder(Vec3 center, float radius, float halfHeight, int segments);

    MeshPtr Finish();

  private:
    MeshData mesh_;
    bool open_ = false;
};

}  // namespace engine::graph
