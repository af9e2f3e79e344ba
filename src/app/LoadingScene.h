#pragma once
// "Loading": slogans and the progress bar for 5 s, then "Wait" (and so the
// lobby). The configuration request and the socket start on the persistent
// objects, not here; this scene never waits for them.

#include <memory>

#include "app/LayoutScene.h"
#include "core/AssetLoader.h"

namespace app {

class LoadingScene : public LayoutScene {
  public:
    LoadingScene() : LayoutScene("Loading") {}
    ~LoadingScene() override;
    AssetLoader* assetLoader() { return loader_.get(); }

  protected:
    void CreateScreens() override;
    void DropScreens() override { loader_.reset(); }
    // Without its display the scene still opens "Wait" 5 s after it opened.
    void ScreensMissing() override;

  private:
    std::unique_ptr<AssetLoader> loader_;
};

}  // namespace app
