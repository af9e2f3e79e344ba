/*
 * Accepts connections in a loop with one accept outstanding at a time: Accept waits, OnAccept
 * handles the result and calls Accept again. Open must succeed before Run. Run and Stop only post
 * work to the acceptor's context, so the acceptor, the pause timer and the turn counter are used
 * there alone once the loop runs.
 */
#include "server/Listener.h"

#include <boost/asio/post.hpp>

#include "engine/Log.h"
#include "server/HttpConnection.h"

namespace server {

namespace net = boost::asio;
using tcp = net::ip::tcp;

// The pool must not be empty. The acceptor is built from the member pool_, as the parameter has
// been moved from by then; pool_ must stay declared before acceptor_.
Listener::Listener(std::vector<net::io_context*> pool, ServerCore* core, net::ssl::context* tls)
    : pool_(std::move(pool)),
      acceptor_(*pool_.front()),
      pause_(acceptor_.get_executor()),
      core_(core),
      tls_(tls) {}

bool Listener::Open(const std::string& address, int port, std::string& error) {
    boost::system::error_code ec;
    auto ip = net::ip::make_address(address, ec);
    if (ec) {
        error = "bad address " + address;
        return false;
    }
    tcp::endpoint endpoint(ip, static_cast<unsigned short>(port));
    acceptor_.open(endpoint.protocol(), ec);
    // Has an effect on the bind only if set before it.
    if (!ec) acceptor_.set_option(net::socket_base::reuse_address(true), ec);
    if (!ec) acceptor_.bind(endpoint, ec);
    if (!ec) acceptor_.listen(net::socket_base::max_listen_connections, ec);
    if (ec) {
        error = "cannot listen on " + address + ":" + std::to_string(port) + ": " + ec.message();
        return false;
    }
    return true;
}

int Listener::Port() const {
    boost::system::error_code ec;
    auto endpoint = acceptor_.local_endpoint(ec);
    return ec ? 0 : endpoint.port();
}

void Listener::Run() {
    net::post(acceptor_.get_executor(), [self = shared_from_this()] { self->Accept(); });
}

void Listener::Stop() {
    net::post(acceptor_.get_executor(), [self = shared_from_this()] {
        boost::system::error_code ec;
        self->pause_.cancel();
        self->acceptor_.close(ec);
    });
}

void Listener::Accept() {
    if (!acceptor_.is_open()) return;
    // With three contexts the accepts go to 0, 1, 2, 0 and so on; a failed accept uses up its turn
    // too.
    net::io_context& home = *pool_[next_++ % pool_.size()];
    acceptor_.async_accept(
        home, [self = shared_from_this()](boost::system::error_code ec, tcp::socket socket) {
            self->OnAccept(ec, std::move(socket));
        });
}

void Listener::OnAccept(boost::system::error_code ec, tcp::socket socket) {
    // An accept that completed just before Stop closed the acceptor arrives without an error,
    // hence the second test.
    if (ec == net::error::operation_aborted || !acceptor_.is_open()) return;
    if (ec) {
        engine::log::Warning("accept failed: " + ec.message());
        // Out of descriptors or memory: give the sessions a moment to end.
        pause_.expires_after(std::chrono::milliseconds(100));
        pause_.async_wait([self = shared_from_this()](boost::system::error_code e) {
            if (!e) self->Accept();
        });
        return;
    }
    // With a limit of 100, the newcomer that finds 100 open is closed, and accepting goes on.
    if (core_->connections.load() >= core_->settings.maxConnections) {
        engine::log::Warning("connection refused: " +
                             std::to_string(core_->settings.maxConnections) + " connections open");
        boost::system::error_code ignored;
        socket.close(ignored);
    } else {
        socket.set_option(tcp::no_delay(true), ec);
        StartHttpConnection(std::move(socket), tls_, *core_);
    }
    Accept();
}

}  // namespace server
