/*
 * Draws the UI canvases as textured quads over whatever the framebuffer already holds. Render goes
 * through the canvases from back to front; RenderCanvas sets the GL state and starts DrawNode at
 * the root, which recurses while handing down the parent's rectangle, transform and alpha. Images,
 * texts and default controls all end in DrawQuad, with one shader and one mesh. A Frame carries
 * the clip stack, the known scroll viewports and the counts for one canvas. Text textures live in
 * textTextures_ under the text cache's ids, kept in step by the two callbacks set in Create. A
 * current GL context is needed throughout, the destructor included.
 */
#include "render/UiRenderer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/Log.h"
#include "engine/ui/Controls.h"
#include "engine/ui/ScrollView.h"
#include "render/Shaders.h"

namespace render {

using engine::Color;
using engine::Rect;
using engine::Vec2;
using engine::ui::Affine;
using engine::ui::Node;
using engine::ui::Placement;

namespace {
constexpr float kPi = 3.14159265f;

// Works channel by channel, so white leaves the other colour as it is and alphas multiply.
Color Multiply(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}
Color WithAlpha(Color c, float alpha) {
    return {c.r, c.g, c.b, c.a * alpha};
}

// The square root of the area factor gives one scale for an uneven transform: 2 by 8 yields 4.
// fabs keeps mirrored nodes positive, and a collapsed one yields 0, which DrawText turns away.
float AffineScale(const Affine& m) {
    return std::sqrt(std::fabs(m.a * m.d - m.b * m.c));
}

bool IsUpper(engine::ui::TextAnchor a) {
    using A = engine::ui::TextAnchor;
    return a == A::UpperLeft || a == A::UpperCenter || a == A::UpperRight;
}
bool IsLower(engine::ui::TextAnchor a) {
    using A = engine::ui::TextAnchor;
    return a == A::LowerLeft || a == A::LowerCenter || a == A::LowerRight;
}
// An anchor not matched here counts as left. The vertical part is judged apart by IsUpper and
// IsLower, and an anchor matching neither of those is centred.
HorizontalAlign Horizontal(engine::ui::TextAnchor a) {
    using A = engine::ui::TextAnchor;
    if (a == A::UpperCenter || a == A::MiddleCenter || a == A::LowerCenter)
        return HorizontalAlign::Center;
    if (a == A::UpperRight || a == A::MiddleRight || a == A::LowerRight)
        return HorizontalAlign::Right;
    return HorizontalAlign::Left;
}

// The start angle of a radial fill by origin: 0 bottom, 1 right, 2 top, 3 left.
float RadialStart(int origin) {
    // Angles are in radians, counted from the right with the top at a quarter turn. An unknown
    // origin starts at the bottom.
    switch (origin) {
        case 1:
            return 0;
        case 2:
            return kPi / 2;
        case 3:
            return kPi;
        default:
            return -kPi / 2;
    }
}
}  // namespace

// Working state of one RenderCanvas call, passed by reference down the recursion so that nested
// nodes share the clip stack.
struct UiRenderer::Frame {
    Vec2 canvasSize;
    float pixelsPerUnit = 1;
    int width = 0, height = 0;
    // Each entry is already cut to the one beneath it, so the last entry alone is the clip in
    // force.
    std::vector<Rect> clips;  // canvas space
    // Filled when a scroll node is drawn and looked up when the recursion reaches the viewport
    // itself. The pointers are borrowed from the tree, which must not change while it is drawn.
    std::vector<const Node*> viewports;
    UiStats stats;
};

UiRenderer::UiRenderer(TextureCache& textures, TextCache& texts)
    : textures_(textures), texts_(texts) {}

UiRenderer::~UiRenderer() {
    // The map holds bare GL names, so they must be deleted by hand while the context is still
    // current.
    for (auto& [id, tex] : textTextures_) glDeleteTextures(1, &tex.id);
    // Both callbacks hold a raw pointer to this renderer. Clearing them keeps the cache from
    // calling into a destroyed object, and it means the cache has to outlive the renderer.
    texts_.onPaint = nullptr;
    texts_.onEvict = nullptr;
}

std::unique_ptr<UiRenderer> UiRenderer::Create(TextureCache& textures, TextCache& texts) {
    // The constructor is private, so make_unique cannot reach it.
    std::unique_ptr<UiRenderer> r(new UiRenderer(textures, texts));
    r->shader_ = ShaderProgram::Build("ui", shaders::kUiVertex, shaders::kUiFragment);
    if (!r->shader_) return nullptr;
    r->quad_ = std::make_unique<DynamicMesh>();
    // The pointer stays good when the unique_ptr is moved, because the object itself does not
    // move.
    UiRenderer* self = r.get();
    // Painted texts go to the card at once; the cache then keeps no pixels.
    texts.onPaint = [self](std::uint64_t id, const Image& image) { self->UploadText(id, image); };
    // The GL texture goes together with its cache entry. Ids that were never uploaded are ignored.
    texts.onEvict = [self](std::uint64_t id) {
        auto it = self->textTextures_.find(id);
        if (it == self->textTextures_.end()) return;
        glDeleteTextures(1, &it->second.id);
        self->textTextures_.erase(it);
    };
    return r;
}

// Finds the texture by id, or uploads it now if the entry still has pixels, as for a text painted
// before the callbacks were set. The returned pointer survives later insertions into the map, but
// not the eviction of its text.
const GpuTexture* UiRenderer::TextTexture(const TextCache::Entry& e) {
    auto it = textTextures_.find(e.id);
    if (it != textTextures_.end()) return &it->second;
    // Neither texture nor pixels: there is nothing to show, and callers must expect the null.
    if (e.image.empty()) return nullptr;
    UploadText(e.id, e.image);
    return &textTextures_[e.id];
}

void UiRenderer::UploadText(std::uint64_t id, const Image& image) {
    GpuTexture t;
    t.width = image.width;
    t.height = image.height;
    glGenTextures(1, &t.id);
    glBindTexture(GL_TEXTURE_2D, t.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width, t.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 image.rgba.data());
    // GL's default minifying filter expects mipmaps; with level 0 alone the texture would be
    // incomplete and could not be sampled properly.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Clamping keeps the linear filter from pulling in texels from the opposite edge.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    textTextures_[id] = t;
}

UiStats UiRenderer::Render(int width, int height) {
    UiStats total;
    std::vector<engine::ui::Canvas*> all = engine::ui::Canvas::All();  // topmost first
    // Walked backwards so that the topmost canvas is painted last; with the depth test off, the
    // later drawing covers the earlier.
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        UiStats s = RenderCanvas(**it, width, height);
        total.canvases += s.canvases;
        total.images += s.images;
        total.texts += s.texts;
    }
    // The caches are told once, after all canvases, that the frame is over. RenderCanvas does not
    // do this, so code that calls it directly has to account for it.
    texts_.EndFrame();
    textures_.EndFrame();
    return total;
}

UiStats UiRenderer::RenderCanvas(const engine::ui::Canvas& canvas, int width, int height) {
    Frame f;
    f.width = width;
    f.height = height;
    // A window without area is left alone, and its stats report no canvas.
    if (width <= 0 || height <= 0) return f.stats;
    Vec2 window{static_cast<float>(width), static_cast<float>(height)};
    f.canvasSize = canvas.scaler.CanvasSize(window);
    f.pixelsPerUnit = canvas.scaler.ScaleFactor(window);

    glViewport(0, 0, width, height);
    // Depth test and face culling are still off on return, so a 3D pass that follows must enable
    // what it needs.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that coverage adds up: 0.5 drawn over 0 leaves 0.5, where the
    // colour factors would leave 0.25.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    shader_->Use();
    shader_->Set("uCanvasSize", f.canvasSize);
    shader_->Set("uTexture", 0);
    // Uniforms keep their value between draws, so the radial switch starts at off, and DrawImage
    // puts it back after use.
    shader_->Set("uRadial", 0);
    glActiveTexture(GL_TEXTURE0);

    const Node& root = canvas.root();
    // The root is placed in a rectangle as large as the canvas, at full alpha.
    DrawNode(f, root, Rect{0, 0, f.canvasSize.x, f.canvasSize.y}, Affine{}, 1.f);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    f.stats.canvases = 1;
    return f.stats;
}

// Narrows the clip to the part shared with the enclosing one, so a nested mask can never show more
// than its parent. Every call needs a matching PopClip.
void UiRenderer::PushClip(Frame& f, const Rect& r) {
    Rect c = r;
    if (!f.clips.empty()) {
        const Rect& o = f.clips.back();
        float x0 = std::max(c.x, o.x), y0 = std::max(c.y, o.y);
        float x1 = std::min(c.x + c.width, o.x + o.width),
              y1 = std::min(c.y + c.height, o.y + o.height);
        // Spans 0..100 and 80..150 leave 80..100, a width of 20. Rectangles that do not meet would
        // give a negative size, which glScissor rejects, so it becomes 0 and hides everything.
        c = {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
    }
    f.clips.push_back(c);
    glEnable(GL_SCISSOR_TEST);
    float s = f.pixelsPerUnit;
    // The scissor box is in whole framebuffer pixels, hence the scaling: at 2 pixels per unit, x =
    // 10.3 becomes 20.
    glScissor(static_cast<GLint>(std::floor(c.x * s)), static_cast<GLint>(std::floor(c.y * s)),
              static_cast<GLsizei>(std::ceil(c.width * s)),
              static_cast<GLsizei>(std::ceil(c.height * s)));
}

void UiRenderer::PopClip(Frame& f) {
    // There must be an entry to remove; popping an empty vector is undefined.
    f.clips.pop_back();
    if (f.clips.empty()) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    // The outer clip was stored already intersected, so it can be set again as it stands.
    const Rect& c = f.clips.back();
    float s = f.pixelsPerUnit;
    glScissor(static_cast<GLint>(std::floor(c.x * s)), static_cast<GLint>(std::floor(c.y * s)),
              static_cast<GLsizei>(std::ceil(c.width * s)),
              static_cast<GLsizei>(std::ceil(c.height * s)));
}

void UiRenderer::DrawQuad(Frame&, const Affine& m, Rect local, Rect uv, Color color,
                          GLuint texture) {
    // fx and fy are 0 or 1 and choose the corner. The transform acts on the corners, so rotated
    // nodes come out as rotated quads.
    auto corner = [&](float fx, float fy) {
        engine::graph::Vertex v;
        Vec2 p = m.Apply({local.x + local.width * fx, local.y + local.height * fy});
        v.position = {p.x, p.y, 0};
        // The normal carries the place within the quad, 0..1, which uv cannot tell when it covers
        // part of the texture.
        v.normal = {fx, fy, 0};
        v.uv = {uv.x + uv.width * fx, uv.y + uv.height * fy};
        return v;
    };
    // Two triangles share the diagonal from (0, 0) to (1, 1).
    std::vector<engine::graph::Vertex> q{corner(0, 0), corner(1, 0), corner(1, 1),
                                         corner(0, 0), corner(1, 1), corner(0, 1)};
    shader_->Set("uColor", color);
    glBindTexture(GL_TEXTURE_2D, texture);
    quad_->Draw(q);
}

void UiRenderer::DrawImage(Frame& f, const Node& node, const Placement& p, const Affine& m,
                           Color tint) {
    const engine::ui::Image& img = *node.image;
    Color color = Multiply(img.color, tint);
    if (color.a <= 0) return;
    // Without a sprite the white texture is used, so the same shader path yields the plain colour.
    const GpuTexture& tex = img.sprite.empty() ? textures_.White() : textures_.Get(img.sprite);
    Rect local = p.local;
    if (img.preserveAspect && !img.sprite.empty() && tex.width > 0 && tex.height > 0 &&
        local.width > 0 && local.height > 0) {
        float aspect = static_cast<float>(tex.width) / static_cast<float>(tex.height);
        // Fits the picture inside the rectangle and centres it: a 200 x 100 texture in a 300 x 100
        // box becomes 200 wide, moved by 50.
        if (local.width / local.height > aspect) {
            float w = local.height * aspect;
            local.x += (local.width - w) / 2;
            local.width = w;
        } else {
            float h = local.width / aspect;
            local.y += (local.height - h) / 2;
            local.height = h;
        }
    }
    Rect uv{0, 0, 1, 1};
    float amount = engine::Clamp01(img.fillAmount);
    using FM = engine::ui::FillMethod;
    // Rectangle and uv are cropped by the same share, so the picture is uncovered rather than
    // squeezed. At 0.25 from the right, uv starts at 0.75 and is 0.25 wide. This follows the
    // aspect fit, so the share refers to the fitted picture.
    if (img.fillMethod == FM::Horizontal || img.fillMethod == FM::Vertical) {
        if (amount <= 0) return;
        bool horizontal = img.fillMethod == FM::Horizontal;
        bool fromEnd = img.fillOrigin == 1;  // right, or top
        if (horizontal) {
            float w = local.width * amount;
            if (fromEnd) local.x += local.width - w;
            uv = {fromEnd ? 1 - amount : 0, 0, amount, 1};
            local.width = w;
        } else {
            float h = local.height * amount;
            if (fromEnd) local.y += local.height - h;
            uv = {0, fromEnd ? 1 - amount : 0, 1, amount};
            local.height = h;
        }
    }
    bool radial = img.fillMethod == FM::Radial360;
    if (radial) {
        if (amount <= 0) return;
        // A full circle is drawn as an ordinary quad.
        shader_->Set("uRadial", amount < 1 ? 1 : 0);
        shader_->Set("uFillAmount", amount);
        shader_->Set("uFillStart", RadialStart(img.fillOrigin));
        shader_->Set("uFillDirection", img.fillClockwise ? -1.f : 1.f);
    }
    DrawQuad(f, m, local, uv, color, tex.id);
    // Without this reset the next quads would be cut radially too.
    if (radial) shader_->Set("uRadial", 0);
    ++f.stats.images;
}

void UiRenderer::DrawText(Frame& f, const std::string& value, const engine::ui::Text& style,
                          const Rect& local, const Affine& m, Color tint, float scale) {
    // Written as a negation so that NaN is refused along with zero and negatives, for which the
    // logarithm below has no usable value.
    if (value.empty() || !(scale > 0)) return;
    // Texts are painted at a resolution stepped by quarter octaves, so a node
    // that grows in a tween is painted a few times, not every frame.
    float painted = std::exp2(std::round(std::log2(scale) * 4.f) / 4.f);
    TextRequest req;
    req.text = value;
    req.fontSize = style.fontSize;
    req.scale = painted;
    req.color = style.color;
    req.align = Horizontal(style.alignment);
    // A rectangle without width does not wrap; its text is placed around it.
    req.wrapWidth = local.width >= 1 ? static_cast<int>(std::lround(local.width * painted)) : 0;
    // Get may paint the text and fire onPaint, so the texture can already be there when
    // TextTexture looks for it.
    const TextCache::Entry& e = texts_.Get(req);
    const GpuTexture* tex = TextTexture(e);
    if (!tex) return;
    // Back from texture pixels to the node's units: 283 pixels painted at 1.41 are about 200
    // units, however the scale was rounded.
    float w = static_cast<float>(tex->width) / painted,
          h = static_cast<float>(tex->height) / painted;
    // A text wider than its rectangle gives a negative difference, so a centred one spills equally
    // to both sides.
    float x = req.align == HorizontalAlign::Center  ? local.x + (local.width - w) / 2
              : req.align == HorizontalAlign::Right ? local.x + local.width - w
                                                    : local.x;
    // y grows upwards, so upper anchors sit at the far end of the rectangle.
    float y = IsUpper(style.alignment)   ? local.y + local.height - h
              : IsLower(style.alignment) ? local.y
                                         : local.y + (local.height - h) / 2;
    // The style's colour went into the request, so the quad takes the tint alone.
    DrawQuad(f, m, Rect{x, y, w, h}, Rect{0, 0, 1, 1}, tint, tex->id);
    ++f.stats.texts;
}

void UiRenderer::DrawDefaultControl(Frame& f, const Node& node, const Rect& local, const Affine& m,
                                    Color tint) {
    const GLuint white = textures_.White().id;
    if (node.slider) {
        const engine::ui::Slider& s = *node.slider;
        float v = s.normalizedValue();
        using D = engine::ui::SliderDirection;
        bool vertical = s.direction == D::BottomToTop || s.direction == D::TopToBottom;
        bool reversed = s.direction == D::RightToLeft || s.direction == D::TopToBottom;
        // The track is the middle 30 percent of the rectangle across the sliding direction.
        Rect track = local;
        if (vertical) {
            track.x += local.width * 0.35f;
            track.width = local.width * 0.3f;
        } else {
            track.y += local.height * 0.35f;
            track.height = local.height * 0.3f;
        }
        DrawQuad(f, m, track, {0, 0, 1, 1}, Multiply({0.3f, 0.3f, 0.33f, 1}, tint), white);
        Rect fill = track;
        if (vertical) {
            fill.height = track.height * v;
            // A reversed slider keeps its fill against the far end and grows towards the start.
            if (reversed) fill.y = track.y + track.height - fill.height;
        } else {
            fill.width = track.width * v;
            if (reversed) fill.x = track.x + track.width - fill.width;
        }
        DrawQuad(f, m, fill, {0, 0, 1, 1}, Multiply({0.2f, 0.6f, 1, 1}, tint), white);
        float knob = vertical ? local.width * 0.8f : local.height * 0.8f;
        // The knob is centred on the moving end of the fill. On a 0..100 track at 0.25, that is 25
        // normally and 75 when reversed.
        Rect handle = vertical ? Rect{local.x + (local.width - knob) / 2,
                                      fill.y + (reversed ? 0 : fill.height) - knob / 2, knob, knob}
                               : Rect{fill.x + (reversed ? 0 : fill.width) - knob / 2,
                                      local.y + (local.height - knob) / 2, knob, knob};
        DrawQuad(f, m, handle, {0, 0, 1, 1}, Multiply(Color::White(), tint), white);
        f.stats.images += 3;
    }
    if (node.toggle) {
        // The box is the largest square that fits, placed at the left and centred in height.
        float box = std::min(local.width, local.height);
        Rect outer{local.x, local.y + (local.height - box) / 2, box, box};
        DrawQuad(f, m, outer, {0, 0, 1, 1}, Multiply({0.95f, 0.95f, 0.95f, 1}, tint), white);
        if (node.toggle->isOn) {
            Rect inner{outer.x + box * 0.2f, outer.y + box * 0.2f, box * 0.6f, box * 0.6f};
            DrawQuad(f, m, inner, {0, 0, 1, 1}, Multiply({0.15f, 0.55f, 0.2f, 1}, tint), white);
        }
        f.stats.images += 1;
    }
}

void UiRenderer::DrawNode(Frame& f, const Node& node, const Rect& parentLocal,
                          const Affine& parentToCanvas, float alpha) {
    // Leaving here skips the whole subtree, not just this node.
    if (!node.active || engine::ui::IsZeroScale(node.localScale)) return;
    Placement p = engine::ui::PlaceInParent(node, parentLocal);
    // The parent's transform stands on the left, so the node's own placement is applied first.
    Affine m = parentToCanvas * p.toCanvas;
    // Group alphas multiply on the way down: 0.5 inside 0.5 gives 0.25. Children receive this
    // value but not the node's colour or button tint.
    float a = alpha * (node.group ? engine::Clamp01(node.group->alpha) : 1.f);
    if (a <= 0.001f) return;  // nothing below can show

    Color tint = WithAlpha(node.color, a);
    if (node.button) tint = Multiply(tint, node.button->tint());
    // Framebuffer pixels per unit of this node, which sets the resolution its text is painted at.
    float scale = f.pixelsPerUnit * AffineScale(m);

    // A mask can hide its own graphic and still clip its children below.
    bool maskHidesGraphic = node.mask && node.mask->enabled && !node.mask->showMaskGraphic;
    if (node.image && !maskHidesGraphic) DrawImage(f, node, p, m, tint);
    if (node.inputField) {
        // A copy, because the size and alignment may be filled in without altering the node.
        engine::ui::Text style = node.text ? *node.text : engine::ui::Text{};
        if (!node.text) {
            // Half the field's height, but at least 8: a height of 30 gives 15.
            style.fontSize = std::max(8, static_cast<int>(p.local.height * 0.5f));
            style.alignment = engine::ui::TextAnchor::MiddleLeft;
        }
        std::string shown = engine::ui::InputDisplayText(node);
        Color c = tint;
        if (node.inputField->text.empty()) c.a *= 0.5f;  // the placeholder
        if (node.inputField->focused) shown += "|";
        // Leaves 6 units free at each side. The width stays at least 1, since DrawText takes
        // anything less as no width.
        Rect inner{p.local.x + 6, p.local.y, std::max(1.f, p.local.width - 12), p.local.height};
        DrawText(f, shown, style, inner, m, c, scale);
    } else if (node.text) {
        DrawText(f, node.text->value, *node.text, p.local, m, tint, scale);
    }
    if ((node.slider || node.toggle) && node.childCount() == 0)
        DrawDefaultControl(f, node, p.local, m, tint);

    if (node.scrollRect) {
        // Must be noted before the children are visited, so that the viewport is recognised when
        // the recursion gets there.
        if (const Node* vp = engine::ui::ScrollViewport(node)) f.viewports.push_back(vp);
    }
    bool clips = (node.mask && node.mask->enabled) ||
                 std::find(f.viewports.begin(), f.viewports.end(), &node) != f.viewports.end();
    // Clipping begins after the node's own graphics, which are therefore bound by the outer clips
    // alone.
    if (clips) PushClip(f, engine::ui::MapRect(m, p.local));
    // Children come after their parent and in order, so later siblings cover earlier ones.
    for (const auto& child : node.children()) DrawNode(f, *child, p.local, m, a);
    // Uses the saved answer rather than testing again, which keeps pushes and pops paired.
    if (clips) PopClip(f);
}

}  // namespace render
