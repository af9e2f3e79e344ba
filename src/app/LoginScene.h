#pragma once
// "Login": the login screen's scene, with the maintenance screen over it. The
// maintenance screen hides the login screen while the server is in
// maintenance and gives it back when it ends.

#include <memory>

#include "app/LayoutScene.h"

class LoginScreen;
class Maintenance;

namespace app {

class LoginScene : public LayoutScene {
  public:
    LoginScene();
    ~LoginScene() override;

  protected:
    void CreateScreens() override;
    void DropScreens() override;
    void ScreensMissing() override;

  private:
    std::unique_ptr<LoginScreen> login_;
    std::unique_ptr<Maintenance> maintenance_;
};

}  // namespace app
