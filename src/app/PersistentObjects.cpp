#include "app/PersistentObjects.h"

#include "core/GS.h"
#include "engine/services/Settings.h"
#include "net/GameSocketClient.h"
#include "net/SocketHandler.h"

namespace app {

PersistentObjects::PersistentObjects()
    : gs_(std::make_unique<GS>()),
      socket_(std::make_unique<SocketHandler>(net::MakeGameSocketClient())) {
    // Until the web configuration chooses the game server, the deployment
    // setting "game_server_url" names it; with none set the game plays offline.
    SocketHandler::configuration.serverUrl = [] {
        return engine::Settings::GetString("game_server_url");
    };
    if (!engine::Settings::GetString("game_server_url").empty()) socket_->Create();
}

PersistentObjects::~PersistentObjects() {
    SocketHandler::configuration = {};
}

}  // namespace app
