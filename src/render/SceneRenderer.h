#pragma once
// Draws a 3D scene graph with OpenGL: for each active camera in depth order,
// opaque meshes, then the soft round shadows, then transparent meshes from
// back to front, then lines and 3D texts. The renderer only reads the graph.

#include <functional>
#include <memory>

#include "engine/graph/BlobShadow.h"
#include "engine/graph/Scene.h"
#include "render/GpuMesh.h"
#include "render/ShaderProgram.h"
#include "render/TextureCache.h"

namespace render {

struct RenderStats {
    int drawCalls = 0;
    int shadows = 0;
    int cameras = 0;
};

// Renders a 3D text into a texture (the text drawing provides it), at
// kTextPixelsPerLine pixels per line of `characterSize` world units; nullptr
// when there is nothing to show.
inline constexpr int kTextPixelsPerLine = 64;
using TextImageMaker = std::function<const GpuTexture*(const engine::graph::Text3D&)>;

class SceneRenderer {
  public:
    // nullptr when the shaders do not build (logged).
    static std::unique_ptr<SceneRenderer> Create(TextureCache& textures);

    // Draws into the current framebuffer of size width x height; the scene's
    // cameras take that size first.
    RenderStats Render(engine::graph::Scene& scene, int width, int height);

    void setTextImageMaker(TextImageMaker maker) { textMaker_ = std::move(maker); }
    engine::graph::ShadowStyle& shadowStyle() { return shadowStyle_; }
    MeshCache& meshes() { return meshes_; }

  private:
    explicit SceneRenderer(TextureCache& textures) : textures_(textures) {}
    void DrawCamera(engine::graph::Scene& scene, const engine::graph::Camera& camera,
                    RenderStats& stats);

    TextureCache& textures_;
    std::unique_ptr<ShaderProgram> shader_;
    MeshCache meshes_;
    std::unique_ptr<DynamicMesh> dynamic_;
    engine::graph::ShadowStyle shadowStyle_;
    TextImageMaker textMaker_;
};

}  // namespace render
