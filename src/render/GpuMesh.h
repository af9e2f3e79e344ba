#pragma once
// Meshes on the graphics card. The cache uploads a mesh the first time it is
// drawn and again when its revision changes, and lets go of meshes nobody
// holds any more.

#include <epoxy/gl.h>

#include <cstdint>
#include <map>
#include <memory>

#include "engine/graph/MeshData.h"

namespace render {

class GpuMesh {
  public:
    explicit GpuMesh(const engine::graph::MeshData& mesh);
    ~GpuMesh();
    GpuMesh(const GpuMesh&) = delete;
    GpuMesh& operator=(const GpuMesh&) = delete;

    void Upload(const engine::graph::MeshData& mesh);
    void Draw(engine::graph::SubMesh range, GLenum mode = GL_TRIANGLES) const;

  private:
    GLuint vao_ = 0, vbo_ = 0, ebo_ = 0;
};

// A mesh of vertices rebuilt every frame (lines, shadow quads, text quads).
class DynamicMesh {
  public:
    DynamicMesh();
    ~DynamicMesh();
    DynamicMesh(const DynamicMesh&) = delete;
    DynamicMesh& operator=(const DynamicMesh&) = delete;
    void Draw(const std::vector<engine::graph::Vertex>& vertices, GLenum mode = GL_TRIANGLES);

  private:
    GLuint vao_ = 0, vbo_ = 0;
    std::size_t capacity_ = 0;
};

class MeshCache {
  public:
    GpuMesh& Get(const engine::graph::MeshPtr& mesh);
    // Drops meshes whose data no longer exists.
    void Collect();
    std::size_t size() const { return entries_.size(); }

  private:
    struct Entry {
        std::weak_ptr<const engine::graph::MeshData> data;
        std::uint64_t revision;
        std::unique_ptr<GpuMesh> gpu;
    };
    std::map<const engine::graph::MeshData*, Entry> entries_;
};

}  // namespace render
