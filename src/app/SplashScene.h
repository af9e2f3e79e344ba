#pragma once
// "Splash", the first scene: the logo animation, then "Loading".

#include <memory>

#include "app/LayoutScene.h"
#include "core/Splash.h"

namespace app {

class SplashScene : public LayoutScene {
  public:
    SplashScene() : LayoutScene("Splash") {}
    Splash* splash() { return splash_.get(); }

  protected:
    void CreateScreens() override;
    void DropScreens() override { splash_.reset(); }
    // Without its logo the scene goes straight on to "Loading".
    void ScreensMissing() override;

  private:
    std::unique_ptr<Splash> splash_;
};

}  // namespace app
