#include "app/PersistentObjects.h"

#include "app/SceneCatalog.h"
#include "core/AssetLoader.h"
#include "core/GS.h"
#include "core/Loading.h"
#include "core/UITransition.h"
#include "engine/Log.h"
#include "engine/services/Preferences.h"
#include "engine/services/Settings.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Layout.h"
#include "lifecycle/MatchEnd.h"
#include "lifecycle/RejoinPrevMatch.h"
#include "lobby/LobbyScreens.h"
#include "match/Constant.h"
#include "net/GameSocketClient.h"
#include "net/LoginProcess.h"
#include "net/NetworkCheck.h"
#include "net/NetworkPreLoader.h"
#include "net/SocketEventManager.h"
#include "net/SocketEventReceiver.h"
#include "net/SocketHandler.h"
#include "net/TennisConfig.h"
#include "net/TimerController.h"
#include "net/VersionUpdate.h"
#include "services/AudioDevice.h"
#include "services/SocialLogin.h"
#include "services/SoundManager.h"
#include "ui/ServerRequests.h"

namespace app {

namespace {

// Makes a screen over its nodes; a layout that lacks one is logged and the
// screen left out.
template <class Screen, class Make>
std::unique_ptr<Screen> Build(const char* what, Make make) {
    try {
        return make();
    } catch (const engine::ui::LayoutError& error) {
        engine::log::Error(std::string(what) + " is not built: " + error.what());
        return nullptr;
    }
}

}  // namespace

PersistentObjects::PersistentObjects(std::unique_ptr<audio::AudioDevice> audio)
    : gs_(std::make_unique<GS>()),
      networkCheck_(std::make_unique<NetworkCheck>()),
      socket_(std::make_unique<SocketHandler>(net::MakeGameSocketClient())),
      receiver_(std::make_unique<SocketEventReceiver>()),
      requests_(std::make_unique<SocketEventManager>()),
      login_(std::make_unique<LoginProcess>()),
      timers_(std::make_unique<TimerController>()),  // registers with the dispatcher
      audio_(std::move(audio)),
      sound_(std::make_unique<audio::SoundManager>(*audio_, engine::Preferences::Current())) {
    // The configuration chooses the game server and says when it is in
    // maintenance; it creates the socket once the server is known.
    config_ = std::make_unique<TennisConfig>();
    SocketHandler::configuration.serverUrl = [] {
        return TennisConfig::Inst ? TennisConfig::Inst->ServerUrl : std::string();
    };
    SocketHandler::configuration.maintenance = [] {
        return TennisConfig::Inst && TennisConfig::Inst->_serverConfig.m_Mode;
    };
    // The match's end is taken in any scene: outside the match the result is kept
    // and the match scene loaded again to show it.
    receiver_->Register("HTHR", *receiver_,
                        [](const engine::Json& envelope) { ReceiveMatchEnd(envelope); });
    // So is the unfinished match the server kept, after a sign-in.
    receiver_->Register("RLRR", *receiver_,
                        [](const engine::Json& envelope) { ReceiveRejoinState(envelope); });
    // The social network's sign-in for the login screen.
    socialLogin_ = MakeDesktopSocialLogin(engine::Settings::GetString("social_provider_url"));
    SocialLogin::SetCurrent(socialLogin_.get());
    CreateSharedUi();
    ConnectSharedUi();
    // Now, so the request runs while "Splash" and "Loading" are shown.
    config_->Start();
}

PersistentObjects::~PersistentObjects() {
    NetworkPreLoader::startup = {};
    Loading::connection = {};
    // The screens before the canvases that hold their nodes.
    uiTransition_.reset();
    versionDialog_.reset();
    connectionOverlay_.reset();
    loading_.reset();
    transition_.reset();
    overlay_.reset();
    SocketHandler::configuration = {};
    SocialLogin::SetCurrent(nullptr);
    ServerRequests::SetSink(nullptr);
    ServerRequests::isConnected = nullptr;
    ServerRequests::connectionSpeed = nullptr;
    LobbyScreens::onMissingConnection = nullptr;
}

void PersistentObjects::CreateSharedUi() {
    // Made before the scenes are registered: point the loader at the layouts.
    engine::ui::Layout::SetFolder(AssetsFolder() + "/layouts");
    overlay_ = std::make_unique<engine::ui::Canvas>(engine::ui::Layout::LoadScene("Overlay"),
                                                    kOverlaySortOrder);
    transition_ = std::make_unique<engine::ui::Canvas>(engine::ui::Layout::LoadScene("Transition"),
                                                       kTransitionSortOrder);
    engine::ui::Layout& overlay = overlay_->layout();
    loading_ = Build<Loading>("the loading indicator", [&] {
        return std::make_unique<Loading>(overlay.Require("Loading"));
    });
    connectionOverlay_ = Build<NetworkPreLoader>("the connection overlay", [&] {
        return std::make_unique<NetworkPreLoader>(overlay.Require("NetworkPreLoader"));
    });
    versionDialog_ = Build<VersionUpdate>("the version dialog", [&] {
        return std::make_unique<VersionUpdate>(overlay.Require("VersionUpdate"));
    });
    uiTransition_ = Build<UITransition>("the transition strips", [&] {
        return std::make_unique<UITransition>(transition_->root());
    });
}

void PersistentObjects::ConnectSharedUi() {
    // The indicator hands over to the connection overlay when the socket is down.
    Loading::connection.isSocketConnected = [] {
        return SocketHandler::Inst && SocketHandler::Inst->IsConnected();
    };
    Loading::connection.hasConnectionOverlay = [] { return NetworkPreLoader::Inst != nullptr; };
    Loading::connection.showConnectionOverlay = [] {
        if (NetworkPreLoader::Inst) NetworkPreLoader::Inst->ShowConnetionError();
    };

    // The overlay reaches the indicator and the loading scene's display.
    NetworkPreLoader::startup.hasLoadingIndicator = [] { return Loading::Inst != nullptr; };
    NetworkPreLoader::startup.showLoadingIndicator = [] {
        if (Loading::Inst) Loading::Inst->ShowLodingIndicator();
    };
    NetworkPreLoader::startup.hasAssetLoader = [] { return AssetLoader::Inst != nullptr; };
    NetworkPreLoader::startup.isLoadingBarShown = [] {
        return AssetLoader::Inst && AssetLoader::Inst->isLoadingBarShown();
    };
    NetworkPreLoader::startup.restartAssetLoader = [] {
        if (AssetLoader::Inst) AssetLoader::Inst->Start();
    };

    // The screens' requests go out through the socket session; an online step
    // of the lobby that finds no server reports it to the connection overlay.
    ServerRequests::SetSink([](const engine::Json& envelope) {
        if (SocketHandler::Inst) SocketHandler::Inst->SendData(envelope);
    });
    ServerRequests::isConnected = [] {
        return SocketHandler::Inst && SocketHandler::Inst->IsConnected();
    };
    ServerRequests::connectionSpeed = [] {
        return NetworkCheck::_Speed > 0 ? NetworkCheck::_Speed : 1;
    };
    LobbyScreens::onMissingConnection = [] {
        if (NetworkPreLoader::Inst) NetworkPreLoader::Inst->OnNwConnetionSlow();
    };
}

}  // namespace app
