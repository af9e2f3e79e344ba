#include "app/LoginScene.h"

#include "app/LoginScreen.h"
#include "engine/Log.h"
#include "engine/ui/Layout.h"
#include "net/Maintenance.h"

namespace app {

LoginScene::LoginScene() : LayoutScene("Login") {}

LoginScene::~LoginScene() {
    DropScreens();
}

void LoginScene::CreateScreens() {
    engine::ui::Layout& layout = canvas().layout();
    login_ = std::make_unique<LoginScreen>(layout.Require("Login"));
    LoginScreen* login = login_.get();
    Maintenance::LoginScreenLinks links;
    links.CloseScreen = [login] { login->CloseScreen(); };
    links.OpenLoginScreen = [login] { login->OpenLoginScreen(); };
    // Made after the login screen: while the server is in maintenance it
    // closes the login screen at once.
    maintenance_ = std::make_unique<Maintenance>(layout.Require("Maintenance"), std::move(links));
    login_->Start();
}

void LoginScene::DropScreens() {
    maintenance_.reset();
    login_.reset();
}

void LoginScene::ScreensMissing() {
    engine::log::Error("Login: the login screens are missing; only the layout is shown");
}

}  // namespace app
