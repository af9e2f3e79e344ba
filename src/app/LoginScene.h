#pragma once
// "Login": the login screen's scene. For now it shows its title; the login
// screen itself joins with the login flow.

#include "app/LayoutScene.h"

namespace app {

class LoginScene : public LayoutScene {
  public:
    LoginScene() : LayoutScene("Login") {}
};

}  // namespace app
