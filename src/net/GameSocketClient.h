#pragma once
// The socket.io client the game uses: options from the deployment settings,
// events delivered by the frame loop.
//
// Settings read:
//   "socket_ca_file"              extra CA certificate (PEM) trusted for wss, e.g. the
//                                 development server's own CA; "" = system roots only
//   "socket_allow_plain_loopback" allows ws:// to addresses on this machine (default false)

#include <memory>

#include "net/SocketIOClient.h"
#include "net/SocketTransport.h"

namespace net {

SocketClientOptions SocketClientOptionsFromSettings();
std::unique_ptr<SocketTransport> MakeGameSocketClient();

}  // namespace net
