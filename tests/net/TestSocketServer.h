#pragma once
// A small Engine.IO 4 / Socket.IO 5 server on 127.0.0.1 for the socket client's
// tests: plain or TLS, with switches for what it answers. It records every frame
// it receives; tests wait on those records, never on the clock.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "net/TestCertificates.h"

namespace nettest {

class TestSocketServer {
  public:
    struct Options {
        bool tls = false;
        TestCertificates certs;  // used when tls
        int pingIntervalMs = 25000;
        int pingTimeoutMs = 20000;
        int maxPayload = 1000000;
        bool sendPings = false;  // Engine.IO ping every pingInterval
        bool sendOpen = true;    // the Engine.IO open packet
        bool answerJoin = true;  // "40" -> "40{sid}"
        bool echoReq = true;     // "req" -> "res" with the same argument
        bool answerPing = true;  // "ping" -> "pong"
    };

    explicit TestSocketServer(Options options);
    ~TestSocketServer();
    TestSocketServer(const TestSocketServer&) = delete;
    TestSocketServer& operator=(const TestSocketServer&) = delete;

    std::uint16_t port() const { return port_; }
    // "ws(s)://<host>:<port>/socket.io/?EIO=4&transport=websocket"
    std::string Url(const std::string& host = "127.0.0.1") const;

    std::vector<std::string> Received() const;
    int Count(std::string_view frame) const;
    // Waits (up to `limit`, a safety net only) until `frame` has been received `times` times.
    bool WaitFor(std::string_view frame, int times = 1,
                 std::chrono::milliseconds limit = std::chrono::seconds(10)) const;
    int accepted() const;

    void SendToAll(std::string text);
    void DropAll();  // ends every connection at once

    struct Impl;

  private:
    std::shared_ptr<Impl> impl_;
    std::uint16_t port_ = 0;
};

}  // namespace nettest
