/*
 * Reads and sets a scroll position by comparing two canvas-space rectangles, the viewport's and
 * the content's. Each read or move goes through Measure first, so nothing is cached between calls
 * and the content node's anchoredPosition is the only scroll state. The setters and ScrollBy work
 * out where the content's lower-left corner should be and hand the difference to MoveContent.
 */
#include "engine/ui/ScrollView.h"

#include "engine/ui/LayoutGroups.h"
#include "engine/ui/Node.h"
#include "engine/ui/RectMath.h"

namespace engine::ui {
namespace {

struct Extents {
    Rect view, content;
    // Zero or negative on an axis where the content fits, so callers test the sign before they
    // divide by it or move.
    Vec2 hidden;  // how much of the content lies outside the viewport, per axis
};

// Rows added since the last frame are laid out first, so that the content
// has its final size.
Extents Measure(const Node& viewport, Node& content, Vec2 canvasSize) {
    ApplyLayouts(content, canvasSize);
    Extents e;
    e.view = WorldRect(viewport, canvasSize);
    e.content = WorldRect(content, canvasSize);
    e.hidden = {e.content.width - e.view.width, e.content.height - e.view.height};
    return e;
}

// Moves the content by a canvas-space delta, converted into the units of the
// content's parent.
void MoveContent(Node& content, Vec2 delta, Vec2 canvasSize) {
    if (content.parent() == nullptr) return;
    // Only a, b, c and d of the inverse are applied, because a delta is a direction and the
    // parent's translation must not shift it. Under a parent scaled by 2, a canvas delta of 10
    // becomes 5 units. A map without an inverse leaves the content where it is.
    auto inverse = PlaceInCanvas(*content.parent(), canvasSize).toCanvas.Inverse();
    if (!inverse) return;
    content.anchoredPosition.x += inverse->a * delta.x + inverse->c * delta.y;
    content.anchoredPosition.y += inverse->b * delta.x + inverse->d * delta.y;
}

}  // namespace

Node* ScrollContent(const Node& scroll) {
    if (!scroll.scrollRect) return nullptr;
    return scroll.FindPath(scroll.scrollRect->contentPath);
}

Node* ScrollViewport(const Node& scroll) {
    if (!scroll.scrollRect || scroll.scrollRect->viewportPath.empty()) {
        return const_cast<Node*>(&scroll);
    }
    // A path that finds nothing also falls back to the scroll node, so the result is never null
    // and callers dereference it unchecked.
    Node* v = scroll.FindPath(scroll.scrollRect->viewportPath);
    return v ? v : const_cast<Node*>(&scroll);
}

Vec2 NormalizedPosition(const Node& scroll, Vec2 canvasSize) {
    Node* content = ScrollContent(scroll);
    if (content == nullptr) return {0, 0};
    Extents e = Measure(*ScrollViewport(scroll), *content, canvasSize);
    Vec2 n;
    // With view.x 100, content.x -50 and 300 hidden this gives 150 / 300 = 0.5. The result is not
    // clamped: content placed past its edges reads below 0 or above 1.
    n.x = e.hidden.x > 0 ? (e.view.x - e.content.x) / e.hidden.x : 0;
    n.y = e.hidden.y > 0 ? (e.view.y - e.content.y) / e.hidden.y : 0;
    return n;
}

void SetNormalizedPosition(Node& scroll, Vec2 position, Vec2 canvasSize) {
    SetHorizontalNormalizedPosition(scroll, position.x, canvasSize);
    SetVerticalNormalizedPosition(scroll, position.y, canvasSize);
}

void SetVerticalNormalizedPosition(Node& scroll, float y, Vec2 canvasSize) {
    Node* content = ScrollContent(scroll);
    if (content == nullptr) return;
    Extents e = Measure(*ScrollViewport(scroll), *content, canvasSize);
    if (e.hidden.y <= 0) return;
    float want = e.view.y - Clamp01(y) * e.hidden.y;
    MoveContent(*content, {0, want - e.content.y}, canvasSize);
}

void SetHorizontalNormalizedPosition(Node& scroll, float x, Vec2 canvasSize) {
    Node* content = ScrollContent(scroll);
    if (content == nullptr) return;
    Extents e = Measure(*ScrollViewport(scroll), *content, canvasSize);
    if (e.hidden.x <= 0) return;
    float want = e.view.x - Clamp01(x) * e.hidden.x;
    MoveContent(*content, {want - e.content.x, 0}, canvasSize);
}

Vec2 ScrollBy(Node& scroll, Vec2 canvasDelta, Vec2 canvasSize) {
    Node* content = ScrollContent(scroll);
    if (content == nullptr || !scroll.scrollRect) return {0, 0};
    Extents e = Measure(*ScrollViewport(scroll), *content, canvasSize);
    Vec2 move;
    if (scroll.scrollRect->horizontal && e.hidden.x > 0) {
        // The lower limit is where the right edges meet, the upper where the left edges meet. With
        // view.x 0, 300 hidden and content.x -250, a delta of -100 stops at -300 and move.x is
        // -50.
        float x = Clamp(e.content.x + canvasDelta.x, e.view.x - e.hidden.x, e.view.x);
        move.x = x - e.content.x;
    }
    if (scroll.scrollRect->vertical && e.hidden.y > 0) {
        float y = Clamp(e.content.y + canvasDelta.y, e.view.y - e.hidden.y, e.view.y);
        move.y = y - e.content.y;
    }
    MoveContent(*content, move, canvasSize);
    return move;
}

}  // namespace engine::ui
