/*
 * Keeps vertex data in GL buffers and draws it, with a current GL context needed throughout,
 * destructors included. GpuMesh holds indexed geometry that changes rarely, while DynamicMesh
 * refills one buffer at each draw. MeshCache maps a mesh's address to its GpuMesh, and a weak
 * pointer beside it tells whether that address still means the same mesh.
 */
#include "render/GpuMesh.h"

#include <cstddef>

namespace render {

using engine::graph::Vertex;

namespace {
// Needs the target vertex array and vertex buffer bound: glVertexAttribPointer records the current
// GL_ARRAY_BUFFER in the array object. Locations 0, 1 and 2 must agree with the shaders' inputs.
void DescribeVertex() {
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, uv)));
}
}  // namespace

GpuMesh::GpuMesh(const engine::graph::MeshData& mesh) {
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ebo_);
    Upload(mesh);
}

GpuMesh::~GpuMesh() {
    glDeleteBuffers(1, &ebo_);
    glDeleteBuffers(1, &vbo_);
    glDeleteVertexArrays(1, &vao_);
}

void GpuMesh::Upload(const engine::graph::MeshData& mesh) {
    // Bound first because the index buffer binding below is stored in the vertex array; unbinding
    // at the end protects it from later binds.
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(Vertex)),
                 mesh.vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint32_t)),
                 mesh.indices.data(), GL_STATIC_DRAW);
    DescribeVertex();
    glBindVertexArray(0);
}

void GpuMesh::Draw(engine::graph::SubMesh range, GLenum mode) const {
    if (range.indexCount == 0) return;
    glBindVertexArray(vao_);
    // The last argument is a byte offset into the index buffer, not a pointer: firstIndex 6 gives
    // 24.
    glDrawElements(mode, static_cast<GLsizei>(range.indexCount), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(static_cast<std::uintptr_t>(range.firstIndex) *
                                           sizeof(std::uint32_t)));
    glBindVertexArray(0);
}

DynamicMesh::DynamicMesh() {
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    DescribeVertex();
    glBindVertexArray(0);
}

DynamicMesh::~DynamicMesh() {
    glDeleteBuffers(1, &vbo_);
    glDeleteVertexArrays(1, &vao_);
}

void DynamicMesh::Draw(const std::vector<Vertex>& vertices, GLenum mode) {
    if (vertices.empty()) return;
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    std::size_t bytes = vertices.size() * sizeof(Vertex);
    // Growing to twice the need spares later reallocations: 3000 bytes reserve 6000, so a
    // following 5000 fits. The buffer keeps its name, so the vertex array set up in the
    // constructor stays valid.
    if (bytes > capacity_) {
        capacity_ = bytes * 2;
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices.data());
    glDrawArrays(mode, 0, static_cast<GLsizei>(vertices.size()));
    glBindVertexArray(0);
}

// The mesh must not be null. The reference holds until Collect drops the entry or another mesh
// takes over its address.
GpuMesh& MeshCache::Get(const engine::graph::MeshPtr& mesh) {
    auto it = entries_.find(mesh.get());
    if (it != entries_.end() && !it->second.data.expired() && it->second.data.lock() == mesh) {
        // Uploading into the existing buffers keeps references to this GpuMesh valid.
        if (it->second.revision != mesh->revision) {
            it->second.gpu->Upload(*mesh);
            it->second.revision = mesh->revision;
        }
        return *it->second.gpu;
    }
    // New mesh, or a new mesh at the address of one that died.
    Entry e{mesh, mesh->revision, std::make_unique<GpuMesh>(*mesh)};
    auto& slot = entries_[mesh.get()];
    // Assigning over a dead mesh's entry also deletes its GL objects.
    slot = std::move(e);
    return *slot.gpu;
}

void MeshCache::Collect() {
    // The weak pointers never keep a mesh alive, so an expired one means its last owner is gone.
    std::erase_if(entries_, [](const auto& kv) { return kv.second.data.expired(); });
}

}  // namespace render
