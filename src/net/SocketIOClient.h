#pragma once
// The game's socket.io client: Engine.IO 4 / Socket.IO 5 over a Boost.Beast
// WebSocket, run on its own network thread. Calls come from the main thread;
// everything the network thread learns is queued to the main thread through the
// given poster (the game's is engine::PostToMainThread, see GameSocketClient.h)
// and reaches the handlers there, in order.
//
// Security: wss is verified against the system's roots plus an optional extra CA
// file (the development server's CA). Plain ws is refused unless it is allowed by
// the options and the host is this machine.

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "net/SocketTransport.h"
#include "net/WebSocketAddress.h"

namespace boost::asio::ssl {
class context;
}

namespace net {

struct SocketClientOptions {
    std::string extraCaFile;           // "" = system roots only
    bool allowPlainLoopback = false;   // ws:// to this machine (tests, local server)
    double connectSeconds = 10.0;      // each of: reaching the WebSocket, the socket.io handshake
    std::size_t maxPayload = 1000000;  // longest frame accepted; longer ones are dropped
};

class SocketIOClient : public SocketTransport {
  public:
    using Poster = std::function<void(std::function<void()>)>;

    // `post` queues a function for the main thread; it is called from the network thread.
    SocketIOClient(SocketClientOptions options, Poster post);
    ~SocketIOClient() override;
    SocketIOClient(const SocketIOClient&) = delete;
    SocketIOClient& operator=(const SocketIOClient&) = delete;

    void SetAddress(std::string url) override;
    void SetUpWS() override;
    void Connect() override;
    void Close() override;
    void On(const std::string& event, Handler handler) override;
    void Emit(const std::string& event, const engine::Json& argument) override;
    std::string Sid() const override;
    void ClearSid() override;

    // What the main thread knows: no connection, one being made, or joined.
    enum class Phase { Idle, Connecting, Open };
    Phase phase() const;

    struct Network;  // the network thread's side
    struct Hub;      // the main thread's side, reached by queued work

  private:
    void Report(const std::string& event, const engine::Json& argument);

    SocketClientOptions options_;
    std::string url_;
    std::optional<WebSocketAddress> address_;
    std::shared_ptr<boost::asio::ssl::context> tls_;
    std::shared_ptr<Hub> hub_;
    std::shared_ptr<Network> network_;
    std::thread thread_;
};

}  // namespace net
