#include "app/LoginScene.h"

#include "engine/Log.h"
#include "engine/ui/Layout.h"
#include "net/Maintenance.h"

namespace app {

LoginScene::LoginScene() : LayoutScene("Login") {}

LoginScene::~LoginScene() = default;

void LoginScene::CreateScreens() {
    engine::ui::Layout& layout = canvas().layout();
    engine::ui::Node* login = &layout.Require("Login");
    Maintenance::LoginScreenLinks links;
    links.CloseScreen = [login] { login->localScale = engine::Vec3::zero(); };
    links.OpenLoginScreen = [login] { login->localScale = engine::Vec3::one(); };
    maintenance_ = std::make_unique<Maintenance>(layout.Require("Maintenance"), std::move(links));
}

void LoginScene::DropScreens() {
    maintenance_.reset();
}

void LoginScene::ScreensMissing() {
    engine::log::Error("Login: the maintenance screen is missing; only the layout is shown");
}

}  // namespace app
