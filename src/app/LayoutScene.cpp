/*
 * Loads the scene's layout into a canvas and lets the subclass make its screens, falling back to
 * its hooks when a node is missing.
 */
#include "app/LayoutScene.h"

#include "engine/Log.h"
#include "engine/ui/Layout.h"

namespace app {

void LayoutScene::Build() {
    canvas_ = std::make_unique<engine::ui::Canvas>(engine::ui::Layout::LoadScene(layout_));
    try {
        CreateScreens();
        screensBuilt_ = true;
    } catch (const engine::ui::LayoutError& error) {
        engine::log::Error("scene \"" + name() + "\": screens not built (" + error.what() + ")");
        DropScreens();
        ScreensMissing();
    }
}

}  // namespace app
