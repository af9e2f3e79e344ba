#pragma once
// A scene whose UI comes from its layout file (assets/layouts/<layout>.json):
// Build makes the canvas, then CreateScreens makes the scene's screens over
// it. A screen whose layout lacks a node is reported (the LayoutError's line
// has been logged already) and the scene's ScreensMissing hook chooses a safe
// way on, so a broken file never leaves the player stuck.

#include <memory>
#include <string>

#include "engine/Scene.h"
#include "engine/ui/Canvas.h"

namespace app {

class LayoutScene : public engine::Scene {
  public:
    explicit LayoutScene(std::string layout) : layout_(std::move(layout)) {}

    void Build() override;

    engine::ui::Canvas& canvas() { return *canvas_; }
    bool screensBuilt() const { return screensBuilt_; }

  protected:
    // Makes the screens; a missing node throws engine::ui::LayoutError.
    virtual void CreateScreens() {}
    // After a LayoutError from CreateScreens (the screens made so far are gone).
    virtual void ScreensMissing() {}
    // Destroys the screens (before ScreensMissing runs).
    virtual void DropScreens() {}

  private:
    std::string layout_;
    std::unique_ptr<engine::ui::Canvas> canvas_;
    bool screensBuilt_ = false;
};

}  // namespace app
