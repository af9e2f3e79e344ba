#include "app/MenuScene.h"

#include "engine/Log.h"
#include "engine/graph/Camera.h"
#include "lobby/LobbyScreens.h"

namespace app {

namespace {
// The lobby's background colour; the coin sits in the middle of the view.
constexpr engine::Color kLobbyBackground{0.043f, 0.118f, 0.227f, 1};
}  // namespace

MenuScene::MenuScene() : LayoutScene("Menu") {
    auto& camera = view_.root().Create<engine::graph::Camera>("MainCamera");
    camera.setTag("MainCamera");
    camera.setLocalPosition({0, 0.6f, -8});
    camera.fieldOfView = 40;
    camera.backgroundColor = kLobbyBackground;
}

MenuScene::~MenuScene() = default;

void MenuScene::CreateScreens() {
    lobby_ = std::make_unique<LobbyScreens>(canvas(), view_.root());
    lobby_->Start();
}

void MenuScene::DropScreens() {
    lobby_.reset();
}

void MenuScene::ScreensMissing() {
    engine::log::Error("Menu: the lobby has no screens; only its layout is shown");
}

}  // namespace app
