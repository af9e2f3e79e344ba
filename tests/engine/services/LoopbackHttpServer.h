/*
 * The constructor opens a listening socket and starts one thread that accepts a connection, reads
 * the request header, sends the prepared answer for that path and closes the connection before
 * accepting the next. Clients are therefore served one at a time, and a second one waits in the
 * listen backlog. The answers are stored before the thread starts and are not changed afterwards,
 * so the thread reads them without a lock. Destruction ends the accept loop and joins the thread.
 */
#pragma once
// A tiny HTTP/1.1 server on 127.0.0.1 (a free port) for the HTTP client's
// tests: each path answers with a fixed status and body, then closes.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <map>
#include <string>
#include <thread>

namespace testing_support {

class LoopbackHttpServer {
  public:
    struct Answer {
        int status = 200;
        std::string body;
        bool sendLength = true;  // false: the body ends when the connection closes
    };

    explicit LoopbackHttpServer(std::map<std::string, Answer> answers)
        : answers_(std::move(answers)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the kernel choose a free port; getsockname reads it back below so that Url
        // can name it.
        address.sin_port = 0;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 8);
        socklen_t size = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }

    ~LoopbackHttpServer() {
        ::shutdown(listener_, SHUT_RDWR);  // wakes the blocked accept
        ::close(listener_);
        thread_.join();
    }

    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

  private:
    void Serve() {
        for (;;) {
            int client = ::accept(listener_, nullptr, nullptr);
            // The destructor relies on this exit: shutting down the listener makes accept fail,
            // and the thread can be joined.
            if (client < 0) return;
            Reply(client);
            ::close(client);
        }
    }

    void Reply(int client) {
        std::string request;
        char buffer[4096];
        // TCP may deliver the header in pieces, so reading goes on until the blank line.
        while (request.find("\r\n\r\n") == std::string::npos) {
            ssize_t n = ::read(client, buffer, sizeof buffer);
            if (n <= 0) return;
            request.append(buffer, static_cast<size_t>(n));
        }
        size_t start = request.find(' ') + 1;
        // For "GET /a?x=1 HTTP/1.1" start is 4 and the path is "/a?x=1", so the query string is
        // part of the lookup key.
        std::string path = request.substr(start, request.find(' ', start) - start);
        auto it = answers_.find(path);
        Answer answer = it != answers_.end() ? it->second : Answer{404, "not here", true};
        std::string head = "HTTP/1.1 " + std::to_string(answer.status) + " X\r\n";
        if (answer.sendLength)
            head += "Content-Length: " + std::to_string(answer.body.size()) + "\r\n";
        head += "Connection: close\r\n\r\n";
        Send(client, head + answer.body);
    }

    static void Send(int client, const std::string& bytes) {
        size_t sent = 0;
        while (sent < bytes.size()) {
            // Without MSG_NOSIGNAL, writing to a closed connection would raise SIGPIPE and end the
            // test process.
            ssize_t n = ::send(client, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return;  // the client hung up (a size cap, for example)
            sent += static_cast<size_t>(n);
        }
    }

    std::map<std::string, Answer> answers_;
    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
};

}  // namespace testing_support
