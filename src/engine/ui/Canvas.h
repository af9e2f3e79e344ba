#pragma once
// A UI tree on screen: a layout (nodes and templates), the scaling from its
// reference space to the window, and a draw order among canvases (higher
// sortOrder on top: a persistent overlay above the scene's canvas).
//
// Every live canvas is listed in Canvas::All(), topmost first; the event
// system, the renderer and the automation dump walk that list.

#include <string_view>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Layout.h"

namespace engine::ui {

class Canvas : public Object {
  public:
    Canvas();
    explicit Canvas(Layout layout, int sortOrder = 0);
    ~Canvas() override;

    Layout& layout() { return layout_; }
    const Layout& layout() const { return layout_; }
    Node& root() { return layout_.root(); }
    const Node& root() const { return layout_.root(); }

    CanvasScaler scaler;  // starts as the layout file asks
    int sortOrder = 0;

    // The window (engine::Screen) and this canvas's size in reference units.
    static Vec2 windowSize();
    Vec2 size() const;
    Vec2 ScreenToCanvas(Vec2 screen) const;
    Vec2 CanvasToScreen(Vec2 canvas) const;

    // The node's rectangle in canvas space, and its centre in window pixels.
    Rect WorldRect(const Node& node) const;
    Vec2 ScreenCenter(const Node& node) const;
    // The topmost raycast target at a canvas point (HitTest.h).
    Node* Raycast(Vec2 canvasPoint);

    // Lays out groups and shows each drop-down's choice in its caption.
    // Called once a frame before input is handled, and by code that needs
    // rows in place at once.
    void Update();

    // Every live canvas, topmost first (ties: the newer first).
    static std::vector<Canvas*> All();
    // A node of any live canvas, topmost canvas first: by path from a root
    // ("Canvas/Dashboard/ONE") or below it, else the first node of that name.
    static Node* FindInAll(std::string_view pathOrName);

  private:
    Layout layout_;
};

}  // namespace engine::ui
