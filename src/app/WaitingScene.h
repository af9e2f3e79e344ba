#pragma once
// "Wait": the scene between two scenes; its screen loads GS::NextScene.

#include <memory>

#include "app/LayoutScene.h"
#include "core/WaitScene.h"

namespace app {

class WaitingScene : public LayoutScene {
  public:
    WaitingScene() : LayoutScene("Wait") {}
    ~WaitingScene() override;
    WaitScene* waitScene() { return wait_.get(); }

  protected:
    void CreateScreens() override;
    void DropScreens() override { wait_.reset(); }
    // Without its animation the scene still moves on after the same delay.
    void ScreensMissing() override;

  private:
    std::unique_ptr<WaitScene> wait_;
};

}  // namespace app
