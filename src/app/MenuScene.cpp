/*
 * Sets up the lobby's camera and builds its screens, then links them to code outside the scene
 * through static hooks. CreateScreens makes the screens, has ConnectLogin fill the hooks, and only
 * then starts the lobby. Some hooks hold plain pointers to the notice and to a layout node, so
 * DropScreens empties them before it destroys the objects.
 */
#include "app/MenuScene.h"

#include "core/GS.h"
#include "engine/Log.h"
#include "engine/graph/Camera.h"
#include "engine/ui/Layout.h"
#include "lifecycle/TossCoin.h"
#include "lobby/LobbyScreens.h"
#include "lobby/MainDashboard.h"
#include "lobby/UIHeader.h"
#include "net/SocketEventReceiver.h"
#include "net/SocketHandler.h"
#include "net/UserDataResponse.h"
#include "ui/AnotherFBLoginAlert.h"

namespace app {

namespace {
// The lobby's background colour; the coin sits in the middle of the view.
constexpr engine::Color kLobbyBackground{0.043f, 0.118f, 0.227f, 1};
}  // namespace

MenuScene::MenuScene() : LayoutScene("Menu") {
    auto& camera = view_.root().Create<engine::graph::Camera>("MainCamera");
    camera.setTag("MainCamera");
    camera.setLocalPosition(TossCoin::kCameraPosition);
    camera.fieldOfView = TossCoin::kCameraFieldOfView;
    camera.backgroundColor = kLobbyBackground;
}

MenuScene::~MenuScene() {
    // Inside a destructor this call resolves to this class's version, so the static hooks are
    // emptied even if the screens were not dropped earlier.
    DropScreens();
}

void MenuScene::CreateScreens() {
    lobby_ = std::make_unique<LobbyScreens>(canvas(), view_.root());
    // Comes before Start, so the lobby's start-up already finds the hooks set.
    ConnectLogin();
    lobby_->Start();
}

void MenuScene::ConnectLogin() {
    engine::ui::Layout& layout = canvas().layout();
    anotherLogin_ =
        std::make_unique<AnotherFBLoginAlert>(layout.Require("AnotherFBLoginAlert"), [] {
            if (SocketHandler::Inst) SocketHandler::Inst->FBReconnecting();
        });
    AnotherFBLoginAlert* alert = anotherLogin_.get();
    MainDashboard::hooks.showAnotherLoginAlert = [alert] { alert->OnShow(); };
    // Signed in elsewhere while the lobby is open: the dispatcher has set the
    // flag; the notice shows at once.
    SocketEventReceiver::On("AnotherLogin", *alert, [alert](const engine::Json&) {
        if (!GS::Inst || !GS::Inst->isAnotherFBLogin) return;
        // Taking the flag down first means a later check does not show the same notice again.
        GS::Inst->isAnotherFBLogin = false;
        alert->OnShow();
    });

    UserDataResponse::LobbyLinks& links = UserDataResponse::lobby;
    links.SetData = [] {
        if (UIHeader::Inst) UIHeader::Inst->SetData();
    };
    engine::ui::Node* tournament = layout.Find("TournamentScreen");
    // Without the node the tournament counts as closed, as it does at an x scale such as 0.9,
    // since only exactly 1 is open.
    links.tournamentOpen = [tournament] { return tournament && tournament->localScale.x == 1.f; };
    links.onDelayReplay = [] {
        if (MainDashboard::Inst) MainDashboard::Inst->onDelayReplay();
    };
}

void MenuScene::DropScreens() {
    UserDataResponse::lobby = {};
    MainDashboard::hooks.showAnotherLoginAlert = nullptr;
    lobby_.reset();
    anotherLogin_.reset();
}

void MenuScene::ScreensMissing() {
    engine::log::Error("Menu: the lobby has no screens; only its layout is shown");
}

}  // namespace app
