/*
 * Lists each canvas in a shared registry for as long as it lives, and joins its layout, its scaler
 * and the current window size to answer questions about position. The window size is read anew on
 * each call, so a resize needs no notice to the canvas. Searches across canvases go through All,
 * which orders the registry by sortOrder.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>

#include "engine/Input.h"
#include "engine/ui/Controls.h"
#include "engine/ui/HitTest.h"
#include "engine/ui/LayoutGroups.h"
#include "engine/ui/RectMath.h"

namespace engine::ui {
namespace {

std::vector<Canvas*>& registry() {
    static std::vector<Canvas*> all;
    return all;
}

void RefreshCaptions(Node& node) {
    if (node.dropdown) RefreshDropdownCaption(node);
    for (const auto& c : node.children()) RefreshCaptions(*c);
}

}  // namespace

Canvas::Canvas() : Canvas(Layout{}) {}

// The scaler is copied out of the layout before the layout is moved. This holds because members
// are initialised in declaration order, and scaler is declared before layout_.
Canvas::Canvas(Layout layout, int order)
    : scaler(layout.scaler()), sortOrder(order), layout_(std::move(layout)) {
    registry().push_back(this);
}

// Without this the registry would keep a dangling pointer.
Canvas::~Canvas() {
    std::erase(registry(), this);
}

Vec2 Canvas::windowSize() {
    return {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
}

Vec2 Canvas::size() const {
    return scaler.CanvasSize(windowSize());
}

Vec2 Canvas::ScreenToCanvas(Vec2 screen) const {
    return scaler.ScreenToCanvas(screen, windowSize());
}

Vec2 Canvas::CanvasToScreen(Vec2 canvas) const {
    return scaler.CanvasToScreen(canvas, windowSize());
}

Rect Canvas::WorldRect(const Node& node) const {
    return ui::WorldRect(node, size());
}

Vec2 Canvas::ScreenCenter(const Node& node) const {
    return CanvasToScreen(WorldRect(node).center());
}

Node* Canvas::Raycast(Vec2 canvasPoint) {
    return ui::Raycast(root(), size(), canvasPoint);
}

void Canvas::Update() {
    ApplyLayouts(root(), size());
    RefreshCaptions(root());
}

std::vector<Canvas*> Canvas::All() {
    // Reversing first puts newer canvases ahead, and the stable sort keeps that order among ties:
    // A(0), B(5), C(0) in creation order come out as B, C, A.
    std::vector<Canvas*> all(registry().rbegin(), registry().rend());
    std::stable_sort(all.begin(), all.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortOrder > b->sortOrder; });
    return all;
}

Node* Canvas::FindInAll(std::string_view pathOrName) {
    std::vector<Canvas*> all = All();
    // The path is tried in all canvases before the plain name, so a path match in a lower canvas
    // beats a name match in a higher one.
    for (Canvas* c : all) {
        if (Node* n = c->layout().FindPath(pathOrName)) return n;
    }
    if (pathOrName.find('/') != std::string_view::npos) return nullptr;
    for (Canvas* c : all) {
        if (Node* n = c->layout().Find(pathOrName)) return n;
    }
    return nullptr;
}

}  // namespace engine::ui
