#pragma once
// Accepts TCP connections on the server's one port and starts an HttpConnection
// for each. The server runs one I/O context per thread; each new connection goes
// to the next context in turn and stays on its thread for life, so a session's
// handlers never run concurrently and need no locks. Above max_connections a new connection is
// closed at once; when the process runs out of file descriptors, accepting
// pauses briefly instead of spinning.

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <memory>
#include <string>
#include <vector>

#include "server/ServerCore.h"

namespace server {

class Listener : public std::enable_shared_from_this<Listener> {
  public:
    // pool: the I/O contexts, one per thread; the first one also accepts.
    Listener(std::vector<boost::asio::io_context*> pool, ServerCore* core,
             boost::asio::ssl::context* tls);

    // Binds and listens; false with `error` set.
    bool Open(const std::string& address, int port, std::string& error);
    int Port() const;
    // The core must be set before Run.
    void SetCore(ServerCore* core) { core_ = core; }
    void Run();
    // Stops accepting (any thread).
    void Stop();

  private:
    void Accept();
    void OnAccept(boost::system::error_code ec, boost::asio::ip::tcp::socket socket);

    std::vector<boost::asio::io_context*> pool_;
    size_t next_ = 0;
    boost::asio::ip::tcp::acceptor acceptor_;
    boost::asio::steady_timer pause_;
    ServerCore* core_;
    boost::asio::ssl::context* tls_;
};

}  // namespace server
