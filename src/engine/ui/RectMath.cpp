/*
 * Turns anchors, pivot, size, rotation and scale into rectangles and affine maps. PlaceInParent
 * solves one node against its parent's rectangle, and PlaceInCanvas chains that from the root
 * down, multiplying the maps. Bounding boxes and hit tests then use the resulting pair: a
 * rectangle in the node's own space and its map to the canvas.
 */
#include "engine/ui/RectMath.h"

#include <cmath>
#include <vector>

#include "engine/ui/Node.h"

namespace engine::ui {

// The right operand acts first: Translate({10, 0}) * Scale(2, 2) sends (1, 0) to (12, 0), not (22,
// 0).
Affine Affine::operator*(const Affine& o) const {
    Affine r;
    r.a = a * o.a + c * o.b;
    r.b = b * o.a + d * o.b;
    r.c = a * o.c + c * o.d;
    r.d = b * o.c + d * o.d;
    r.tx = a * o.tx + c * o.ty + tx;
    r.ty = b * o.tx + d * o.ty + ty;
    return r;
}

std::optional<Affine> Affine::Inverse() const {
    float det = a * d - b * c;
    // NaN compares false with the threshold, so it needs the separate finite test.
    if (std::fabs(det) < 1e-12f || !std::isfinite(det)) return std::nullopt;
    Affine r;
    r.a = d / det;
    r.b = -b / det;
    r.c = -c / det;
    r.d = a / det;
    // Uses the inverted a to d, so these must be set first; the offset is undone after the linear
    // part.
    r.tx = -(r.a * tx + r.c * ty);
    r.ty = -(r.b * tx + r.d * ty);
    return r;
}

Affine Affine::Translate(Vec2 t) {
    Affine r;
    r.tx = t.x;
    r.ty = t.y;
    return r;
}

// Positive angles turn counterclockwise with y up: 90 degrees sends (1, 0) to about (0, 1).
Affine Affine::Rotate(float degrees) {
    Affine r;
    if (degrees == 0) return r;
    float rad = degrees * kDeg2Rad;
    float cs = std::cos(rad), sn = std::sin(rad);
    r.a = cs;
    r.b = sn;
    r.c = -sn;
    r.d = cs;
    return r;
}

Affine Affine::Scale(float sx, float sy) {
    Affine r;
    r.a = sx;
    r.d = sy;
    return r;
}

// sizeDelta is added to the anchor region's size. With a parent 200 wide from x = 0, anchors 0 and
// 1, sizeDelta.x -20, pivot 0.5 and no offset, the width is 180, the pivot lands at 100 and the
// node spans 10 to 190.
Placement PlaceInParent(const Node& node, const Rect& parent) {
    Vec2 regionMin = {parent.x + node.anchorMin.x * parent.width,
                      parent.y + node.anchorMin.y * parent.height};
    Vec2 regionMax = {parent.x + node.anchorMax.x * parent.width,
                      parent.y + node.anchorMax.y * parent.height};
    Vec2 region = regionMax - regionMin;
    float w = region.x + node.sizeDelta.x;
    float h = region.y + node.sizeDelta.y;
    Vec2 pivotAt = {regionMin.x + region.x * node.pivot.x + node.anchoredPosition.x,
                    regionMin.y + region.y * node.pivot.y + node.anchoredPosition.y};
    Placement p;
    // The pivot is the origin here, so scale and rotation leave it in place. Scale stays out of
    // the size and lives in the map alone.
    p.local = {-node.pivot.x * w, -node.pivot.y * h, w, h};
    p.toCanvas = Affine::Translate(pivotAt) * Affine::Rotate(node.rotation) *
                 Affine::Scale(node.localScale.x, node.localScale.y);
    return p;
}

Placement PlaceInCanvas(const Node& node, Vec2 canvasSize) {
    std::vector<const Node*> chain;
    for (const Node* n = &node; n != nullptr; n = n->parent()) chain.push_back(n);
    Rect parentRect = {0, 0, canvasSize.x, canvasSize.y};
    Affine map;
    Placement p;
    // Root first, because each node's anchors need the parent's finished rectangle.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        p = PlaceInParent(**it, parentRect);
        map = map * p.toCanvas;
        parentRect = p.local;
    }
    // Until here p maps only into the direct parent's space.
    p.toCanvas = map;
    return p;
}

// All four corners are needed once there is rotation: (0, 0, 2, 1) turned by 90 degrees becomes
// about (-1, 0, 1, 2).
Rect MapRect(const Affine& map, const Rect& local) {
    Vec2 corners[4] = {{local.x, local.y},
                       {local.x + local.width, local.y},
                       {local.x, local.y + local.height},
                       {local.x + local.width, local.y + local.height}};
    Vec2 lo = map.Apply(corners[0]), hi = lo;
    for (const Vec2& c : corners) {
        Vec2 q = map.Apply(c);
        lo = {std::min(lo.x, q.x), std::min(lo.y, q.y)};
        hi = {std::max(hi.x, q.x), std::max(hi.y, q.y)};
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

Rect WorldRect(const Node& node, Vec2 canvasSize) {
    Placement p = PlaceInCanvas(node, canvasSize);
    return MapRect(p.toCanvas, p.local);
}

// Tests in the node's own space, so a rotated node is hit on its real shape and not on its
// WorldRect box. A node scaled to zero has no inverse and contains nothing.
bool Contains(const Placement& placement, Vec2 canvasPoint) {
    auto inverse = placement.toCanvas.Inverse();
    if (!inverse) return false;
    Vec2 q = inverse->Apply(canvasPoint);
    // Negative sizes (sizeDelta shrinking below the anchor region) contain nothing.
    const Rect& r = placement.local;
    return r.width >= 0 && r.height >= 0 && r.Contains(q);
}

}  // namespace engine::ui
