/*
 * Serves canned HTTP replies from a thread of its own: the constructor opens the listener and
 * starts Serve, which passes one client at a time to Answer. Answer reads the request head,
 * records its first line and sends a 200 reply whose body depends on how many replies went out
 * before. The mutex guards the recorded lines; the counter and stop flag are atomic.
 */
#include "net/ScriptedHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace nettest {

ScriptedHttpServer::ScriptedHttpServer(std::vector<std::string> bodies)
    : bodies_(std::move(bodies)) {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) ||
        listen(listener_, 8)) {
        if (listener_ >= 0) close(listener_);
        listener_ = -1;
        return;
    }
    socklen_t size = sizeof address;
    // The port was left at 0, so bind took a free one from the system; it is read back here.
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
}

ScriptedHttpServer::~ScriptedHttpServer() {
    stopping_ = true;
    // Joining before the close keeps Serve from polling a descriptor already given back.
    if (thread_.joinable()) thread_.join();
    if (listener_ >= 0) close(listener_);
}

std::vector<std::string> ScriptedHttpServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

void ScriptedHttpServer::Serve() {
    while (!stopping_) {
        // Looks up every 100 ms whether it is to stop.
        pollfd p{listener_, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        Answer(client);
        close(client);
    }
}

void ScriptedHttpServer::Answer(int client) {
    std::string request;
    char buffer[2048];
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 16384) {
        pollfd p{client, POLLIN, 0};
        if (poll(&p, 1, 2000) <= 0) return;
        ssize_t n = read(client, buffer, sizeof buffer);
        if (n <= 0) return;
        request.append(buffer, static_cast<size_t>(n));
    }
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(request.substr(0, request.find("\r\n")));
    }
    std::string body;
    if (!bodies_.empty())
        body = bodies_[std::min<size_t>(static_cast<size_t>(answered_), bodies_.size() - 1)];
    std::string reply = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                        std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    size_t sent = 0;
    while (sent < reply.size()) {
        ssize_t n = write(client, reply.data() + sent, reply.size() - sent);
        if (n <= 0) return;
        sent += static_cast<size_t>(n);
    }
    // Counted only once the whole reply is written: a request cut off earlier may be recorded, yet
    // the next one gets the same body.
    ++answered_;
}

}  // namespace nettest
