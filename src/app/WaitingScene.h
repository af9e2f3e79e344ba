#pragma once
// "Wait": the scene between two scenes; its screen loads GS::NextScene.
//
// When the next scene is "Wait" itself (back from the background during an
// online match) the server's answer to the new sign-in picks the scene. An
// answer that never comes (no connection, no rejoin state) must not keep the
// player here: after kServerAnswerSeconds of real time still waiting, the
// lobby opens.

#include <memory>

#include "app/LayoutScene.h"
#include "core/WaitScene.h"

namespace app {

class WaitingScene : public LayoutScene {
  public:
    static constexpr float kServerAnswerSeconds = 15;

    WaitingScene() : LayoutScene("Wait") {}
    ~WaitingScene() override;
    WaitScene* waitScene() { return wait_.get(); }

    void Build() override;

  protected:
    void CreateScreens() override;
    void DropScreens() override { wait_.reset(); }
    // Without its animation the scene still moves on after the same delay.
    void ScreensMissing() override;

  private:
    // The lobby, when the server has still not chosen the next scene.
    static void GiveUpWaiting();

    std::unique_ptr<WaitScene> wait_;
};

}  // namespace app
