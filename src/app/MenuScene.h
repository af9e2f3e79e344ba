#pragma once
// "Menu", the lobby: its layout (assets/layouts/Menu.json) with every lobby
// screen over it, the notice that the account was signed in elsewhere, and a
// small 3D view behind the interface for the toss screen's coin. Once the screens exist the
// dashboard's start-up decides what the lobby shows first.

#include <memory>

#include "app/LayoutScene.h"
#include "engine/graph/Scene.h"

class AnotherFBLoginAlert;
class LobbyScreens;

namespace app {

class MenuScene : public LayoutScene {
  public:
    MenuScene();
    ~MenuScene() override;

    engine::graph::Scene* view() override { return &view_; }
    LobbyScreens* lobby() { return lobby_.get(); }

  protected:
    void CreateScreens() override;
    void DropScreens() override;
    void ScreensMissing() override;

  private:
    // The login's part of the lobby: the another-device notice and the
    // lobby's steps of the login answer.
    void ConnectLogin();

    engine::graph::Scene view_;
    std::unique_ptr<LobbyScreens> lobby_;
    std::unique_ptr<AnotherFBLoginAlert> anotherLogin_;
};

}  // namespace app
