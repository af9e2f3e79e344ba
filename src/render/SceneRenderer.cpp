/*
 * Walks the scene graph for every camera, sorts what it finds into opaque meshes, transparent
 * meshes, lines and texts, and draws these lists in a fixed order. Render sets the view size, then
 * runs DrawCamera for each camera. One shader program serves all passes, so each pass sets its own
 * model matrix, colour and texture. Shadows, lines and texts are built as quads on the CPU for
 * each camera.
 */
#include "render/SceneRenderer.h"

#include <algorithm>
#include <vector>

#include "engine/Log.h"
#include "render/Shaders.h"

namespace render {

using engine::Color;
using engine::Vec2;
using engine::Vec3;
using namespace engine::graph;

namespace {
// One submesh to draw. The mesh and material are borrowed pointers, good only while the scene
// stays unchanged, so items live no longer than one DrawCamera call.
struct DrawItem {
    Matrix4 world;
    const MeshPtr* mesh;
    SubMesh range;
    const Material* material;
    float distance;
};

// Inverse-transpose of the upper 3x3, column-major, for normals under any scale.
std::array<float, 9> NormalMatrix(const Matrix4& world) {
    // Reading the inverse at (c, r) while writing column c, row r does the transposing. A scale of
    // 2 along x becomes 0.5, which keeps normals perpendicular to stretched surfaces.
    Matrix4 inv = world.Inverse();
    std::array<float, 9> out{};
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) out[static_cast<std::size_t>(c * 3 + r)] = inv.at(c, r);
    return out;
}

const Material kDefaultMaterial{};

// Adds the quad as two triangles, abc and acd, so the corners must follow the edge round. It
// always adds six vertices, which the shadow pass counts on. By default b gets the texture corner
// (1, 0) and d gets (0, 1).
void PushQuad(std::vector<Vertex>& out, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 n, Vec2 uvA = {0, 0},
              Vec2 uvC = {1, 1}) {
    Vertex va{a, n, uvA}, vb{b, n, {uvC.x, uvA.y}}, vc{c, n, uvC}, vd{d, n, {uvA.x, uvC.y}};
    out.insert(out.end(), {va, vb, vc, va, vc, vd});
}
}  // namespace

std::unique_ptr<SceneRenderer> SceneRenderer::Create(TextureCache& textures) {
    std::unique_ptr<SceneRenderer> r(new SceneRenderer(textures));
    r->shader_ = ShaderProgram::Build("mesh", shaders::kMeshVertex, shaders::kMeshFragment);
    if (!r->shader_) return nullptr;
    r->dynamic_ = std::make_unique<DynamicMesh>();
    return r;
}

RenderStats SceneRenderer::Render(Scene& scene, int width, int height) {
    RenderStats stats;
    if (width <= 0 || height <= 0) return stats;
    scene.SetViewSize(width, height);
    glViewport(0, 0, width, height);
    std::vector<Camera*> cams = scene.cameras();
    // With no camera nothing else would clear the target, and old pixels would stay.
    if (cams.empty()) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    for (Camera* cam : cams) {
        DrawCamera(scene, *cam, stats);
        ++stats.cameras;
    }
    meshes_.Collect();
    return stats;
}

void SceneRenderer::DrawCamera(Scene& scene, const Camera& cam, RenderStats& stats) {
    switch (cam.clearFlags) {
        case ClearFlags::Color: {
            Color c = cam.backgroundColor;
            glClearColor(c.r, c.g, c.b, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        }
        // Keeps the colours drawn by earlier cameras but forgets their depths, so this camera's
        // picture lands on top.
        case ClearFlags::Depth:
            glClear(GL_DEPTH_BUFFER_BIT);
            break;
        case ClearFlags::Nothing:
            break;
    }

    const Vec3 eye = cam.position();
    std::vector<DrawItem> opaque, transparent;
    struct Extra {
        const Node* node;
        Matrix4 world;
    };
    std::vector<Extra> lines, texts;
    VisitActive(scene.root(), Matrix4::Identity(), [&](const Node& n, const Matrix4& world) {
        if (!cam.Sees(n)) return;
        // Lines and texts are gathered before the mesh test, so a node without a mesh, or with its
        // renderer off, still shows them.
        if (n.line() && n.line()->drawnCount() >= 2) lines.push_back({&n, world});
        if (n.text() && !n.text()->text.empty()) texts.push_back({&n, world});
        if (!n.mesh() || !n.rendererEnabled()) return;
        // Measured to the centre of the bounds, so all submeshes of a mesh share one distance; the
        // stable sort then keeps them in submesh order.
        float dist = (world.TransformPoint(n.mesh()->bounds.center) - eye).magnitude();
        for (std::size_t i = 0; i < n.mesh()->subMeshCount(); ++i) {
            const Material* m = n.materialFor(i);
            if (!m) m = &kDefaultMaterial;
            DrawItem item{world, &n.mesh(), n.mesh()->subMesh(i), m, dist};
            (m->isTransparent() ? transparent : opaque).push_back(item);
        }
    });
    // Far to near, because blending needs whatever lies behind to be in the picture already.
    std::stable_sort(transparent.begin(), transparent.end(),
                     [](const DrawItem& a, const DrawItem& b) { return a.distance > b.distance; });

    ShaderProgram& sh = *shader_;
    sh.Use();
    sh.Set("uViewProjection", cam.viewProjectionMatrix());
    sh.Set("uLightDirection", scene.light.direction.normalized());
    Color lc = scene.light.color;
    float li = scene.light.intensity;
    sh.Set("uLightColor", Vec3{lc.r * li, lc.g * li, lc.b * li});
    sh.Set("uAmbient", Vec3{scene.ambient.r, scene.ambient.g, scene.ambient.b});
    sh.Set("uCameraPosition", eye);
    sh.Set("uTexture", 0);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Both sides are drawn, so quads and ribbons show whichever way their corners wind.
    glDisable(GL_CULL_FACE);

    auto drawItem = [&](const DrawItem& it) {
        sh.Set("uModel", it.world);
        auto nm = NormalMatrix(it.world);
        sh.SetMat3("uNormalMatrix", nm.data());
        sh.Set("uUvScale", it.material->textureScale);
        sh.Set("uColor", it.material->color);
        sh.Set("uUnlit", it.material->unlit ? 1 : 0);
        glBindTexture(GL_TEXTURE_2D, textures_.Get(it.material->texture).id);
        meshes_.Get(*it.mesh).Draw(it.range);
        ++stats.drawCalls;
    };

    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    for (const DrawItem& it : opaque) drawItem(it);

    // Everything after the opaque pass blends and leaves the depth buffer alone.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);

    // Shadows: flat discs on their receivers, pulled towards the camera a little.
    std::vector<ShadowSpot> spots = ComputeShadowSpots(scene.root(), shadowStyle_);
    if (!spots.empty()) {
        std::vector<Vertex> quads;
        for (const ShadowSpot& s : spots) {
            Vec3 c = s.center;
            float r = s.radius;
            PushQuad(quads, {c.x - r, c.y, c.z - r}, {c.x + r, c.y, c.z - r},
                     {c.x + r, c.y, c.z + r}, {c.x - r, c.y, c.z + r}, {0, 1, 0});
        }
        // Without the offset a disc and the surface it lies on would have nearly equal depths and
        // flicker.
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(-2.f, -2.f);
        sh.Set("uModel", Matrix4::Identity());
        sh.Set("uUvScale", Vec2{1, 1});
        sh.Set("uUnlit", 1);
        glBindTexture(GL_TEXTURE_2D, textures_.Get("shadow").id);
        // Each spot has its own darkness: one small draw per spot.
        for (std::size_t i = 0; i < spots.size(); ++i) {
            sh.Set("uColor", Color{1, 1, 1, spots[i].alpha});
            // Spot i owns vertices 6i to 6i + 5: spot 2 takes 12 to 17.
            std::vector<Vertex> one(quads.begin() + static_cast<std::ptrdiff_t>(i * 6),
                                    quads.begin() + static_cast<std::ptrdiff_t>(i * 6 + 6));
            dynamic_->Draw(one);
            ++stats.drawCalls;
        }
        glDisable(GL_POLYGON_OFFSET_FILL);
        stats.shadows += static_cast<int>(spots.size());
    }

    for (const DrawItem& it : transparent) drawItem(it);

    // Lines: a ribbon through the points, turned to face the camera.
    for (const Extra& e : lines) {
        const LineStrip& l = *e.node->line();
        int count = l.drawnCount();
        std::vector<Vec3> pts;
        for (int i = 0; i < count; ++i) {
            Vec3 p = l.points[static_cast<std::size_t>(i)];
            pts.push_back(l.useWorldSpace ? p : e.world.TransformPoint(p));
        }
        if (l.loop) pts.push_back(pts.front());
        std::vector<Vertex> ribbon;
        // A width of 0 is raised to 0.001, giving a half width of 0.0005.
        float hw = std::max(l.width, 0.001f) * 0.5f;
        for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
            Vec3 a = pts[i], b = pts[i + 1];
            // Perpendicular to both the segment and the direction from a to the eye, so the ribbon
            // turns its full width to the camera.
            Vec3 side = engine::Cross(b - a, eye - a).normalized() * hw;
            // A segment of zero length, or one pointing straight at the eye, has no such direction
            // and is left out. Any other side is at least 0.0005 long, 2.5e-7 when squared, far
            // above this limit.
            if (side.sqrMagnitude() < 1e-12f) continue;
            PushQuad(ribbon, a - side, b - side, b + side, a + side, (eye - a).normalized());
        }
        sh.Set("uModel", Matrix4::Identity());
        sh.Set("uUvScale", Vec2{1, 1});
        sh.Set("uUnlit", 1);
        sh.Set("uColor", l.color);
        glBindTexture(GL_TEXTURE_2D, textures_.White().id);
        dynamic_->Draw(ribbon);
        ++stats.drawCalls;
    }

    // 3D texts: a textured quad in the node's x-y plane.
    if (textMaker_) {
        for (const Extra& e : texts) {
            const Text3D& t = *e.node->text();
            const GpuTexture* tex = textMaker_(t);
            // The maker may have no image to give; the height check also protects the division
            // below.
            if (!tex || tex->height <= 0) continue;
            // An image of 256 x 128 pixels with a characterSize of 0.5 becomes 0.5 * 128 / 64 = 1
            // unit high and 2 wide. Its left edge is then at 0 for Left, -2 for Right and -1
            // otherwise.
            float h = t.characterSize * static_cast<float>(tex->height) / kTextPixelsPerLine;
            float w = h * static_cast<float>(tex->width) / static_cast<float>(tex->height);
            float left = t.anchor == TextAnchor::Left    ? 0
                         : t.anchor == TextAnchor::Right ? -w
                                                         : -w / 2;
            std::vector<Vertex> quad;
            PushQuad(quad, {left, -h / 2, 0}, {left + w, -h / 2, 0}, {left + w, h / 2, 0},
                     {left, h / 2, 0}, {0, 0, -1});
            sh.Set("uModel", e.world);
            sh.Set("uUvScale", Vec2{1, 1});
            sh.Set("uUnlit", 1);
            sh.Set("uColor", Color::White());  // the text image carries its colours
            glBindTexture(GL_TEXTURE_2D, tex->id);
            dynamic_->Draw(quad);
            ++stats.drawCalls;
        }
    }

    // glClear obeys the depth mask: if it stayed off, the next camera's clear would leave the old
    // depths in place.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

}  // namespace render
