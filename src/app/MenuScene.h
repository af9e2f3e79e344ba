#pragma once
// "Menu", the lobby: its layout (assets/layouts/Menu.json) with every lobby
// screen over it, and a small 3D view behind the interface for the toss
// screen's coin. Once the screens exist the dashboard's start-up decides what
// the lobby shows first.

#include <memory>

#include "app/LayoutScene.h"
#include "engine/graph/Scene.h"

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
    engine::graph::Scene view_;
    std::unique_ptr<LobbyScreens> lobby_;
};

}  // namespace app
