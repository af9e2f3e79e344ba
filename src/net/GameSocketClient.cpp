/*
 * Creates the game's socket client, with its options read from the settings at the time of the
 * call.
 */
#include "net/GameSocketClient.h"

#include "engine/services/MainThread.h"
#include "engine/services/Settings.h"

namespace net {

SocketClientOptions SocketClientOptionsFromSettings() {
    SocketClientOptions options;
    options.extraCaFile = engine::Settings::GetString("socket_ca_file");
    options.allowPlainLoopback = engine::Settings::GetBool("socket_allow_plain_loopback", false);
    return options;
}

std::unique_ptr<SocketTransport> MakeGameSocketClient() {
    // The second argument passes the client's callbacks to the main thread, where handlers such as
    // LoginProcess must run.
    return std::make_unique<SocketIOClient>(
        SocketClientOptionsFromSettings(),
        [](std::function<void()> fn) { engine::PostToMainThread(std::move(fn)); });
}

}  // namespace net
