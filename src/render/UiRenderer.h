#pragma once
// Draws every UI canvas over the 3D view, lowest sort order first, each node
// in tree order: images (sprite or plain colour, tinted by the node, its
// button's state and the group alpha; horizontal, vertical and radial fills;
// kept aspect), texts with their rich-text tags (cached, see TextCache),
// input fields, and plain looks for sliders and toggles that bring no child
// graphics of their own. Masks and scroll viewports clip what lies below them.

#include <memory>
#include <unordered_map>

#include "engine/ui/Canvas.h"
#include "engine/ui/RectMath.h"
#include "render/GpuMesh.h"
#include "render/ShaderProgram.h"
#include "render/TextCache.h"
#include "render/TextureCache.h"

namespace render {

struct UiStats {
    int canvases = 0;
    int images = 0;
    int texts = 0;
};

class UiRenderer {
  public:
    // nullptr when the shaders do not build (logged).
    static std::unique_ptr<UiRenderer> Create(TextureCache& textures, TextCache& texts);
    ~UiRenderer();

    // Draws the live canvases into a framebuffer of width x height pixels.
    UiStats Render(int width, int height);
    UiStats RenderCanvas(const engine::ui::Canvas& canvas, int width, int height);
    // The texture of a cached text (shared with the 3D texts).
    const GpuTexture* TextTexture(const TextCache::Entry& entry);

  private:
    UiRenderer(TextureCache& textures, TextCache& texts);
    void UploadText(std::uint64_t id, const Image& image);
    struct Frame;
    void DrawNode(Frame& f, const engine::ui::Node& node, const engine::Rect& parentLocal,
                  const engine::ui::Affine& parentToCanvas, float alpha);
    void DrawQuad(Frame& f, const engine::ui::Affine& toCanvas, engine::Rect local, engine::Rect uv,
                  engine::Color color, GLuint texture);
    void DrawImage(Frame& f, const engine::ui::Node& node, const engine::ui::Placement& p,
                   const engine::ui::Affine& toCanvas, engine::Color tint);
    void DrawText(Frame& f, const std::string& value, const engine::ui::Text& style,
                  const engine::Rect& local, const engine::ui::Affine& toCanvas, engine::Color tint,
                  float scale);
    void DrawDefaultControl(Frame& f, const engine::ui::Node& node, const engine::Rect& local,
                            const engine::ui::Affine& toCanvas, engine::Color tint);
    void PushClip(Frame& f, const engine::Rect& canvasRect);
    void PopClip(Frame& f);

    TextureCache& textures_;
    TextCache& texts_;
    std::unique_ptr<ShaderProgram> shader_;
    std::unique_ptr<DynamicMesh> quad_;
    std::unordered_map<std::uint64_t, GpuTexture> textTextures_;
};

}  // namespace render
