#pragma once
// "Menu", the lobby. For now it shows its title and the dashboard's quick-play
// buttons ("ONE", "THREE", "FIVE", "HELP"), which call the handler
// "MainDashboard.OnButtonClick" with their names; the dashboard screen that
// answers them joins with the lobby.

#include "app/LayoutScene.h"

namespace app {

class MenuScene : public LayoutScene {
  public:
    MenuScene() : LayoutScene("Menu") {}
};

}  // namespace app
